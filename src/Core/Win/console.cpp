/*
 * Builds VT erase sequences, answers terminal size and terminal queries, and composes console
 * modes. Stream names are resolved through one table, whose entries select the terminal query or
 * the handle to change. Size queries try the environment first, then the terminal on standard
 * output, then a fixed default. init changes a single mode bit, while set_console_stream_mode
 * composes and writes a whole mode.
 */
#include "Core/Win/console.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "Core/Platform/environment.hpp"
#include "Core/Platform/terminal.hpp"
#include "Core/TextTools/join.hpp"
#include "Core/Win/console_platform.hpp"
#include "Core/error.hpp"

namespace Core::Win {
namespace {

// standard_stream hands out references into this table, which stay valid because it has static
// storage.
constexpr std::array<StandardStream, 3> STANDARD_STREAMS{{
    {"stdout", 1, STD_OUTPUT_HANDLE, R"(\\.\CONOUT$)", OpenMode::Write},
    {"stderr", 2, STD_ERROR_HANDLE, R"(\\.\CONOUT$)", OpenMode::Write},
    {"stdin", 0, STD_INPUT_HANDLE, R"(\\.\CONIN$)", OpenMode::Read},
}};

// The ECMA-48 erase parameter: 0 from the cursor, 1 to the cursor, 2 all.
int erase_parameter(bool from_current_position, bool to_current_position, bool entire) {
    // The position in this array is the erase parameter itself, so the order must not change.
    const std::array<std::pair<std::string_view, bool>, 3> flags{{
        {"from_current_position", from_current_position},
        {"to_current_position", to_current_position},
        {"entire", entire},
    }};
    std::vector<std::string_view> set;
    int parameter = 0;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags[i].second) {
            set.push_back(flags[i].first);
            parameter = static_cast<int>(i);
        }
    }
    // parameter means something only past this check: with no flag it is still 0, and with several
    // it holds the last index.
    if (set.size() != 1) {
        throw ValueError(
            "Expected exactly one of from_current_position, to_current_position or entire to "
            "be True but got " +
            TextTools::join(", ", set, " and "));
    }
    return parameter;
}

std::string erase_sequence(int parameter, char final_byte) {
    // Works for single-digit parameters only; 2 with 'J' gives ESC [2J.
    return std::string{ESC, '['} + static_cast<char>('0' + parameter) + final_byte;
}

// The value of an environment variable when it is a positive integer
// (surrounding blanks and a leading '+' allowed).
std::optional<int> positive_env(const char* name) {
    const std::optional<std::string> raw = Platform::environment_variable(name);
    if (!raw) return std::nullopt;
    std::string_view text(*raw);
    // The cast matters because isspace is undefined for negative char values.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // from_chars accepts no leading '+', so one is dropped here: " +80 " gives 80, while "+-5"
    // parses as -5 and is refused below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing end with the end of the text refuses trailing characters such as "80x"; a number
    // too large for int is refused through ec.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || value <= 0)
        return std::nullopt;
    return value;
}

}  // namespace

namespace detail {

// An empty result means the masked bits already match and nothing needs writing. Bits outside the
// mask keep their current values: current 3 with flags 4 and mask 4 gives 7.
std::optional<uint32_t> updated_mode(uint32_t current, uint32_t flags, uint32_t mask) {
    if ((current & mask) == (flags & mask)) return std::nullopt;
    return (current & ~mask) | (flags & mask);
}

}  // namespace detail

const StandardStream& standard_stream(std::string_view name) {
    for (const auto& stream : STANDARD_STREAMS) {
        if (stream.name == name) return stream;
    }
    throw LookupError("No standard stream named '" + std::string(name) +
                      "' (expected stdout, stderr or stdin)");
}

std::string erase_in_display(bool from_current_position, bool to_current_position, bool entire) {
    return erase_sequence(erase_parameter(from_current_position, to_current_position, entire), 'J');
}

std::string erase_in_line(bool from_current_position, bool to_current_position, bool entire) {
    return erase_sequence(erase_parameter(from_current_position, to_current_position, entire), 'K');
}

int width() {
    // Read again on each call, and wins even when standard output is a terminal of another width.
    if (auto columns = positive_env("COLUMNS")) return *columns;
    // A reported size of zero columns counts as unknown and falls through to the default.
    if (auto size = detail::stdout_terminal_size(); size && size->columns > 0) return size->columns;
    return 80;
}

int height() {
    if (auto lines = positive_env("LINES")) return *lines;
    if (auto size = detail::stdout_terminal_size(); size && size->lines > 0) return size->lines;
    return 24;
}

bool is_terminal(std::string_view stream_name) {
    // An unknown name throws in the lookup, so the default case is reached only for descriptor 2,
    // standard error.
    switch (standard_stream(stream_name).file_descriptor) {
        case 0:
            return Platform::stream_is_terminal(Platform::StdStream::In);
        case 1:
            return Platform::stream_is_terminal(Platform::StdStream::Out);
        default:
            return Platform::stream_is_terminal(Platform::StdStream::Err);
    }
}

uint32_t set_console_stream_mode(std::string_view stream_name, bool wrap_at_eol,
                                 bool newline_auto_return, bool enable_processed_output,
                                 bool enable_virtual_terminal_processing) {
    const StandardStream& stream = standard_stream(stream_name);
    // Checked before anything is written, so a refused combination leaves the console mode as it
    // was.
    if (!newline_auto_return && !enable_virtual_terminal_processing) {
        throw ValueError(
            "newline_auto_return == False requires enable_virtual_terminal_processing == True");
    }
    uint32_t mode = 0;
    if (wrap_at_eol) mode |= ENABLE_WRAP_AT_EOL_OUTPUT;
    if (enable_virtual_terminal_processing) mode |= ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    if (enable_processed_output) mode |= ENABLE_PROCESSED_OUTPUT;
    // This bit is inverted: it is set when the automatic return is not wanted. With the default
    // arguments the sum is 2 + 4 + 1 + 8 = 15.
    if (!newline_auto_return) mode |= DISABLE_NEWLINE_AUTO_RETURN;
    detail::set_std_handle_mode(stream, mode);
    return mode;
}

void init() {
    // Standard output and standard error share the console output device,
    // so one change through "stdout" serves both.
    if (is_terminal("stdout") || is_terminal("stderr")) {
        // Passing the same bit as flags and mask turns it on and leaves the other mode bits alone.
        update_console_mode("stdout", ENABLE_VIRTUAL_TERMINAL_PROCESSING,
                            ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

}  // namespace Core::Win
