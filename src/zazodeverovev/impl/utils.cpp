#include "zazodeverovev/impl/utils.hpp"

#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>

#include "Core/App/confidential_data.hpp"
#include "Core/CmdLine/colored.hpp"
#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/TextTools/noun_forms.hpp"
#include "Core/error.hpp"

namespace zazodeverovev::impl {

namespace {

/// Text files up to this size get their whole size reserved at once; the
/// size on disk may change while they are read, so it is only a hint.
constexpr std::uintmax_t MAX_RESERVED_SIZE = std::uintmax_t{256} << 20;

[[noreturn]] void throw_file_error(const std::filesystem::path& file, int fallback_errno) {
    throw Core::OSError::from_errno(errno != 0 ? errno : fallback_errno,
                                    Core::Platform::path_text(file));
}

/// One word of a Windows command line: in double quotes when empty or when
/// it holds a space or a tab; backslashes doubled only before a quote.
std::string quote_cmdline_word(std::string_view word) {
    const bool quoted = word.empty() || word.find_first_of(" \t") != std::string_view::npos;
    std::string out;
    if (quoted) out += '"';
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(quoted ? backslashes * 2 : backslashes, '\\');
    if (quoted) out += '"';
    return out;
}

}  // namespace

std::string read_text_file(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status))
        throw Core::OSError::from_errno(EISDIR, Core::Platform::path_text(file));
    // A named pipe or a device would block or never end.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw Core::OSError("'" + Core::Platform::path_text(file) + "' is not a regular file",
                            EINVAL, Core::Platform::path_text(file));
    }
    errno = 0;
    std::ifstream in(file);
    if (!in) throw_file_error(file, EIO);
    // Read in blocks: a character at a time costs more than the parsing.
    std::string text;
    if (const auto size = std::filesystem::file_size(file, ec); !ec && size < MAX_RESERVED_SIZE)
        text.reserve(static_cast<std::size_t>(size));
    std::array<char, 65536> block;
    while (in.read(block.data(), block.size()) || in.gcount() > 0)
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw_file_error(file, EIO);
    return text;
}

void write_text_file(const std::filesystem::path& file, std::string_view text) {
    errno = 0;
    std::ofstream out(file, std::ios::trunc);
    if (!out) throw_file_error(file, EIO);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (out.fail()) throw_file_error(file, EIO);
}

std::string format_in_lines(std::string_view prefix, const std::vector<std::string>& items,
                            std::string_view delimiter, std::optional<std::size_t> max_lines,
                            std::string_view noun, std::optional<std::string_view> plural,
                            std::string_view indent) {
    const std::string plural_noun =
        plural ? std::string(*plural) : Core::TextTools::make_plural_noun(noun);
    const std::size_t count = items.size();
    std::string message;
    if (!prefix.empty()) message.append(prefix).append(" ");
    message += std::to_string(count) + " " + (count == 1 ? std::string(noun) : plural_noun);
    if (max_lines && *max_lines <= 1) return message;

    std::size_t shown = count;
    if (max_lines && count > *max_lines) shown = *max_lines - 1;
    message += delimiter;
    for (std::size_t i = 0; i < shown; ++i) message.append("\n").append(indent).append(items[i]);
    if (shown < count) {
        message.append("\n").append(indent);
        message += "and " + std::to_string(count - shown) + " " + plural_noun + " more";
    }
    return message;
}

std::string shown_name(std::string_view name) {
    // The representation escapes nothing else than non-printable characters,
    // backslashes and quotes.
    std::string quoted = Core::repr(name);
    return quoted.find('\\') == std::string::npos ? std::string(name) : quoted;
}

void echo_cmdline_call(const std::vector<Core::Value>& words,
                       Halvern::detail::vyr::EchoOptions options) {
    if (Core::CmdLine::debug_ctx.quiet()) return;
    std::string line;
    for (const Core::Value& word : words) {
        if (!line.empty()) line += ' ';
        line += quote_cmdline_word(Core::to_string(Core::App::hide_confidential(word)));
    }
    options.style = Halvern::detail::vyr::Style(Core::CmdLine::blue);
    Halvern::detail::vyr::echo(line, options);
}

}  // namespace zazodeverovev::impl
