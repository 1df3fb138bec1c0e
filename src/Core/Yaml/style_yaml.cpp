/*
 * Colours YAML text in one pass, copying every character once and in order so that only colour
 * sequences are added. The text is cut at "\n"; line() first settles what an earlier line left
 * open, then token() takes one token at i_ after another until the line is used up. Quoted and
 * plain scalars look past their end for a ":" to tell keys from other texts. Because flow_, quote_
 * and the block scalar fields carry over, lines must be handled in order and a Lexer serves one
 * text.
 */
#include "Core/Yaml/style_yaml.hpp"

#include "Core/TextTools/colored.hpp"
#include "Core/Yaml/core_schema.hpp"

namespace Core::Yaml {
namespace {

using TextTools::Color;

constexpr Color KEY = Color::Blue;
constexpr Color STRING = Color::DarkYellow;
constexpr Color NUMBER = Color::Cyan;
constexpr Color CONSTANT = Color::Magenta;
constexpr Color COMMENT = Color::DarkGray;
constexpr Color PUNCTUATION = Color::Gray;
constexpr Color PROPERTY = Color::Green;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_flow_indicator(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

/// Colours one text line by line, keeping what spans lines: the depth of
/// open flow collections, an open quoted scalar, an open block scalar.
class Lexer {
  public:
    std::string run(std::string_view text) {
        while (true) {
            size_t end = text.find('\n');
            // On the last line `end` is npos and substr takes all that is left, so empty text also
            // passes through here once.
            line(text.substr(0, end));
            if (end == std::string_view::npos) break;
            out_ += '\n';
            text.remove_prefix(end + 1);
        }
        return std::move(out_);
    }

  private:
    void emit(Color color, std::string_view s) {
        if (!s.empty()) out_ += TextTools::colored(color, s);
    }

    static size_t indentation(std::string_view s) {
        size_t n = 0;
        while (n < s.size() && s[n] == ' ') ++n;
        return n;
    }

    void line(std::string_view s) {
        line_ = s;
        i_ = 0;
        if (block_scalar_) {
            size_t n = indentation(s);
            // Blank lines belong to the block scalar however little they are indented, so they
            // must not end it.
            if (n == s.size() || s.find_first_not_of(" \t\r") == std::string_view::npos) {
                out_ += s;
                return;
            }
            // After "  a: |" the parent's indentation is 2: a line with three or more leading
            // spaces is content, one with two ends the scalar and is read as ordinary YAML below.
            if (n > block_parent_) {
                out_ += s.substr(0, n);
                emit(STRING, s.substr(n));
                return;
            }
            block_scalar_ = false;
        }
        if (quote_) {
            // The search starts at 0 because the opening quote stands on an earlier line. If no
            // quote closes here, quote_ stays set for the next line; otherwise token() goes on
            // behind the quote.
            size_t end = quoted_end(0, quote_);
            emit(STRING, s.substr(0, end == NOT_CLOSED ? s.size() : end));
            if (end == NOT_CLOSED) return;
            i_ = end;
            quote_ = 0;
        } else if ((s.starts_with("---") || s.starts_with("...")) &&
                   (s.size() == 3 || is_blank(s[3]))) {
            emit(PUNCTUATION, s.substr(0, 3));
            i_ = 3;
        } else if (s.starts_with("%")) {
            // Blanks between the directive and its comment are left out of the colour; token()
            // copies them and then finds the "#" after a blank.
            size_t end = comment_start(0);
            while (end > 0 && (is_blank(s[end - 1]) || s[end - 1] == '\r')) --end;
            emit(PROPERTY, s.substr(0, end));
            i_ = end;
        }
        while (i_ < s.size()) token();
    }

    bool at_blank_or_end(size_t i) const { return i >= line_.size() || is_blank(line_[i]); }

    /// Whether a ":" at `i` is the value indicator.
    bool is_value_indicator(size_t i) const {
        // Needs `i` inside the line. "a: 1" has an indicator and "a:1" has none, but in a flow
        // collection the ":" in "{a:}" counts because "}" follows.
        return line_[i] == ':' &&
               (at_blank_or_end(i + 1) || (flow_ > 0 && is_flow_indicator(line_[i + 1])));
    }

    /// Where a comment begins at or after `from` ("#" after a blank or at
    /// the line's start), or the line's end.
    size_t comment_start(size_t from) const {
        for (size_t i = from; i < line_.size(); ++i) {
            if (line_[i] == '#' && (i == 0 || is_blank(line_[i - 1]))) return i;
        }
        return line_.size();
    }

    static constexpr size_t NOT_CLOSED = std::string_view::npos;

    /// Just after the closing quote of a scalar opened before `from`, or
    /// NOT_CLOSED when it stays open past the line.
    size_t quoted_end(size_t from, char quote) const {
        for (size_t i = from; i < line_.size(); ++i) {
            if (quote == '"' && line_[i] == '\\') {
                // Steps over the escaped character, so \" does not close the scalar. A backslash
                // at the line's end moves `i` past it and the scalar stays open.
                ++i;
            } else if (line_[i] == quote) {
                // A doubled quote stands for one quote: 'it''s' closes at its last character, not
                // at the second quote.
                if (quote == '\'' && i + 1 < line_.size() && line_[i + 1] == '\'') {
                    ++i;
                } else {
                    return i + 1;
                }
            }
        }
        return NOT_CLOSED;
    }

    /// Whether the scalar that ends at `end` is a key: a value indicator
    /// follows after blanks.
    bool followed_by_indicator(size_t end) const {
        while (end < line_.size() && is_blank(line_[end])) ++end;
        return end < line_.size() && is_value_indicator(end);
    }

    // Needs i_ inside the line, and every branch moves it forward, which is what ends the loop in
    // line(). The order of the tests matters: plain() takes whatever no earlier branch claimed.
    void token() {
        const std::string_view s = line_;
        const char c = s[i_];
        const size_t start = i_;
        if (is_blank(c) || c == '\r') {
            out_ += c;
            ++i_;
        } else if (c == '#' && (i_ == 0 || is_blank(s[i_ - 1]))) {
            emit(COMMENT, s.substr(i_));
            i_ = s.size();
        } else if ((c == '-' || c == '?') && at_blank_or_end(i_ + 1)) {
            emit(PUNCTUATION, s.substr(i_++, 1));
        } else if (is_value_indicator(i_) || c == ',') {
            emit(PUNCTUATION, s.substr(i_++, 1));
        } else if (c == '[' || c == '{') {
            ++flow_;
            emit(PUNCTUATION, s.substr(i_++, 1));
        } else if (c == ']' || c == '}') {
            // A stray closing bracket must not take the unsigned depth below zero, where it would
            // wrap and turn on the flow rules.
            if (flow_ > 0) --flow_;
            emit(PUNCTUATION, s.substr(i_++, 1));
        } else if (c == '&' || c == '*' || c == '!') {
            while (i_ < s.size() && !is_blank(s[i_]) && !(flow_ > 0 && is_flow_indicator(s[i_]))) {
                ++i_;
            }
            emit(PROPERTY, s.substr(start, i_ - start));
        } else if ((c == '|' || c == '>') && flow_ == 0) {
            while (i_ < s.size() && !is_blank(s[i_])) ++i_;
            emit(PUNCTUATION, s.substr(start, i_ - start));
            size_t rest = i_;
            while (rest < s.size() && is_blank(s[rest])) ++rest;
            // Only blanks or a comment may follow the header, as in "a: |- # x"; with other text
            // behind it, the next lines are not taken as content.
            if (rest == s.size() || s[rest] == '#') {
                block_scalar_ = true;
                block_parent_ = indentation(s);
            }
        } else if (c == '\'' || c == '"') {
            i_ = quoted_end(i_ + 1, c);
            if (i_ == NOT_CLOSED) {
                quote_ = c;
                i_ = s.size();
            }
            // An unclosed scalar has i_ at the line's end, where no indicator can follow, so it
            // gets the text colour.
            emit(followed_by_indicator(i_) ? KEY : STRING, s.substr(start, i_ - start));
        } else {
            plain();
        }
    }

    // Finds the end of a plain scalar, then its colour. In "a: 12 # x" the first call stops at ":"
    // and colours "a" as a key; the second stops at the blank before "#" and colours "12" as a
    // number.
    void plain() {
        const std::string_view s = line_;
        const size_t start = i_;
        size_t end = i_;
        while (end < s.size()) {
            if (is_value_indicator(end)) break;
            if (is_blank(s[end]) && end + 1 < s.size() && s[end + 1] == '#') break;
            if (flow_ > 0 && is_flow_indicator(s[end])) break;
            ++end;
        }
        // Trailing blanks and "\r" are cut off before core_type() sees the word, so "12" is still
        // a number in a line ending in "\r\n".
        size_t stop = end;
        while (stop > start && (is_blank(s[stop - 1]) || s[stop - 1] == '\r')) --stop;
        if (stop == start) {
            // Nothing but a lone character that starts no other token.
            stop = end = start + 1;
        }
        std::string_view word = s.substr(start, stop - start);
        if (followed_by_indicator(stop)) {
            emit(KEY, word);
        } else {
            switch (core_type(word)) {
                case CoreType::Null:
                case CoreType::Bool:
                    emit(CONSTANT, word);
                    break;
                case CoreType::Int:
                case CoreType::Float:
                    emit(NUMBER, word);
                    break;
                case CoreType::Str:
                    out_ += word;
                    break;
            }
        }
        // Goes on at `stop`, not `end`, so that token() copies the blanks cut off above.
        i_ = stop;
    }

    std::string out_;
    std::string_view line_;
    size_t i_ = 0;
    size_t flow_ = 0;
    char quote_ = 0;
    bool block_scalar_ = false;
    size_t block_parent_ = 0;
};

}  // namespace

std::string style_yaml(std::string_view code) {
    size_t end = code.find_last_not_of(" \t\r\n\f\v");
    code = code.substr(0, end == std::string_view::npos ? 0 : end + 1);
    return Lexer().run(code);
}

}  // namespace Core::Yaml
