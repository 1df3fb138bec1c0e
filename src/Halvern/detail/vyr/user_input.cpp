/*
 * Asks the user for text or for yes or no. Both questions go through one function, which echoes
 * the prompt, reads an answer and then corrects the thread's echo state.
 */
#include "Halvern/detail/vyr/user_input.hpp"

#include "Core/CmdLine/colored.hpp"
#include "Core/TextTools/case_mapping.hpp"
#include "Core/console_input.hpp"
#include "Halvern/detail/vyr/echo_state.hpp"

namespace Halvern::detail::vyr {

std::string _get_user_input(const std::string& msg, const std::optional<Style>& style,
                            const InputFunction& input_func) {
    echo(msg, EchoOptions{.end = "", .force = true, .style = style ? *style : no_style});
    std::string answer;
    try {
        answer = input_func ? input_func() : Core::read_input_line();
    } catch (...) {
        // No Enter key ended the prompt's line: end it, so that whatever
        // reports the failure starts on a line of its own.
        echo(EchoOptions{.force = true, .style = no_style});
        throw;
    }
    // The echo state did not print the line feed the user typed, so it must be told that a new
    // line began. A failed read skips this.
    get_thread_local_echo_state().set_indent_next_line(true);
    return answer;
}

std::string user_input(const std::string& msg, const std::optional<Style>& style, bool password) {
    // The conditional makes a temporary, whose life this reference extends to the end of the
    // function.
    const Style& prompt_style = style ? *style : Style(Core::CmdLine::dark_yellow);
    InputFunction read = [password] { return Core::read_input_line({.hidden = password}); };
    return _get_user_input(msg + ": ", prompt_style, read);
}

bool ask_user(const std::string& msg, std::optional<bool> default_,
              const InputFunction& input_func) {
    const char* hint = !default_ ? "y/n" : *default_ ? "Y/n" : "y/N";
    const std::string prompt = msg + " (" + Core::CmdLine::dark_yellow(hint) + "): ";
    for (;;) {
        // A read that throws leaves the loop, so the end of the input does not ask forever.
        const std::string answer =
            Core::TextTools::lower(_get_user_input(prompt, default_style, input_func));
        if (answer == "y") return true;
        if (answer == "n") return false;
        // Without a default an empty answer asks again, as "yes" does.
        if (answer.empty() && default_) return *default_;
    }
}

}  // namespace Halvern::detail::vyr
