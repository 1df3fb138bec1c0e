#pragma once
/// `detect_newline`: the one kind of line end that a text uses.
///
///     detect_newline("a\r\nb\r\n");  // "\r\n"
///     detect_newline("ab");          // absent: no line end
///     detect_newline("a\nb\r\n", "x.yaml");
///         // UnambiguousNewlines "Unambiguous newlines in x.yaml: Unix (LF) and Windows (CR-LF)"

#include <optional>
#include <string>
#include <string_view>

#include "Core/error.hpp"

namespace Core::App {

/// Kinds of line end. The members are declared in the order of their names,
/// so they compare by name.
enum class NewlineType { Mac, Universal, Unix, Windows };

/// The member's name: "Mac", "Universal", "Unix", "Windows".
std::string_view name(NewlineType type) noexcept;
/// The newline text: CR for Mac, LF for Unix, CR LF for Windows; absent for
/// Universal.
std::optional<std::string_view> newline(NewlineType type) noexcept;
/// "CR", "LF", "CR-LF"; absent for Universal.
std::optional<std::string_view> description(NewlineType type) noexcept;
/// The text form: the name, and the description in parentheses when there
/// is one ("Windows (CR-LF)", "Universal").
std::string to_string(NewlineType type);
/// The representation: "NewlineType." and the name.
std::string repr(NewlineType type);

/// A text uses more than one kind of line end.
class UnambiguousNewlines : public ValueError {
  public:
    using ValueError::ValueError;
};

/// The newline text of the one kind of line end in `s` (text or bytes), or
/// absent when `s` has none. Kinds: Unix when an LF has no CR directly before
/// or after it; Mac when a CR has no LF directly before or after it; Windows
/// when CR LF occurs. Mixed kinds fail with UnambiguousNewlines
/// "Unambiguous newlines{where}: {kinds}", `where` being " in {filename}"
/// for a non-empty `filename`, `kinds` the text forms sorted by name and
/// joined as "A, B and C". The answer refers to static storage.
std::optional<std::string_view> detect_newline(std::string_view s, std::string_view filename = {});

}  // namespace Core::App
