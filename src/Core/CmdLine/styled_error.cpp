/*
 * Turns a failure into a coloured message. The theme declared by the failure's type decides the
 * route: fixed escape codes without one, the markup renderer with one.
 */
#include "Core/CmdLine/styled_error.hpp"

#include "Core/TextTools/rich_format.hpp"
#include "Core/error.hpp"
#include "Core/stop_application.hpp"

namespace Core::CmdLine {

const Theme* styled_error_theme(const std::exception_ptr& exc) {
    const Error* error = error_cast<Error>(exc);
    return error != nullptr ? error->type_theme() : nullptr;
}

std::string _style_error(std::string_view text) {
    return "\x1b[31m\x1b[1m" + std::string(text) + "\x1b[0m";
}

std::string _styled_message(const std::exception_ptr& exc) {
    std::string text = error_text(exc);
    if (text.empty()) return text;
    const Theme* theme = styled_error_theme(exc);
    // Plain failures bypass the markup renderer, so square brackets in their text stay as they
    // are.
    if (theme == nullptr) return _style_error(text);
    bool warning =
        error_cast<StopApplication>(exc) != nullptr || error_cast<UserWarning>(exc) != nullptr;
    TextTools::RichFormatOptions options;
    options.theme = *theme;
    options.style = warning ? "warning" : "error";
    return TextTools::rich_format(text, options);
}

}  // namespace Core::CmdLine
