#pragma once
/// Tools for output that rewrites itself on one terminal line: the erasing
/// sequence, regrouping text chunks into whole lines, and turning runs of
/// like lines into one line that is overwritten in place.
///
///     auto read = [&] { return child.read_some(); };   // "" at the end
///     auto is_progress = [](std::string_view l) { return l.starts_with("  "); };
///     for (const std::string& piece :
///          overwrite_adjacent_lines(line_chunks_to_lines(read), is_progress)) {
///         _print(piece);
///     }

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvern::detail::vyr {

/// A function from text to a truth value.
using TextPredicate = std::function<bool(std::string_view)>;

/// A lazily produced sequence of texts, read once from the front: each
/// step asks its source for the next text, absent at the end.
class TextStream {
  public:
    using Source = std::function<std::optional<std::string>()>;

    explicit TextStream(Source source) : source_(std::move(source)) {}
    /// The texts of a list, one after the other.
    explicit TextStream(std::vector<std::string> texts);

    /// The next text; absent once the sequence has ended.
    std::optional<std::string> next();

    class iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string*;
        using reference = const std::string&;

        iterator() = default;
        explicit iterator(TextStream* stream) : stream_(stream) { ++*this; }
        reference operator*() const { return *current_; }
        pointer operator->() const { return &*current_; }
        iterator& operator++() {
            current_ = stream_->next();
            if (!current_) stream_ = nullptr;
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.stream_ == b.stream_;
        }

      private:
        TextStream* stream_ = nullptr;
        std::optional<std::string> current_;
    };

    /// Starts reading; a stream is read once.
    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

  private:
    Source source_;
    bool ended_ = false;
};

/// A carriage return and the sequence that erases to the end of the line
/// (ESC [0K).
std::string _erasing_line();

/// Regroups text chunks into whole lines, lazily. `read_chunk` gives one
/// chunk per call; the empty chunk ends the input and nothing after it is
/// read. A line ends at a line feed only; a last unfinished line gets a
/// line feed added.
TextStream line_chunks_to_lines(std::function<std::string()> read_chunk);

/// Lazily gives the pieces to write for `lines` (each ending with a line
/// feed, else AssertionError) such that each run of lines that satisfy
/// `predicate` shows on one line that is rewritten in place, and every
/// other line normally.
TextStream overwrite_adjacent_lines(TextStream lines, TextPredicate predicate);

}  // namespace Halvern::detail::vyr
