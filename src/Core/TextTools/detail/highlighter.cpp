/*
 * Marks strings, URLs, numbers, calls, keyword names and similar parts of a printed value in a
 * StyledText. highlight_repr runs a Scanner once from left to right: step tries the kinds of item
 * in a fixed order at the current byte, and the chosen branch or helper marks its range and gives
 * the position to go on from. The positions found in `s_` are passed unchanged to set_highlight.
 */
#include "Core/TextTools/detail/highlighter.hpp"

#include <array>
#include <cctype>

#include "Core/TextTools/detail/unicode.hpp"

namespace Core::TextTools::detail {

namespace {

// Bytes from 0x80 up belong to multi-byte UTF-8 characters and count as word bytes, so a name with
// such letters is not split.
bool is_word(char c) {
    auto b = static_cast<unsigned char>(c);
    return std::isalnum(b) || c == '_' || b >= 0x80;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_url_char(char c) {
    constexpr std::string_view extra = "-$_+!`(),.?/;:&=%#~@";
    return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
}

class Scanner {
  public:
    explicit Scanner(StyledText& text) : text_(text), s_(text.text()) {}

    void run() {
        size_t i = 0;
        while (i < s_.size()) i = step(i);
    }

  private:
    // Gives '\0' past the end, which is neither a digit nor a word byte, so the scanning loops
    // stop there and can look ahead freely.
    char at(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }
    bool after_word(size_t i) const { return i > 0 && is_word(s_[i - 1]); }

    void mark(size_t begin, size_t end, Highlight h) { text_.set_highlight(begin, end, h); }

    /// Handles what starts at `i`; returns where to go on.
    size_t step(size_t i) {
        // The order matters: escape sequences go first so that their parameters are not marked as
        // numbers, strings come before URLs so that a quoted URL is marked as a string, and
        // numbers come before words because digits are word bytes too.
        char c = s_[i];
        if (c == '\x1b') return i + escape_length(s_, i);
        if (size_t end = string_end(i)) {
            mark(i, end, Highlight::Str);
            return end;
        }
        if (size_t end = url_end(i)) {
            mark(i, end, Highlight::Url);
            return end;
        }
        if (!after_word(i) && (is_digit(c) || (c == '-' && is_digit(at(i + 1))))) return number(i);
        if (is_word(c) && !after_word(i)) return word(i);
        if (s_.compare(i, 3, "...") == 0) {
            mark(i, i + 3, Highlight::Ellipsis);
            return i + 3;
        }
        if (std::string_view("[]{}()").find(c) != std::string_view::npos) {
            mark(i, i + 1, Highlight::Brace);
            return i + 1;
        }
        // Moves on by a whole character, as for a non-ASCII letter directly after a URL that ends
        // in a letter.
        return i + decode_utf8(s_, i).length;
    }

    /// The end of a quoted string starting at `i` (on one line), or 0.
    size_t string_end(size_t i) const {
        char quote = s_[i];
        if (quote != '\'' && quote != '"') return 0;
        // A quote after a word byte is an apostrophe, as in "don't", and does not open a string.
        if (i > 0 && (is_word(s_[i - 1]) || s_[i - 1] == '\\')) return 0;
        for (size_t j = i + 1; j < s_.size() && s_[j] != '\n'; ++j) {
            if (s_[j] == quote && s_[j - 1] != '\\') return j + 1;
        }
        return 0;
    }

    size_t url_end(size_t i) const {
        static constexpr std::array<std::string_view, 5> schemes = {"https://", "http://",
                                                                    "file://", "wss://", "ws://"};
        if (after_word(i)) return 0;
        for (std::string_view scheme : schemes) {
            if (s_.compare(i, scheme.size(), scheme) == 0) {
                size_t j = i + scheme.size();
                while (j < s_.size() && is_url_char(s_[j])) ++j;
                return j;
            }
        }
        return 0;
    }

    size_t number(size_t i) {
        // For "-1.5e3" `j` starts at 1, passes the 1, the point and the 5 to reach 4, then the
        // exponent takes it to 6, and bytes 0 to 6 are marked.
        size_t j = i + (s_[i] == '-');
        if (s_.compare(j, 2, "0x") == 0) {
            j += 2;
            while (std::isxdigit(static_cast<unsigned char>(at(j)))) ++j;
        } else {
            while (is_digit(at(j))) ++j;
            if (at(j) == '.') {
                ++j;
                while (is_digit(at(j))) ++j;
            }
            if ((at(j) == 'e' || at(j) == 'E') &&
                (is_digit(at(j + 1)) ||
                 ((at(j + 1) == '-' || at(j + 1) == '+') && is_digit(at(j + 2))))) {
                // Passes the "e" and the sign or first digit after it, which the condition has
                // just checked.
                j += 2;
                while (is_digit(at(j))) ++j;
            }
        }
        // For "12ab" the rest is passed over as well; otherwise "12" would be marked.
        if (is_word(at(j))) {  // part of a longer word, not a number
            while (is_word(at(j))) ++j;
            return j;
        }
        mark(i, j, Highlight::Number);
        return j;
    }

    size_t word(size_t i) {
        // A dot is taken in only if a word byte follows, so "os.path" is one word but a closing
        // full stop stays outside.
        size_t j = i;
        while (is_word(at(j)) || (at(j) == '.' && is_word(at(j + 1)))) ++j;
        std::string_view w(s_.data() + i, j - i);
        if (at(j) == '(') {
            mark(i, j, Highlight::Call);
        } else if (w == "True") {
            mark(i, j, Highlight::BoolTrue);
        } else if (w == "False") {
            mark(i, j, Highlight::BoolFalse);
        } else if (w == "None") {
            mark(i, j, Highlight::NoneValue);
        } else if (at(j) == '=' && w.find('.') == std::string_view::npos) {
            // Only undotted names get here: in "x=1" both "x" and "=" are marked, while "a.b=1"
            // leaves the name unmarked.
            mark(i, j, Highlight::AttribName);
            mark(j, j + 1, Highlight::AttribEqual);
            return j + 1;
        }
        return j;
    }

    StyledText& text_;
    const std::string& s_;
};

}  // namespace

void highlight_repr(StyledText& text) { Scanner(text).run(); }

}  // namespace Core::TextTools::detail
