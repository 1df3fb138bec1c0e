/*
 * Finds the first reason why a "/"-separated name cannot be created as written on Windows, using
 * text rules alone, so the answer is the same on every system. `windows_name_problem` first tests
 * the start of the whole name, then passes its components one by one to `component_problem`, which
 * tries device names, characters, the last character, UTF-8 validity and length in that order. A
 * problem is worded as the rest of a sentence, because `check_windows_name` puts the quoted name
 * in front of it.
 */
#include "Core/FileTools/windows_names.hpp"

#include <array>

#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core::FileTools {

namespace {

// These must equal the whole stem, so "CONSOLE" is not reserved.
constexpr std::array<std::string_view, 6> DEVICE_NAMES = {"CON", "PRN",    "AUX",
                                                          "NUL", "CONIN$", "CONOUT$"};
// Followed by one digit (0 to 9, or the superscripts one to three).
constexpr std::array<std::string_view, 2> NUMBERED_DEVICE_NAMES = {"COM", "LPT"};
// More than one byte each in UTF-8, so they are compared as texts and not as single characters.
constexpr std::array<std::string_view, 3> SUPERSCRIPT_DIGITS = {"\u00b9", "\u00b2", "\u00b3"};

// Folds ASCII letters alone; other bytes must be identical, which suffices for the ASCII device
// names.
bool ascii_iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

/// The device that a component names: Windows reads the part before the
/// first dot, without trailing spaces, as a device name.
std::optional<std::string_view> reserved_device(std::string_view component) {
    // "nul.tar.gz" gives "nul", and "CON .txt" gives "CON" once the space is gone. Without a dot
    // the whole component is the stem.
    std::string_view stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (std::string_view device : DEVICE_NAMES) {
        // Returns the stem, not the table entry, so the message shows the letters as the name has
        // them.
        if (ascii_iequal(stem, device)) return stem;
    }
    for (std::string_view device : NUMBERED_DEVICE_NAMES) {
        // "COM" alone is too short to be reserved. "COM1" leaves "1" and matches; "COM10" leaves
        // "10", which is neither one digit nor a superscript.
        if (stem.size() < 4 || !ascii_iequal(stem.substr(0, 3), device)) continue;
        const std::string_view digit = stem.substr(3);
        if (digit.size() == 1 && digit[0] >= '0' && digit[0] <= '9') return stem;
        for (std::string_view superscript : SUPERSCRIPT_DIGITS) {
            if (digit == superscript) return stem;
        }
    }
    return std::nullopt;
}

/// The number of UTF-16 code units of valid UTF-8 text; absent when the text
/// is not valid UTF-8.
std::optional<std::size_t> utf16_length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t code = 0;
        // The lead byte fixes the length and gives the top bits. 0x80 to 0xBF can only continue a
        // character, 0xC0 and 0xC1 could only begin overlong forms, and nothing valid begins above
        // 0xF4, so these reach the last branch.
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Must come before the loop, which would otherwise read past the end of a cut-off
        // character.
        if (i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each following byte adds six bits: E2 82 AC goes from 0x2 over 0x82 to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return std::nullopt;
        }
        // Four-byte characters lie above U+FFFF and take a surrogate pair, so 128 of them make 256
        // units and are too long for a component.
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

// Gives the message fragment for one byte. "/" does not arrive here, since the name is split at
// it.
std::optional<std::string> character_problem(char c) {
    switch (c) {
        case ':':
            return std::string("holds ':', which Windows reads as a drive or a data stream");
        case '\\':
            return std::string("holds a backslash, which Windows reads as a directory separator");
        case '<':
        case '>':
        case '"':
        case '|':
        case '?':
        case '*':
            return "holds the character " + repr(std::string(1, c)) +
                   ", which Windows does not allow in names";
        default:
            break;
    }
    // The cast keeps bytes of 0x80 and above, negative where `char` is signed, from counting as
    // control characters.
    if (static_cast<unsigned char>(c) < 0x20) {
        return std::string("holds a control character, which Windows does not allow in names");
    }
    return std::nullopt;
}

std::optional<std::string> component_problem(std::string_view component) {
    // Must come first: "." and ".." would otherwise fail the trailing dot test, and `back()` below
    // needs a component that is not empty.
    if (component.empty() || component == "." || component == "..") return std::nullopt;
    if (auto device = reserved_device(component)) {
        return "names the reserved Windows device " + repr(*device);
    }
    for (char c : component) {
        if (auto problem = character_problem(c)) return problem;
    }
    if (component.back() == '.' || component.back() == ' ') {
        return "has the component " + repr(component) +
               ", whose trailing dot or space Windows drops";
    }
    // Measured in UTF-16 units rather than bytes, so 200 two-byte characters count as 200 and
    // pass.
    const auto length = utf16_length(component);
    if (!length) return std::string("is not valid UTF-8 text");
    if (*length > WINDOWS_MAX_COMPONENT_LENGTH) {
        return "has a component longer than " + std::to_string(WINDOWS_MAX_COMPONENT_LENGTH) +
               " characters, which Windows does not allow";
    }
    return std::nullopt;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> windows_name_problem(std::string_view name) {
    // Tested before the components so that "C:x" gets the message about drives; "ab:c" falls
    // through to the general one for ':'.
    if (name.size() >= 2 && is_ascii_letter(name[0]) && name[1] == ':') {
        return std::string(
            "begins with a drive, which Windows reads as a path outside the "
            "destination directory");
    }
    if (!name.empty() && name[0] == '\\') {
        return std::string(
            "begins with a backslash, which Windows reads as a rooted or network "
            "path outside the destination directory");
    }
    std::size_t start = 0;
    // Also runs for the piece after a final slash: "a/" ends with an empty component, which has no
    // problem.
    for (;;) {
        const std::size_t end = name.find('/', start);
        const std::string_view component = name.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (auto problem = component_problem(component)) return problem;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

void check_windows_name(std::string_view name) {
    // For "bin/NUL.txt" the error reads: 'bin/NUL.txt' names the reserved Windows device 'NUL'.
    if (auto problem = windows_name_problem(name)) throw ValueError(repr(name) + " " + *problem);
}

}  // namespace Core::FileTools
