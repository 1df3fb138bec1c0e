/*
 * Keeps text as bytes with a parallel array of cells, one per byte, each holding a markup style
 * index and a highlighting kind. Operations that change the text rebuild both arrays together,
 * which keeps byte offsets valid for both. Widths are measured by glyph, where an escape sequence
 * is one glyph without width, so it is neither counted nor split. `render` resolves the two layers
 * to styles only at the end. Tabs have no width of their own here, so `expand_tabs` must run
 * before `wrap` for the widths to be right.
 */
#include "Core/TextTools/detail/styled_text.hpp"

#include <map>

#include "Core/TextTools/detail/unicode.hpp"

namespace Core::TextTools::detail {

namespace {

/// One character of the text: where it starts, its length in bytes and its
/// width in cells (escape sequences are one zero-width character).
struct Glyph {
    size_t begin, length;
    int width;
};

// Escapes are tested first, or the bytes after the ESC would count as visible text. The length is
// at least 1, so loops that step by glyph move forward.
Glyph glyph_at(std::string_view s, size_t i) {
    if (s[i] == '\x1b') return {i, escape_length(s, i), 0};
    Decoded d = decode_utf8(s, i);
    return {i, d.length, cell_width(d.code_point)};
}

}  // namespace

std::string_view highlight_style_name(Highlight h) noexcept {
    switch (h) {
        case Highlight::None:
            return "";
        case Highlight::Str:
            return "repr.str";
        case Highlight::Number:
            return "repr.number";
        case Highlight::BoolTrue:
            return "repr.bool_true";
        case Highlight::BoolFalse:
            return "repr.bool_false";
        case Highlight::NoneValue:
            return "repr.none";
        case Highlight::Brace:
            return "repr.brace";
        case Highlight::Call:
            return "repr.call";
        case Highlight::AttribName:
            return "repr.attrib_name";
        case Highlight::AttribEqual:
            return "repr.attrib_equal";
        case Highlight::Ellipsis:
            return "repr.ellipsis";
        case Highlight::Url:
            return "repr.url";
    }
    return "";
}

size_t escape_length(std::string_view s, size_t i) noexcept {
    if (i + 1 >= s.size()) return 1;
    char next = s[i + 1];
    if (next == '[') {
        size_t j = i + 2;
        // Parameter and intermediate bytes come before one final byte from 0x40 to 0x7e:
        // "\x1b[1;31m" has length 7, its "m" being the final byte.
        while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 &&
               static_cast<unsigned char>(s[j]) <= 0x3f) {
            ++j;
        }
        if (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x40 &&
            static_cast<unsigned char>(s[j]) <= 0x7e) {
            return j + 1 - i;
        }
        // Without a final byte the sequence ends before the byte that broke it, which then counts
        // as text.
        return j - i;
    }
    if (next == ']') {
        // BEL or ESC and a backslash end the sequence and belong to it. A line feed ends it too
        // but is left out, so an unterminated sequence doesn't swallow the following lines.
        for (size_t j = i + 2; j < s.size(); ++j) {
            if (s[j] == '\a') return j + 1 - i;
            if (s[j] == '\x1b' && j + 1 < s.size() && s[j + 1] == '\\') return j + 2 - i;
            if (s[j] == '\n') return j - i;
        }
        return s.size() - i;
    }
    return 2;
}

int64_t cell_length(std::string_view s) {
    int64_t total = 0;
    for (size_t i = 0; i < s.size();) {
        Glyph g = glyph_at(s, i);
        total += g.width;
        i += g.length;
    }
    return total;
}

void StyledText::append(std::string_view text, uint32_t markup_style, Highlight highlight) {
    text_ += text;
    // One cell goes in for each byte, not each character, to match `text_`.
    cells_.insert(cells_.end(), text.size(), Cell{markup_style, highlight});
}

void StyledText::append(const StyledText& other) {
    // Markup styles of the other text are registered anew.
    std::vector<uint32_t> remap;
    remap.reserve(other.markup_styles_.size());
    // Index 0 is the null style in both texts, so it maps to itself; the others get new indices in
    // this text.
    remap.push_back(0);
    for (size_t k = 1; k < other.markup_styles_.size(); ++k) {
        remap.push_back(add_markup_style(other.markup_styles_[k]));
    }
    text_ += other.text_;
    for (const Cell& c : other.cells_) cells_.push_back({remap[c.markup], c.highlight});
}

uint32_t StyledText::add_markup_style(Style style) {
    markup_styles_.push_back(std::move(style));
    // The index holds for this text alone. Equal styles aren't merged, so each call gives a new
    // index.
    return static_cast<uint32_t>(markup_styles_.size() - 1);
}

void StyledText::set_highlight(size_t begin, size_t end, Highlight highlight) {
    for (size_t i = begin; i < end && i < cells_.size(); ++i) cells_[i].highlight = highlight;
}

void StyledText::expand_tabs(int tab_size) {
    if (text_.find('\t') == std::string::npos) return;
    std::string text;
    std::vector<Cell> cells;
    int64_t column = 0;
    for (size_t i = 0; i < text_.size();) {
        if (text_[i] == '\t') {
            // With tabs of 8, a tab at column 3 gives 5 spaces and one at column 8 gives 8. The
            // test for a positive size also prevents a division by zero.
            int64_t spaces = tab_size > 0 ? tab_size - column % tab_size : 0;
            text.append(static_cast<size_t>(spaces), ' ');
            // The spaces take over the tab's cell, so its style covers the whole gap.
            cells.insert(cells.end(), static_cast<size_t>(spaces), cells_[i]);
            column += spaces;
            ++i;
            continue;
        }
        Glyph g = glyph_at(text_, i);
        // Columns count cells, so a wide character moves the next tab stop by two, and each line
        // starts again at 0.
        column = text_[i] == '\n' ? 0 : column + g.width;
        text.append(text_, i, g.length);
        cells.insert(cells.end(), cells_.begin() + static_cast<std::ptrdiff_t>(i),
                     cells_.begin() + static_cast<std::ptrdiff_t>(i + g.length));
        i += g.length;
    }
    text_ = std::move(text);
    cells_ = std::move(cells);
}

namespace {

/// Lays out the line [begin, end) of `text` in lines of at most `width`
/// cells: words (a word keeps the spaces that open the line) go on the line
/// while they fit, a word wider than a line is folded, and the spaces at a
/// break are dropped.
template <class Copy, class NewLine>
void wrap_line(const std::string& text, size_t begin, size_t end, int64_t width, Copy&& copy,
               NewLine&& new_line) {
    // Spaces after a word stay pending until the next word is measured. At width 5, "aa bbb c"
    // gives "aa", then 2 + 1 + 3 cells are too many, so the space is dropped and "bbb" starts a
    // line; "c" fits exactly with 3 + 1 + 1.
    int64_t column = 0;
    size_t i = begin;
    size_t pending_begin = begin, pending_end = begin;  // spaces after the last word
    while (i < end) {
        size_t word_end = i;
        if (i == begin) {
            while (word_end < end && text[word_end] == ' ') ++word_end;
        }
        // Only the leading spaces of the line have been passed here, one byte and one cell each,
        // so a byte count serves as their width.
        int64_t word_width = static_cast<int64_t>(word_end - i);
        while (word_end < end && text[word_end] != ' ') {
            Glyph g = glyph_at(text, word_end);
            word_width += g.width;
            word_end += g.length;
        }
        int64_t pending_width = static_cast<int64_t>(pending_end - pending_begin);
        // An empty line isn't broken, as that would put a blank line before a word that is too
        // wide anyway.
        if (column > 0 && column + pending_width + word_width > width) {
            new_line();
            column = 0;
        } else {
            copy(pending_begin, pending_end);
            column += pending_width;
        }
        for (size_t k = i; k < word_end;) {
            Glyph g = glyph_at(text, k);
            // This breaks only inside a word wider than a line: "abcdefg" at width 3 becomes
            // "abc", "def", "g". A glyph wider than the whole line is still written at column 0,
            // so the loop ends.
            if (column > 0 && column + g.width > width) {
                new_line();
                column = 0;
            }
            copy(k, k + g.length);
            column += g.width;
            k += g.length;
        }
        pending_begin = word_end;
        pending_end = word_end;
        while (pending_end < end && text[pending_end] == ' ') ++pending_end;
        i = pending_end;
    }
    // Spaces at the end of the line stay only if all of them fit.
    if (column + static_cast<int64_t>(pending_end - pending_begin) <= width) {
        copy(pending_begin, pending_end);
    }
}

}  // namespace

void StyledText::wrap(int64_t width) {
    if (width <= 0) return;
    std::string text;
    std::vector<Cell> cells;
    auto copy = [&](size_t begin, size_t end) {
        text.append(text_, begin, end - begin);
        cells.insert(cells.end(), cells_.begin() + static_cast<std::ptrdiff_t>(begin),
                     cells_.begin() + static_cast<std::ptrdiff_t>(end));
    };
    auto new_line = [&] {
        text += '\n';
        // An inserted break needs a cell to keep the arrays equal in length; its style has no
        // effect because `render` writes line breaks bare.
        cells.push_back(Cell{});
    };
    size_t line_start = 0;
    while (line_start <= text_.size()) {
        size_t line_end = text_.find('\n', line_start);
        if (line_end == std::string::npos) line_end = text_.size();
        std::string_view line(text_.data() + line_start, line_end - line_start);
        // A line that fits is copied unchanged, with its spaces.
        if (cell_length(line) <= width) {
            copy(line_start, line_end);
        } else {
            wrap_line(text_, line_start, line_end, width, copy, new_line);
        }
        // The last line has no line break to copy, so the loop ends here, for an empty text as
        // well.
        if (line_end == text_.size()) break;
        copy(line_end, line_end + 1);
        line_start = line_end + 1;
    }
    text_ = std::move(text);
    cells_ = std::move(cells);
}

std::string StyledText::render(const Style& base, const StyleResolver& resolver) const {
    // Each pair of markup and highlighting is resolved once per call. References into a map stay
    // valid when entries are added, so `style_of` can return one.
    std::map<std::pair<uint32_t, Highlight>, Style> cache;
    auto style_of = [&](const Cell& c) -> const Style& {
        auto key = std::make_pair(c.markup, c.highlight);
        auto it = cache.find(key);
        if (it == cache.end()) {
            // The order sets the layers: base, then highlighting, then markup on top.
            Style s = base;
            if (c.highlight != Highlight::None) {
                s = s + resolver.resolve(highlight_style_name(c.highlight));
            }
            s = s + markup_styles_[c.markup];
            it = cache.emplace(key, std::move(s)).first;
        }
        return it->second;
    };
    std::string out;
    size_t i = 0;
    while (i < text_.size()) {
        if (text_[i] == '\n') {
            out += '\n';
            ++i;
            continue;
        }
        // A run ends at a line break or a differing cell. Cells are compared by index, so two
        // equal styles registered separately make two runs.
        size_t j = i + 1;
        while (j < text_.size() && text_[j] != '\n' && cells_[j] == cells_[i]) ++j;
        out += style_of(cells_[i]).render(std::string_view(text_).substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace Core::TextTools::detail
