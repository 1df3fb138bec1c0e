/*
 * Lays a value out by recursion. `Layout::add` first tries the whole value on one line and, if
 * that is too wide, writes the opening bracket, calls itself for each entry one level deeper, and
 * writes the closing bracket. Lines gather in one list in the order of output, and `text` joins
 * them.
 */
#include "Core/TextTools/detail/pretty.hpp"

#include <vector>

#include "Core/TextTools/detail/styled_text.hpp"

namespace Core::TextTools::detail {

namespace {

constexpr size_t INDENT = 4;

struct Brackets {
    std::string open, close;
};

// Expects a mapping, a record or a sequence; `add` calls it only after `is_expandable` has
// accepted the value.
Brackets brackets_of(const Value& v) {
    if (v.is_mapping()) return {"{", "}"};
    if (v.is_record()) return {v.as_record().type_name + "(", ")"};
    switch (v.as_sequence().sequence_kind()) {
        case SequenceKind::Tuple:
            return {"(", ")"};
        case SequenceKind::Set:
            return {"{", "}"};
        case SequenceKind::List:
            break;
    }
    return {"[", "]"};
}

class Layout {
  public:
    explicit Layout(int64_t width) : width_(width) {}

    // `prefix` is what stands before the value on its line, such as a key with ": ", and `suffix`
    // is the comma after it, or nothing.
    void add(const Value& v, size_t indent, const std::string& prefix, std::string_view suffix) {
        std::string margin(indent, ' ');
        std::string line = margin + prefix + repr(v) + std::string(suffix);
        // Margin, prefix and suffix count towards the width: at width 10, "    [1, 2]," takes 11
        // cells and is spread. A value that can't be expanded goes on one line even if too wide,
        // which ends the recursion.
        if (!is_expandable(v) || cell_length(line) <= width_) {
            lines_.push_back(std::move(line));
            return;
        }
        Brackets b = brackets_of(v);
        lines_.push_back(margin + prefix + b.open);
        size_t inner = indent + INDENT;
        if (v.is_mapping()) {
            const Mapping& m = v.as_mapping();
            size_t k = 0;
            for (const auto& [key, value] : m) {
                add(value, inner, repr(key) + ": ", ++k < m.size() ? "," : "");
            }
        } else if (v.is_record()) {
            const auto& fields = v.as_record().fields;
            for (size_t k = 0; k < fields.size(); ++k) {
                add(fields[k].second, inner, fields[k].first + "=",
                    k + 1 < fields.size() ? "," : "");
            }
        } else {
            const Sequence& s = v.as_sequence();
            // A tuple of one element keeps its comma when spread, which tells it from a
            // parenthesised value.
            bool single_tuple = s.sequence_kind() == SequenceKind::Tuple && s.size() == 1;
            for (size_t k = 0; k < s.size(); ++k) {
                add(s[k], inner, "", k + 1 < s.size() || single_tuple ? "," : "");
            }
        }
        // The suffix of a spread value follows its closing bracket, so a nested list ends in "],".
        lines_.push_back(margin + b.close + std::string(suffix));
    }

    std::string text() const {
        std::string out;
        for (size_t k = 0; k < lines_.size(); ++k) {
            if (k) out += '\n';
            out += lines_[k];
        }
        return out;
    }

  private:
    int64_t width_;
    std::vector<std::string> lines_;
};

}  // namespace

bool is_expandable(const Value& v) {
    if (v.is_mapping()) return !v.as_mapping().empty();
    if (v.is_sequence()) return !v.as_sequence().empty();
    if (v.is_record()) return !v.as_record().fields.empty();
    return false;
}

std::string pretty_repr(const Value& v, int64_t width) {
    Layout layout(width);
    layout.add(v, 0, "", "");
    return layout.text();
}

}  // namespace Core::TextTools::detail
