#include "Core/console_input.hpp"

#include "Core/Platform/console_input.hpp"
#include "Core/console_stream.hpp"
#include "Core/user_break.hpp"

namespace Core {

std::string read_input_line(const InputLineSettings& settings) {
    for (;;) {
        Platform::InputLine line = Platform::read_stdin_line(settings.hidden, MAX_INPUT_LINE_BYTES);
        switch (line.status) {
            case Platform::LineStatus::Line:
                if (line.hidden_on_terminal) {
                    stdout_stream().write("\n");
                    stdout_stream().flush();
                }
                return std::move(line.text);
            case Platform::LineStatus::EndOfInput:
                throw EOFError();
            case Platform::LineStatus::TooLong:
                throw UserValueError("The answer is longer than " +
                                     std::to_string(MAX_INPUT_LINE_BYTES) + " bytes");
            case Platform::LineStatus::Failed:
                throw OSError::from_errno(line.error_number, "<stdin>");
            case Platform::LineStatus::Interrupted:
                // A handler of our own has marked the interrupt; another one
                // let the process go on, so the question goes on too.
                check_user_break();
                break;
        }
    }
}

}  // namespace Core
