/*
 * Turns the text of one YAML document into a tree of values, noting where each key, value and item
 * stood. load_yaml checks the size, drops a byte-order mark and scans the characters, then pulls
 * events from the parser one at a time into a TreeBuilder. The builder keeps a stack of open
 * containers: a finished scalar, alias copy or closed container goes through deliver into the
 * container on top, or becomes the root when the stack is empty. Anchors and the node count last
 * for the whole run, and take_root is called after the last event.
 */
#include "Core/Yaml/yaml_reader.hpp"

#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/TextTools/detail/unicode.hpp"
#include "Core/Yaml/core_schema.hpp"
#include "Core/Yaml/detail/events.hpp"

namespace Core::Yaml {

namespace {

using detail::Event;
using detail::EventType;

std::string place_text(const std::optional<Mark>& mark) {
    if (!mark) return {};
    return "line " + std::to_string(mark->line + 1) + ", column " +
           std::to_string(mark->column + 1) + ": ";
}

// Pads to at least four hex digits, so 7 gives U+0007.
std::string code_point_text(int32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

/// Checks, in one cheap pass before reading, that the text is UTF-8 without
/// control characters other than tab, line feed and carriage return.
void check_characters(std::string_view text) {
    Mark here;
    for (size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        int32_t cp = byte;
        size_t length = 1;
        if (byte >= 0x80) {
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
        // A lone carriage return ends a line as well.
        if (cp == '\n' || (cp == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            ++here.line;
            here.column = 0;
        } else if (cp != '\r') {
            // Columns count code points, not bytes. U+0085 passes the control test and takes a
            // column here without ending the line, while the carriage return of a CR LF pair moves
            // neither counter and leaves the line feed to do it.
            ++here.column;
        }
        i += length;
    }
}

constexpr std::string_view CORE_TAG_PREFIX = "tag:yaml.org,2002:";

// Shortens a standard tag for messages: "tag:yaml.org,2002:int" becomes "!!int", and other tags
// stay whole.
std::string tag_text(const std::string& tag) {
    if (tag.starts_with(CORE_TAG_PREFIX)) return "!!" + tag.substr(CORE_TAG_PREFIX.size());
    return tag;
}

/// The value of a scalar with its tag: "?" for a plain scalar, "!" for a
/// quoted or block scalar, else an explicit tag.
Value scalar_value(const std::string& tag, const std::string& text) {
    if (tag == "?") return resolve_plain_scalar(text);
    if (tag == "!") return Value(text);
    // A tag without the standard prefix gives an empty name, which matches no case below and ends
    // at the last throw.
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
        // An integer that resolved to a decimal instead of an int is resolved again with ".0"
        // appended, so that it is read as a float.
        if (v.is_decimal()) return resolve_plain_scalar(text + ".0");
        return v;
    }
    // Reached only when the text does not fit the named type, as with !!int on "abc".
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
class TreeBuilder {
  public:
    explicit TreeBuilder(const YamlLimits& limits) : limits_(limits) {}

    std::optional<Value> take_root() { return std::move(root_); }

    void add(Event& event) {
        switch (event.type) {
            case EventType::Scalar:
                return scalar(event);
            case EventType::Alias:
                return alias(event);
            case EventType::SequenceStart:
                return open(event, false);
            case EventType::MappingStart:
                return open(event, true);
            case EventType::SequenceEnd:
            case EventType::MappingEnd:
                return close();
            default:
                return;
        }
    }

  private:
    struct Frame {
        Value container;
        bool is_map;
        Mark mark;
        std::string anchor;
        size_t nodes;  // of the container and everything in it so far
        // Empty while the mapping waits for a key, set while it waits for that key's value;
        // deliver switches between the two.
        std::optional<Value> key;
        Mark key_mark;
    };
    struct Anchored {
        Value value;
        size_t nodes;
        bool open;  // a collection still being read
    };

    void scalar(Event& event) {
        count(1, event.mark);
        Value value;
        try {
            value = scalar_value(event.tag, event.value);
        } catch (const ValueError& e) {
            // The helpers throw a plain ValueError because they do not know the position; it is
            // added here.
            throw YamlError(e.message(), event.mark);
        }
        deliver(std::move(value), event.mark, event.anchor, 1);
    }

    void alias(const Event& event) {
        auto it = anchors_.find(event.anchor);
        if (it == anchors_.end()) {
            throw YamlError("the referenced anchor is not defined", event.mark);
        }
        if (it->second.open) {
            throw YamlError("an alias may not refer to a node that contains it", event.mark);
        }
        // The copy is charged in full before it is made. For [&a [x, y], *a] the count is 4 for
        // the nodes as written, 3 for the kept anchor copy and 3 for the alias, 10 in all.
        count(it->second.nodes, event.mark);
        deliver(Value(it->second.value), event.mark, {}, it->second.nodes);
    }

    void count(size_t nodes, const Mark& at) {
        // The first test keeps the subtraction from wrapping below zero, and the sum is formed
        // only once it is known to fit. With a limit of 10 and 8 counted, 3 more fail because 8 >
        // 7, while 2 more are accepted.
        if (nodes > limits_.max_nodes || nodes_ > limits_.max_nodes - nodes) {
            throw YamlError("the document has more than " + std::to_string(limits_.max_nodes) +
                                " nodes (aliases counted as copies)",
                            at);
        }
        nodes_ += nodes;
    }

    void open(Event& event, bool is_map) {
        // The stack does not yet hold the new container, so a limit of 256 refuses the 257th
        // level.
        if (stack_.size() >= limits_.max_depth) {
            throw YamlError(detail::nested_too_deep(limits_.max_depth), event.mark);
        }
        try {
            check_container_tag(event.tag, is_map ? "map" : "seq");
        } catch (const ValueError& e) {
            throw YamlError(e.message(), event.mark);
        }
        count(1, event.mark);
        // Registered before its children are read, so that an alias inside the container finds the
        // open entry and is refused. This must come before the anchor is moved into the frame;
        // deliver later replaces the entry with the finished value.
        if (!event.anchor.empty()) anchors_.insert_or_assign(event.anchor, Anchored{{}, 0, true});
        stack_.push_back(Frame{is_map ? commented_map() : commented_seq(),
                               is_map,
                               event.mark,
                               std::move(event.anchor),
                               1,
                               {},
                               {}});
    }

    void close() {
        // The frame leaves the stack before delivery, so that deliver sees the parent on top and
        // not the container itself.
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        deliver(std::move(frame.container), frame.mark, frame.anchor, frame.nodes);
    }

    /// Hands a finished node to the open container, or makes it the root.
    void deliver(Value value, const Mark& at, const std::string& anchor, size_t nodes) {
        if (!anchor.empty()) {
            // The kept copy counts as well, so aliases cannot outgrow the limit.
            count(nodes, at);
            anchors_.insert_or_assign(anchor, Anchored{value, nodes, false});
        }
        if (stack_.empty()) {
            root_ = std::move(value);
            return;
        }
        Frame& top = stack_.back();
        // Adds the whole subtree, so a container's total is ready when it closes and an alias to
        // it can be charged at once.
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
            // Each stored entry is given marks below, so finding marks means the key is already
            // present. The check runs when the second key arrives, before its value is read.
            if (const EntryMarks* first = entry_marks(map, value)) {
                throw YamlError("duplicate key " + repr(value) + " (first at line " +
                                    std::to_string(first->key.line + 1) + ", column " +
                                    std::to_string(first->key.column + 1) + ")",
                                at);
            }
            top.key = std::move(value);
            top.key_mark = at;
            return;
        }
        Value key = std::move(*top.key);
        top.key.reset();
        map.set(key, std::move(value));
        set_entry_marks(map, key, EntryMarks{top.key_mark, at});
    }

    const YamlLimits& limits_;
    std::vector<Frame> stack_;
    std::unordered_map<std::string, Anchored> anchors_;
    std::optional<Value> root_;
    size_t nodes_ = 0;
};

}  // namespace

// The base is initialised before the members, so the message is built from the problem text before
// that text is moved away.
YamlError::YamlError(std::string problem, std::optional<Mark> mark)
    : ValueError(place_text(mark) + problem), problem_(std::move(problem)), mark_(mark) {}

std::optional<Value> load_yaml(std::string_view text, const YamlLimits& limits) {
    if (text.size() > limits.max_text_size) {
        throw YamlError("the text has " + std::to_string(text.size()) + " bytes, more than the " +
                        std::to_string(limits.max_text_size) + " allowed");
    }
    // Removed before the scan and the parser, so the first real character stands at column 0; the
    // mark's three bytes still count towards the size limit above.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    check_characters(text);

    detail::EventParser parser(text, limits.max_depth);
    TreeBuilder builder(limits);
    int documents = 0;
    for (;;) {
        Event event = parser.next();
        if (event.type == EventType::StreamEnd) break;
        // Thrown before the builder sees the event, so a second root can never replace the first.
        if (event.type == EventType::DocumentStart && ++documents > 1) {
            throw YamlError("a second document is not allowed; the text must hold one document",
                            event.mark);
        }
        builder.add(event);
    }
    std::optional<Value> root = builder.take_root();
    if (root && root->is_null()) return std::nullopt;
    return root;
}

}  // namespace Core::Yaml
