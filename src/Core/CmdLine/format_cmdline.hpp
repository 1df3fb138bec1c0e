#pragma once
/// The display form of a command line: items quoted by the rules of the
/// Microsoft C runtime and separated by spaces, on one line. For display and
/// logs only; no process is started from it.
///
///     format_cmdline({"zorb", "extract", "C:\\Program Files\\"});
///     // zorb extract "C:\Program Files\\"

#include <initializer_list>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "Core/TextTools/text_form.hpp"

namespace Core::CmdLine {

/// The display form of one item (line feeds shown as backslash and "n").
std::string format_cmdline_arg(std::string_view item);

template <class T>
requires(!std::is_convertible_v<const T&, std::string_view>) std::string
    format_cmdline_arg(const T& item) {
    return format_cmdline_arg(std::string_view(TextTools::text_form(item)));
}

/// The display line of a whole command line.
std::string format_cmdline(const std::vector<std::string>& items);
std::string format_cmdline(std::initializer_list<std::string_view> items);

/// Same for any sequence of items with a text form.
template <std::ranges::input_range R>
requires(!std::is_same_v<std::remove_cvref_t<R>, std::vector<std::string>>) std::string
    format_cmdline(R&& items) {
    std::vector<std::string> texts;
    for (auto&& item : items) texts.push_back(TextTools::text_form(item));
    return format_cmdline(texts);
}

}  // namespace Core::CmdLine
