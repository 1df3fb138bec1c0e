/*
 * Scans the markup once from left to right and builds styled text, with a stack of the tags now
 * open. Text between tags is appended in the current style. Each tag pushes or removes a stack
 * entry, after which the current style is combined anew from the whole stack, so text appended
 * earlier keeps its own style index. Tags still open at the end need no closing.
 */
#include "Core/TextTools/detail/markup.hpp"

#include <cctype>
#include <string>
#include <vector>

#include "Core/TextTools/rich_format.hpp"

namespace Core::TextTools::detail {

namespace {

/// A tag's name for matching close tags: lower case, single spaces.
std::string normalize(std::string_view name) {
    std::string out;
    bool space = false;
    for (char c : name) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // White space is only noted here and written before the next visible character, so
            // none remains at either end: " Bold  Red " becomes "bold red".
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

bool starts_tag(char c) { return (c >= 'a' && c <= 'z') || c == '#' || c == '/' || c == '@'; }

class MarkupParser {
  public:
    MarkupParser(std::string_view markup, const StyleResolver& resolver)
        : markup_(markup), resolver_(resolver) {}

    StyledText parse() {
        // `pos` is the start of text not yet appended and `search` is where the next "[" is
        // sought. They part when a bracket opens no tag: the bracket then stays in the pending
        // text.
        size_t pos = 0;
        size_t search = 0;
        while (true) {
            size_t open = markup_.find('[', search);
            if (open == std::string_view::npos) break;
            size_t close = tag_end(open);
            if (close == 0) {
                search = open + 1;
                continue;
            }
            // Backslashes are counted back no further than `pos`, so those before an earlier tag
            // don't count. Each pair yields one backslash and an odd one escapes the tag: two
            // before "[b]" write one and apply the tag, three write one and keep "[b]" as text.
            size_t backslashes = 0;
            while (open - backslashes > pos && markup_[open - backslashes - 1] == '\\')
                ++backslashes;
            append(markup_.substr(pos, open - backslashes - pos));
            append(std::string(backslashes / 2, '\\'));
            if (backslashes % 2 == 1) {
                append(markup_.substr(open, close + 1 - open));  // an escaped tag is text
            } else {
                apply_tag(markup_.substr(open + 1, close - open - 1), open);
            }
            pos = search = close + 1;
        }
        append(markup_.substr(pos));
        // The result is moved out of the member, so a parser serves for one parse.
        return std::move(text_);
    }

  private:
    struct Open {
        std::string name;
        Style style;
    };

    /// The position of the "]" that ends a tag opened at `open`, or 0.
    size_t tag_end(size_t open) const {
        // A tag holds at least its first character, so `apply_tag` may call `front()` on it. 0 can
        // stand for "no tag" because a closing bracket comes after its opening one.
        if (open + 1 >= markup_.size() || !starts_tag(markup_[open + 1])) return 0;
        // Another "[" before the "]" makes the first bracket literal: in "[a [b]" only "[b]" is a
        // tag.
        size_t end = markup_.find_first_of("[]", open + 1);
        if (end == std::string_view::npos || markup_[end] != ']') return 0;
        return end;
    }

    void append(std::string_view s) {
        if (!s.empty()) text_.append(s, current_);
    }

    void apply_tag(std::string_view tag, size_t position) {
        if (tag.front() == '/') {
            close_tag(tag, position);
        } else {
            size_t equals = tag.find('=');
            std::string_view name = tag.substr(0, equals);
            Style style;
            if (normalize(name) == "link" && equals != std::string_view::npos) {
                // The URL is taken as written, spaces included.
                style.set_link(std::string(tag.substr(equals + 1)));
            } else if (name.front() != '@') {
                style = resolver_.resolve(tag);
            }
            // A tag with "@" is pushed with a null style, so that its close tag finds a match. A
            // link is pushed as "link" without its URL, so "[/link]" closes it.
            stack_.push_back({normalize(name), std::move(style)});
        }
        Style combined;
        // Styles combine from the outermost to the innermost. They are combined afresh because a
        // named close tag can remove an entry from the middle of the stack.
        for (const Open& o : stack_) combined = combined + o.style;
        current_ = text_.add_markup_style(std::move(combined));
    }

    void close_tag(std::string_view tag, size_t position) {
        std::string name = normalize(tag.substr(1));
        if (name.empty()) {
            if (stack_.empty()) {
                throw MarkupError("closing tag '[/]' at position " + std::to_string(position) +
                                  " has nothing to close");
            }
            stack_.pop_back();
            return;
        }
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
            if (it->name == name) {
                // `base()` of a reverse iterator points one past its element, hence the `next`.
                // Only this entry goes: after "[bold][red]x[/bold]" the text stays red.
                stack_.erase(std::next(it).base());
                return;
            }
        }
        throw MarkupError("closing tag '[" + std::string(tag) + "]' at position " +
                          std::to_string(position) + " doesn't match any open tag");
    }

    std::string_view markup_;
    const StyleResolver& resolver_;
    StyledText text_;
    std::vector<Open> stack_;
    uint32_t current_ = 0;
};

}  // namespace

StyledText parse_markup(std::string_view markup, const StyleResolver& resolver) {
    return MarkupParser(markup, resolver).parse();
}

}  // namespace Core::TextTools::detail
