#include "Core/Yaml/yaml_reader.hpp"

#include <yaml-cpp/depthguard.h>
#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/mark.h>
#include <yaml-cpp/parser.h>

#include <algorithm>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/TextTools/detail/unicode.hpp"
#include "Core/Yaml/core_schema.hpp"

namespace Core::Yaml {

namespace {

std::string place_text(const std::optional<Mark>& mark) {
    if (!mark) return {};
    return "line " + std::to_string(mark->line + 1) + ", column " +
           std::to_string(mark->column + 1) + ": ";
}

std::string code_point_text(int32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

std::string too_deep(size_t max_depth) {
    return "the document is nested deeper than " + std::to_string(max_depth) + " levels";
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_break_or_end(std::string_view text, size_t i) {
    return i >= text.size() || text[i] == '\n' || text[i] == '\r';
}

/// An input stream over text that stays owned by the caller.
class ViewBuffer : public std::streambuf {
  public:
    explicit ViewBuffer(std::string_view text) {
        char* begin = const_cast<char*>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

/// Checks what the parser would otherwise choke on, in one cheap pass:
/// UTF-8, control characters, and the nesting of flow collections (which
/// the parser reads ahead in full before it reports anything). Quoted
/// scalars and comments are skipped as well as a scan without a parser can.
/// Returns whether the text is all ASCII.
bool check_text(std::string_view text, const YamlLimits& limits) {
    enum class State { Plain, SingleQuoted, DoubleQuoted, Comment };
    State state = State::Plain;
    bool ascii = true;
    bool escaped = false;
    size_t depth = 0;
    Mark here;
    char prev = '\n';
    bool after_opener = false;  // prev opened a flow collection
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int32_t cp = byte;
        size_t length = 1;
        if (byte >= 0x80) {
            ascii = false;
            auto decoded = TextTools::decode_utf8(text, i);
            if (decoded.code_point < 0) {
                char buf[48];
                std::snprintf(buf, sizeof buf, "invalid UTF-8 byte 0x%02x", byte);
                throw YamlError(buf, here);
            }
            cp = decoded.code_point;
            length = decoded.length;
        }
        bool control = (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0x7f ||
                       (cp >= 0x80 && cp <= 0x9f && cp != 0x85) || cp == 0xfffe || cp == 0xffff;
        if (control) {
            throw YamlError("character " + code_point_text(cp) + " is not allowed in YAML", here);
        }
        const char c = static_cast<char>(byte);
        const bool node_start = prev == ' ' || prev == '\t' || prev == '\n' || prev == ',' ||
                                prev == ':' || after_opener;
        after_opener = false;
        switch (state) {
            case State::Plain:
                if (c == '#' && (prev == ' ' || prev == '\t' || prev == '\n')) {
                    state = State::Comment;
                } else if (c == '\'' && node_start) {
                    state = State::SingleQuoted;
                } else if (c == '"' && node_start) {
                    state = State::DoubleQuoted;
                } else if ((c == '[' || c == '{') && node_start) {
                    if (++depth > limits.max_depth)
                        throw YamlError(too_deep(limits.max_depth), here);
                    after_opener = true;
                } else if ((c == ']' || c == '}') && depth > 0) {
                    --depth;
                }
                break;
            case State::SingleQuoted:
                // A doubled quote stands for one quote and leaves the scalar open.
                if (c == '\'') {
                    if (i + 1 < text.size() && text[i + 1] == '\'') {
                        ++i;
                        ++here.column;
                    } else {
                        state = State::Plain;
                    }
                }
                break;
            case State::DoubleQuoted:
                if (escaped) {
                    escaped = false;
                } else if (c == '\\') {
                    escaped = true;
                } else if (c == '"') {
                    state = State::Plain;
                }
                break;
            case State::Comment:
                if (c == '\n') state = State::Plain;
                break;
        }
        if (c == '\n') {
            ++here.line;
            here.column = 0;
        } else {
            ++here.column;
        }
        prev = byte < 0x80 ? c : 'x';
        i += length;
    }
    return ascii;
}

/// Turns the parser's marks (byte offsets and byte columns) into positions
/// counted in characters, and finds where empty values stand.
class Positions {
  public:
    Positions(std::string_view text, bool ascii) : text_(text), ascii_(ascii) {}

    Mark mark(const YAML::Mark& m) {
        if (m.is_null()) return Mark{};
        size_t pos = std::min(static_cast<size_t>(m.pos), text_.size());
        size_t line_start = line_start_of(m);
        if (ascii_) return Mark{m.line, static_cast<int64_t>(pos - line_start)};
        // Marks come in document order: count on from the last one on the line.
        if (line_start != cached_line_start_ || pos < cached_pos_) {
            cached_line_start_ = line_start;
            cached_pos_ = line_start;
            cached_column_ = 0;
        }
        for (size_t i = cached_pos_; i < pos && i < text_.size();) {
            i += TextTools::decode_utf8(text_, i).length;
            ++cached_column_;
        }
        cached_pos_ = pos;
        return Mark{m.line, cached_column_};
    }

    /// Whether the null at `m` was written out ("~", "null") rather than
    /// left empty.
    bool is_written_null(const YAML::Mark& m) const {
        if (m.is_null()) return false;
        std::string_view rest = text_.substr(std::min(static_cast<size_t>(m.pos), text_.size()));
        for (std::string_view word : {"~", "null", "Null", "NULL"}) {
            // A key that reads "null" is not the null itself.
            if (rest.starts_with(word)) {
                return rest.size() == word.size() ||
                       std::string_view(" \t\r\n,]}#").find(rest[word.size()]) !=
                           std::string_view::npos;
            }
        }
        return false;
    }

    /// Where the empty value of the entry whose key is at `key` stands: just
    /// after the ":" on the key's line. The parser puts it at the next token
    /// instead, which may be lines further on.
    YAML::Mark empty_value(const YAML::Mark& key, const YAML::Mark& empty) const {
        if (key.is_null() || empty.is_null()) return empty;
        if (empty.line == key.line && empty.pos > key.pos) return empty;
        auto i = static_cast<size_t>(key.pos);
        if (i < text_.size() && (text_[i] == '\'' || text_[i] == '"')) i = after_quoted(i);
        for (; i < text_.size() && text_[i] != '\n'; ++i) {
            if (text_[i] == ':' && (is_break_or_end(text_, i + 1) || is_blank(text_[i + 1]))) {
                return after(key, i);
            }
        }
        return empty;
    }

    /// Where the empty item whose next token is at `empty` stands: just after
    /// its "-".
    YAML::Mark empty_item(const YAML::Mark& empty) const {
        if (empty.is_null()) return empty;
        size_t pos = std::min(static_cast<size_t>(empty.pos), text_.size());
        size_t line_start = line_start_of(empty);
        int line = empty.line;
        // The last thing before the mark, on its own line or on an earlier
        // line that holds more than blanks and a comment.
        std::string_view before = rstrip(text_.substr(line_start, pos - line_start));
        while (before.empty() && line_start > 0) {
            size_t end = line_start - 1;
            size_t start = text_.rfind('\n', end == 0 ? 0 : end - 1);
            start = start == std::string_view::npos || end == 0 ? 0 : start + 1;
            line_start = start;
            --line;
            before = rstrip(without_comment(text_.substr(start, end - start)));
        }
        if (!before.empty() && is_dash(before, before.size() - 1)) {
            YAML::Mark m;
            m.pos = static_cast<int>(line_start + before.size());
            m.line = line;
            m.column = static_cast<int>(before.size());
            return m;
        }
        // Nothing before: the item's own "-" is at the mark (the last item
        // of the text).
        if (pos < text_.size() && text_[pos] == '-' &&
            (is_break_or_end(text_, pos + 1) || is_blank(text_[pos + 1]))) {
            return after(empty, pos);
        }
        return empty;
    }

  private:
    /// The offset of the first byte of the line that `m` is on.
    size_t line_start_of(const YAML::Mark& m) const {
        size_t pos = std::min(static_cast<size_t>(m.pos), text_.size());
        size_t start = pos - std::min(static_cast<size_t>(m.column), pos);
        if (start > 0 && text_[start - 1] != '\n') {
            // The parser's mark at the end of the text has column 0.
            size_t newline = pos == 0 ? std::string_view::npos : text_.rfind('\n', pos - 1);
            start = newline == std::string_view::npos ? 0 : newline + 1;
        }
        return start;
    }

    static std::string_view rstrip(std::string_view s) {
        while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
        return s;
    }

    static std::string_view without_comment(std::string_view line) {
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '#' && (i == 0 || is_blank(line[i - 1]))) return line.substr(0, i);
        }
        return line;
    }

    static bool is_dash(std::string_view line, size_t i) {
        return line[i] == '-' && (i == 0 || is_blank(line[i - 1]));
    }

    /// The mark just after the byte at `i`, on the line of `on`.
    static YAML::Mark after(const YAML::Mark& on, size_t i) {
        YAML::Mark m;
        m.pos = static_cast<int>(i + 1);
        m.line = on.line;
        m.column = on.column + static_cast<int>(i + 1 - static_cast<size_t>(on.pos));
        return m;
    }

    size_t after_quoted(size_t i) const {
        char quote = text_[i++];
        for (; i < text_.size() && text_[i] != '\n'; ++i) {
            if (quote == '"' && text_[i] == '\\') {
                ++i;
            } else if (text_[i] == quote) {
                if (quote == '\'' && i + 1 < text_.size() && text_[i + 1] == '\'') {
                    ++i;
                } else {
                    return i + 1;
                }
            }
        }
        return i;
    }

    std::string_view text_;
    bool ascii_;
    size_t cached_line_start_ = std::string_view::npos;
    size_t cached_pos_ = 0;
    int64_t cached_column_ = 0;
};

constexpr std::string_view CORE_TAG_PREFIX = "tag:yaml.org,2002:";

std::string tag_text(const std::string& tag) {
    if (tag.starts_with(CORE_TAG_PREFIX)) return "!!" + tag.substr(CORE_TAG_PREFIX.size());
    return tag;
}

/// The parser turns the escapes \N and \_ into the bare bytes 0x85 and
/// 0xA0; this makes them the UTF-8 of U+0085 and U+00A0 again.
std::string repaired_escapes(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        auto decoded = TextTools::decode_utf8(text, i);
        auto byte = static_cast<unsigned char>(text[i]);
        if (decoded.code_point < 0 && (byte == 0x85 || byte == 0xa0)) {
            out += '\xC2';
            out += text[i];
        } else {
            out.append(text, i, decoded.length);
        }
        i += decoded.length;
    }
    return out;
}

/// The value of a scalar with its tag: "?" for a plain scalar, "!" for a
/// quoted or block scalar, else an explicit tag.
Value scalar_value(const std::string& tag, const std::string& text) {
    if (tag == "?") return resolve_plain_scalar(text);
    if (tag == "!") return Value(repaired_escapes(text));
    std::string_view name = tag.starts_with(CORE_TAG_PREFIX)
                                ? std::string_view(tag).substr(CORE_TAG_PREFIX.size())
                                : "";
    CoreType type = core_type(text);
    if (name == "str") return Value(text);
    if ((name == "int" && type == CoreType::Int) || (name == "bool" && type == CoreType::Bool) ||
        (name == "null" && type == CoreType::Null)) {
        return resolve_plain_scalar(text);
    }
    if (name == "float" && (type == CoreType::Float || type == CoreType::Int)) {
        Value v = resolve_plain_scalar(text);
        if (v.is_int()) return Value(static_cast<double>(v.as_int()));
        if (v.is_decimal()) return resolve_plain_scalar(text + ".0");
        return v;
    }
    if (name == "int" || name == "float" || name == "bool" || name == "null") {
        throw ValueError(repr(text) + " is not a valid " + tag_text(tag) + " value");
    }
    throw ValueError("unsupported tag " + repr(tag_text(tag)));
}

void check_container_tag(const std::string& tag, std::string_view own) {
    if (tag == "?" || tag == "!" || tag.empty()) return;
    if (tag.starts_with(CORE_TAG_PREFIX) && tag.substr(CORE_TAG_PREFIX.size()) == own) return;
    throw ValueError("unsupported tag " + repr(tag_text(tag)));
}

/// Builds the values from the parser's events with a stack of open
/// containers (no recursion), counting nodes and depth as it goes.
class TreeBuilder : public YAML::EventHandler {
  public:
    TreeBuilder(Positions& positions, const YamlLimits& limits)
        : positions_(positions), limits_(limits) {}

    std::optional<Value> take_root() { return std::move(root_); }

    void OnDocumentStart(const YAML::Mark& mark) override {
        if (++documents_ > 1) {
            throw YamlError("a second document is not allowed; the text must hold one document",
                            positions_.mark(mark));
        }
    }
    void OnDocumentEnd() override {}

    // Marks are turned into positions as the events come, in document
    // order, so that counting columns in characters goes forward only.

    void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        YAML::Mark raw = mark;
        if (!positions_.is_written_null(mark) && !stack_.empty()) {
            const Frame& top = stack_.back();
            if (!top.is_map) {
                raw = positions_.empty_item(mark);
            } else if (top.key) {
                raw = positions_.empty_value(top.key_raw, mark);
            }
        }
        Mark at = positions_.mark(raw);
        count(1, at);
        deliver(Value(), at, raw, anchor, 1);
    }

    void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
        Mark at = positions_.mark(mark);
        auto it = anchors_.find(anchor);
        if (it == anchors_.end()) {
            throw YamlError("an alias may not refer to a node that contains it", at);
        }
        count(it->second.nodes, at);
        deliver(Value(it->second.value), at, mark, YAML::NullAnchor, it->second.nodes);
    }

    void OnScalar(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                  const std::string& text) override {
        Mark at = positions_.mark(mark);
        count(1, at);
        Value value;
        try {
            value = scalar_value(tag, text);
        } catch (const ValueError& e) {
            throw YamlError(e.message(), at);
        }
        deliver(std::move(value), at, mark, anchor, 1);
    }

    void OnSequenceStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                         YAML::EmitterStyle::value) override {
        open(mark, tag, anchor, false);
    }
    void OnSequenceEnd() override { close(); }

    void OnMapStart(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor,
                    YAML::EmitterStyle::value) override {
        open(mark, tag, anchor, true);
    }
    void OnMapEnd() override { close(); }

  private:
    struct Frame {
        Value container;
        bool is_map;
        Mark mark;
        YAML::Mark raw;
        YAML::anchor_t anchor;
        size_t nodes;  // of the container and everything in it so far
        std::optional<Value> key;
        Mark key_mark;
        YAML::Mark key_raw;
    };
    struct Anchored {
        Value value;
        size_t nodes;
    };

    void count(size_t nodes, const Mark& at) {
        if (nodes > limits_.max_nodes || nodes_ > limits_.max_nodes - nodes) {
            throw YamlError("the document has more than " + std::to_string(limits_.max_nodes) +
                                " nodes (aliases counted as copies)",
                            at);
        }
        nodes_ += nodes;
    }

    void open(const YAML::Mark& mark, const std::string& tag, YAML::anchor_t anchor, bool is_map) {
        Mark at = positions_.mark(mark);
        if (stack_.size() >= limits_.max_depth) throw YamlError(too_deep(limits_.max_depth), at);
        try {
            check_container_tag(tag, is_map ? "map" : "seq");
        } catch (const ValueError& e) {
            throw YamlError(e.message(), at);
        }
        count(1, at);
        stack_.push_back(Frame{
            is_map ? commented_map() : commented_seq(), is_map, at, mark, anchor, 1, {}, {}, {}});
    }

    void close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        deliver(std::move(frame.container), frame.mark, frame.raw, frame.anchor, frame.nodes);
    }

    /// Hands a finished node to the open container, or makes it the root.
    void deliver(Value value, const Mark& at, const YAML::Mark& raw, YAML::anchor_t anchor,
                 size_t nodes) {
        if (anchor != YAML::NullAnchor) {
            // The kept copy counts as well, so aliases cannot outgrow the limit.
            count(nodes, at);
            anchors_.insert_or_assign(anchor, Anchored{value, nodes});
        }
        if (stack_.empty()) {
            root_ = std::move(value);
            return;
        }
        Frame& top = stack_.back();
        top.nodes += nodes;
        if (!top.is_map) {
            Sequence& seq = top.container.as_sequence();
            seq.push_back(std::move(value));
            set_item_mark(seq, seq.size() - 1, at);
            return;
        }
        Mapping& map = top.container.as_mapping();
        if (!top.key) {
            if (!value.is_scalar()) {
                throw YamlError("a mapping or a sequence cannot be a mapping key", at);
            }
            if (const EntryMarks* first = entry_marks(map, value)) {
                throw YamlError("duplicate key " + repr(value) + " (first at line " +
                                    std::to_string(first->key.line + 1) + ", column " +
                                    std::to_string(first->key.column + 1) + ")",
                                at);
            }
            top.key = std::move(value);
            top.key_mark = at;
            top.key_raw = raw;
            return;
        }
        Value key = std::move(*top.key);
        top.key.reset();
        map.set(key, std::move(value));
        set_entry_marks(map, key, EntryMarks{top.key_mark, at});
    }

    Positions& positions_;
    const YamlLimits& limits_;
    std::vector<Frame> stack_;
    std::unordered_map<YAML::anchor_t, Anchored> anchors_;
    std::optional<Value> root_;
    size_t nodes_ = 0;
    int documents_ = 0;
};

std::optional<Mark> parser_mark(Positions& positions, const YAML::Mark& mark) {
    if (mark.is_null()) return std::nullopt;
    return positions.mark(mark);
}

}  // namespace

YamlError::YamlError(std::string problem, std::optional<Mark> mark)
    : ValueError(place_text(mark) + problem), problem_(std::move(problem)), mark_(mark) {}

std::optional<Value> load_yaml(std::string_view text, const YamlLimits& limits) {
    if (text.size() > limits.max_text_size) {
        throw YamlError("the text has " + std::to_string(text.size()) + " bytes, more than the " +
                        std::to_string(limits.max_text_size) + " allowed");
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool ascii = check_text(text, limits);

    Positions positions(text, ascii);
    TreeBuilder builder(positions, limits);
    ViewBuffer buffer(text);
    std::istream in(&buffer);
    try {
        YAML::Parser parser(in);
        if (!parser.HandleNextDocument(builder)) return std::nullopt;
        parser.HandleNextDocument(builder);  // only to refuse a second document
    } catch (const YAML::DeepRecursion& e) {
        throw YamlError("the document is nested too deeply", parser_mark(positions, e.mark));
    } catch (const YAML::Exception& e) {
        throw YamlError(e.msg, parser_mark(positions, e.mark));
    }
    std::optional<Value> root = builder.take_root();
    if (root && root->is_null()) return std::nullopt;
    return root;
}

}  // namespace Core::Yaml
