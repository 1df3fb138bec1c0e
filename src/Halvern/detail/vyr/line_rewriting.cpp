/*
 * Builds lazy text streams that can be chained: chunks become whole lines, and whole lines become
 * pieces in which a run of matching lines overwrites itself. Input is read only when the consumer
 * asks for the next text, and no further than that one result needs. Each stage keeps its position
 * in shared state captured by its source function, so a copied stream continues the same sequence
 * and does not replay it.
 */
#include "Halvern/detail/vyr/line_rewriting.hpp"

#include <deque>
#include <memory>

#include "Core/Win/console.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"
#include "Halvern/detail/vyr/text_lines.hpp"

namespace Halvern::detail::vyr {

TextStream::TextStream(std::vector<std::string> texts) {
    auto queue = std::make_shared<std::deque<std::string>>(std::make_move_iterator(texts.begin()),
                                                           std::make_move_iterator(texts.end()));
    source_ = [queue]() -> std::optional<std::string> {
        if (queue->empty()) return std::nullopt;
        std::string text = std::move(queue->front());
        queue->pop_front();
        return text;
    };
}

std::optional<std::string> TextStream::next() {
    // Once the source has reported its end, this stream does not call it again.
    if (ended_) return std::nullopt;
    std::optional<std::string> text = source_();
    if (!text) ended_ = true;
    return text;
}

std::string _erasing_line() { return "\r" + Core::Win::erase_in_line(true); }

TextStream line_chunks_to_lines(std::function<std::string()> read_chunk) {
    struct State {
        std::function<std::string()> read_chunk;
        std::string current;
        std::deque<std::string> ready;
        bool input_ended = false;
    };
    auto state = std::make_shared<State>(State{std::move(read_chunk), {}, {}, false});
    return TextStream([state]() -> std::optional<std::string> {
        // One chunk may complete no line or several, so reading goes on until a line is ready. The
        // chunks "ab", "c\nd" and "" give "abc\n" and then "d\n", the last line feed being added.
        while (state->ready.empty() && !state->input_ended) {
            std::string chunk = state->read_chunk();
            if (chunk.empty()) {
                state->input_ended = true;
                if (!state->current.empty()) state->ready.push_back(state->current + "\n");
                break;
            }
            for (std::string_view piece : split_lines(chunk)) {
                state->current += piece;
                if (piece.ends_with('\n')) {
                    state->ready.push_back(std::move(state->current));
                    // A moved-from string has no specified content, so it is emptied before the
                    // next piece is appended.
                    state->current.clear();
                }
            }
        }
        if (state->ready.empty()) return std::nullopt;
        std::string line = std::move(state->ready.front());
        state->ready.pop_front();
        return line;
    });
}

TextStream overwrite_adjacent_lines(TextStream lines, TextPredicate predicate) {
    struct State {
        TextStream lines;
        TextPredicate predicate;
        // True while the last piece given out was a matching line whose line feed is still held
        // back.
        bool newline_postponed = false;
        bool done = false;
    };
    auto state = std::make_shared<State>(State{std::move(lines), std::move(predicate)});
    return TextStream([state]() -> std::optional<std::string> {
        if (state->done) return std::nullopt;
        std::optional<std::string> line = state->lines.next();
        if (!line) {
            state->done = true;
            // A run at the very end still lacks its line feed, which follows as a last piece of
            // its own.
            if (!state->newline_postponed) return std::nullopt;
            state->newline_postponed = false;
            return std::string("\n");
        }
        if (!line->ends_with('\n')) {
            throw Core::AssertionError("Expected a line ending with a line feed but got " +
                                       Core::repr(*line));
        }
        std::string piece;
        // With "  1\n" and "  2\n" matching and "x\n" not, the pieces are "  1", then the erasing
        // sequence and "  2", then "\nx\n".
        if (state->predicate(*line)) {
            if (state->newline_postponed) piece = _erasing_line();
            piece.append(*line, 0, line->size() - 1);
            state->newline_postponed = true;
        } else {
            if (state->newline_postponed) piece = "\n";
            piece += *line;
            state->newline_postponed = false;
        }
        return piece;
    });
}

}  // namespace Halvern::detail::vyr
