/*
 * Lays out help text in a buffer, measuring pieces by the columns they take on screen and not by
 * their bytes. The writing methods start from the current indentation and hand long texts to
 * `wrap_text`, which divides them into paragraphs and fills the lines greedily. Wrapped text comes
 * back without a final line break, so the callers add it. The measure is a virtual choice of the
 * formatter, and the same function decides both the wrapping and the padding of columns, which
 * keeps the two in step.
 */
#include "Core/CmdLine/toolkit/formatter.hpp"

#include <algorithm>

#include "Core/TextTools/utf8.hpp"
#include "Core/Win/console.hpp"

namespace Core::CmdLine::toolkit {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Whether a "[" at `i` opens a console markup tag ("[b green]").
bool opens_tag(std::string_view text, size_t i) {
    // A "[" after a backslash is plain text, and so is one before a capital letter: "[OPTIONS]" is
    // no tag, while "[b green]" and "[/b]" are.
    if (text[i] != '[' || i + 1 >= text.size() || (i > 0 && text[i - 1] == '\\')) return false;
    char next = text[i + 1];
    return (next >= 'a' && next <= 'z') || next == '#' || next == '/' || next == '@';
}

// Words separated by white space; a markup tag with spaces inside stays in
// one word, so that wrapping never breaks it.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && is_space(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !is_space(text[i])) {
            if (opens_tag(text, i)) {
                size_t close = text.find(']', i);
                size_t line_end = text.find('\n', i);
                // Without a further line break `line_end` is npos, the largest value, so a tag on
                // the last line still passes. A tag that closes only on a later line is read as
                // ordinary characters.
                if (close != std::string_view::npos && close < line_end) {
                    i = close + 1;
                    continue;
                }
            }
            ++i;
        }
        if (i > start) words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Greedy word wrap of one paragraph; words longer than a line are broken.
std::string wrap_paragraph(std::string_view text, size_t width, std::string_view initial_indent,
                           std::string_view subsequent_indent,
                           size_t (*term_len)(std::string_view)) {
    std::vector<std::string_view> words = split_words(text);
    std::string out;
    std::string line(initial_indent);
    size_t line_len = term_len(initial_indent);
    bool line_has_word = false;
    // Moves the finished line to `out` and starts the next one with the subsequent indentation,
    // whose columns count towards the width.
    auto flush_line = [&] {
        if (!out.empty()) out += '\n';
        out += line;
        line.assign(subsequent_indent);
        line_len = term_len(subsequent_indent);
        line_has_word = false;
    };
    for (size_t w = 0; w < words.size(); ++w) {
        std::string_view word = words[w];
        size_t word_len = term_len(word);
        // The joining space counts only after another word. At width 10, "hello" followed by
        // "world" needs 5 + 6 = 11 columns, so the second word goes to a new line.
        size_t needed = word_len + (line_has_word ? 1 : 0);
        if (line_has_word && line_len + needed > width) flush_line();
        // A word that does not fit even on an empty line is broken.
        while (!line_has_word && line_len + word_len > width && width > line_len) {
            // At width 10 without indentation, a word of 25 plain characters fills two lines and
            // its last 5 go on as an ordinary word. The loop runs only while the indentation
            // leaves room: otherwise `take` would be 0 and the loop would not end, so such a word
            // is written overlong instead.
            size_t take = TextTools::first_chars(word, width - line_len).size();
            line += word.substr(0, take);
            line_has_word = true;
            word.remove_prefix(take);
            word_len = term_len(word);
            flush_line();
        }
        if (word.empty()) continue;
        if (line_has_word) {
            line += ' ';
            ++line_len;
        }
        line += word;
        line_len += word_len;
        line_has_word = true;
    }
    // Text without words still gives one line with the initial indentation. `write_usage` relies
    // on this, since it passes the program name as that indentation and the arguments may be
    // empty.
    if (line_has_word || out.empty()) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

size_t leading_spaces(std::string_view line) {
    size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}

}  // namespace

size_t term_len(std::string_view text) {
    size_t n = 0;
    size_t i = 0;
    while (i < text.size()) {
        // Skips an escape sequence up to and including its final byte, the first one from 0x40 to
        // 0x7e, such as the "m" of a colour code. A bold "ab" therefore counts as 2 columns.
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            i += 2;
            while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && text[i] != '\x1b') ++i;
        if (i == start) ++i;  // a lone escape counts as a character
        n += TextTools::char_count(text.substr(start, i - start));
    }
    return n;
}

std::string wrap_text(std::string_view text, size_t width, std::string_view initial_indent,
                      std::string_view subsequent_indent, bool preserve_paragraphs,
                      size_t (*measure)(std::string_view)) {
    if (measure == nullptr) measure = &term_len;
    // Tabs count as single columns after being turned into spaces.
    std::string expanded(text);
    std::replace(expanded.begin(), expanded.end(), '\t', ' ');
    if (!preserve_paragraphs) {
        return wrap_paragraph(expanded, width, initial_indent, subsequent_indent, measure);
    }
    struct Paragraph {
        size_t indent;
        bool raw;
        std::vector<std::string_view> lines;
    };
    std::vector<Paragraph> paragraphs;
    // The lines collected below are views into `expanded`, so that string must stay unchanged
    // until the output is built.
    std::string_view rest = expanded;
    bool in_paragraph = false;
    while (true) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        bool blank = std::all_of(line.begin(), line.end(), is_space);
        if (blank) {
            // A line of white space only ends the paragraph but starts none, so several in a row
            // separate paragraphs just as one does.
            in_paragraph = false;
        } else if (!in_paragraph) {
            // The marker may be indented with spaces but must be alone on its line, and it is not
            // kept among the lines. It counts only as the first line of a paragraph.
            bool raw = line.find_first_not_of(' ') != std::string_view::npos &&
                       line.substr(line.find_first_not_of(' ')) == "\b";
            paragraphs.push_back({leading_spaces(line), raw, {}});
            in_paragraph = true;
            if (!raw) paragraphs.back().lines.push_back(line);
        } else {
            paragraphs.back().lines.push_back(line);
        }
        if (nl == std::string_view::npos) break;
        rest.remove_prefix(nl + 1);
    }
    std::string out;
    for (const Paragraph& p : paragraphs) {
        if (!out.empty()) out += "\n\n";
        std::string pad(p.indent, ' ');
        if (p.raw) {
            // Raw lines keep their own leading spaces and are never wrapped, however long. The
            // first one also gets the subsequent indentation, not the initial one.
            for (size_t i = 0; i < p.lines.size(); ++i) {
                if (i > 0) out += '\n';
                out += subsequent_indent;
                out += p.lines[i];
            }
            continue;
        }
        std::string joined;
        for (std::string_view l : p.lines) {
            if (!joined.empty()) joined += ' ';
            joined += l;
        }
        // Splitting into words drops the leading spaces, so the padding restores them: a first
        // line indented by 4 moves the whole paragraph 4 columns in, on top of the given
        // indentation.
        out += wrap_paragraph(joined, width, std::string(initial_indent) + pad,
                              std::string(subsequent_indent) + pad, measure);
    }
    return out;
}

HelpFormatter::HelpFormatter(int indent_increment, std::optional<int> width,
                             std::optional<int> max_width)
    : indent_increment_(indent_increment) {
    // A given width is taken as it is, without the cap or the minimum. Otherwise a terminal of 120
    // columns gives min(120, 80) - 2 = 78, and one of 40 gives 38, raised to 50.
    if (width) {
        width_ = *width;
    } else {
        int terminal = Core::Win::width();
        width_ = std::max(std::min(terminal, max_width.value_or(80)) - 2, 50);
    }
}

void HelpFormatter::write(std::string_view text) { buffer_ += text; }

void HelpFormatter::write_usage(std::string_view prog, std::string_view args,
                                std::string_view prefix) {
    // With enough indentation the prefix is set to end at the current indentation: at 10, the 7
    // characters of "Usage: " get 3 spaces before them. With less, it starts at the left edge.
    std::string usage_prefix(static_cast<size_t>(std::max(0, current_indent_)) >= prefix.size()
                                 ? std::string(current_indent_ - prefix.size(), ' ')
                                 : std::string());
    usage_prefix += prefix;
    usage_prefix += prog;
    usage_prefix += ' ';
    size_t text_width = static_cast<size_t>(std::max(width_ - current_indent_, 1));
    // The arguments share the line with the program name only if at least 20 columns remain for
    // them. At a text width of 78 the prefix, name and space may take up to 58.
    if (text_width >= measure()(usage_prefix) + 20) {
        std::string indent(measure()(usage_prefix), ' ');
        write(wrap_text(args, text_width, usage_prefix, indent, false, measure()));
    } else {
        // The arguments go below the program name when the name is long.
        write(usage_prefix);
        write("\n");
        // Unindented, "Usage: " gives max(0, 7) + 4 = 11 columns before the arguments.
        std::string indent(std::max<size_t>(current_indent_, measure()(prefix)) + 4, ' ');
        write(wrap_text(args, text_width, indent, indent, false, measure()));
    }
    write("\n");
}

void HelpFormatter::write_heading(std::string_view heading) {
    write(std::string(current_indent_, ' '));
    write(heading);
    write(":\n");
}

void HelpFormatter::write_paragraph() {
    if (!buffer_.empty()) write("\n");
}

void HelpFormatter::write_text(std::string_view text) {
    std::string indent(current_indent_, ' ');
    write(wrap_text(text, width_, indent, indent, true, measure()));
    write("\n");
}

void HelpFormatter::write_dl(const DefinitionRows& rows, int col_max, int col_spacing) {
    size_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, measure()(row.first));
    // The cap applies before the spacing is added. Entries of at most 18 columns put the second
    // column at 20, and one of 45 puts it at 30 + 2 = 32.
    size_t first_col = std::min<size_t>(widest, static_cast<size_t>(col_max)) + col_spacing;
    std::string indent(current_indent_, ' ');
    for (const auto& [first, second] : rows) {
        write(indent);
        write(first);
        if (second.empty()) {
            write("\n");
            continue;
        }
        // An entry wider than the capped column gets a line to itself, and its description starts
        // on the next line at the same column as the others.
        if (measure()(first) <= first_col - col_spacing) {
            write(std::string(first_col - measure()(first), ' '));
        } else {
            write("\n");
            write(std::string(first_col + current_indent_, ' '));
        }
        // The subtraction is done in int so that a wide first column gives a negative number,
        // which is raised to 10, and not a huge unsigned one. Width 78 with a first column of 20
        // leaves 56.
        size_t text_width = std::max<int>(width_ - static_cast<int>(first_col) - 2, 10);
        // Wrapped without indentation, because the first line continues the row already written;
        // the loop below pads the later lines.
        std::string wrapped = wrap_text(second, text_width, {}, {}, true, measure());
        std::string_view rest = wrapped;
        bool first_line = true;
        while (true) {
            size_t nl = rest.find('\n');
            std::string_view line = rest.substr(0, nl);
            // Empty lines between paragraphs get no padding, so they carry no trailing spaces.
            if (!first_line && !line.empty()) write(std::string(first_col + current_indent_, ' '));
            write(line);
            write("\n");
            first_line = false;
            if (nl == std::string_view::npos) break;
            rest.remove_prefix(nl + 1);
        }
    }
}

// The buffer is not cleared, so later writes add to the same text.
std::string HelpFormatter::getvalue() { return buffer_; }

}  // namespace Core::CmdLine::toolkit
