#pragma once
/// The toolkit's help formatter: writes usage lines, wrapped texts, headed
/// sections and definition lists into a buffer.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Core::CmdLine::toolkit {

/// Rows of a definition list: first and second column.
using DefinitionRows = std::vector<std::pair<std::string, std::string>>;

/// Columns a text takes on screen: its characters without escape sequences.
size_t term_len(std::string_view text);

/// Wraps `text` to `width` columns. With `preserve_paragraphs`, paragraphs
/// (separated by empty lines) are wrapped one by one, each keeping the
/// indentation of its first line, and a paragraph that starts with the line
/// "\b" is kept as it is.
/// `measure` gives the columns of a piece of text (default `term_len`).
std::string wrap_text(std::string_view text, size_t width, std::string_view initial_indent = {},
                      std::string_view subsequent_indent = {}, bool preserve_paragraphs = false,
                      size_t (*measure)(std::string_view) = nullptr);

class HelpFormatter {
  public:
    /// `width` absent: the terminal width, capped at `max_width` (default
    /// 80), minus 2, at least 50.
    explicit HelpFormatter(int indent_increment = 2, std::optional<int> width = std::nullopt,
                           std::optional<int> max_width = std::nullopt);
    virtual ~HelpFormatter() = default;

    int width() const noexcept { return width_; }
    int current_indent() const noexcept { return current_indent_; }

    /// Appends text to the buffer.
    virtual void write(std::string_view text);
    void indent() { current_indent_ += indent_increment_; }
    void dedent() { current_indent_ -= indent_increment_; }

    /// "Usage: prog args", wrapped with hanging indentation.
    virtual void write_usage(std::string_view prog, std::string_view args,
                             std::string_view prefix = "Usage: ");
    /// The heading line "<heading>:".
    virtual void write_heading(std::string_view heading);
    /// An empty line, unless the buffer is empty.
    void write_paragraph();
    /// The text wrapped at the current indentation.
    void write_text(std::string_view text);
    /// A two-column definition list; the first column is at most `col_max`
    /// wide, longer entries put the second column on the next line.
    virtual void write_dl(const DefinitionRows& rows, int col_max = 30, int col_spacing = 2);

    /// The collected text.
    virtual std::string getvalue();

    /// The columns a piece of written text takes when shown.
    virtual size_t (*measure() const)(std::string_view) { return &term_len; }

    /// A section: an empty line, the heading, and the body indented.
    template <class Body>
    void section(std::string_view name, Body&& body) {
        write_paragraph();
        write_heading(name);
        indentation(std::forward<Body>(body));
    }

    /// Indented by one step for the duration of `body`.
    template <class Body>
    void indentation(Body&& body) {
        indent();
        struct Dedent {
            HelpFormatter& f;
            ~Dedent() { f.dedent(); }
        } dedent_on_exit{*this};
        body();
    }

  protected:
    std::string buffer_;

  private:
    int indent_increment_;
    int width_;
    int current_indent_ = 0;
};

}  // namespace Core::CmdLine::toolkit
