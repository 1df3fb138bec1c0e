/*
 * Turns JSON text into a flat array of nodes linked by index, plus one buffer holding the decoded
 * keys and texts. The parser's events drive `JsonDocumentBuilder`, which appends a node for each
 * value and keeps a stack of open containers to link siblings; an event that returns false stops
 * the parsing, and the constructor throws the stored message. Reading starts at node 0 and follows
 * `first_child` and `next`. Nodes point back to their document, so it must stay in place while
 * they are used.
 */
#include "Core/structuring/json_document.hpp"

#include <algorithm>
#include <limits>

#include "Core/detail/json_reading.hpp"
#include "Core/json.hpp"

namespace Core::structuring {

/// Builds the nodes from the parser's events.
class JsonDocumentBuilder final : public nlohmann::json_sax<json::detail::JsonType> {
  public:
    explicit JsonDocumentBuilder(JsonDocument& doc) : doc_(doc) {}

    bool null() override { return add(JsonDocument::Kind::Null); }
    bool boolean(bool b) override {
        doc_.nodes_[add_node(JsonDocument::Kind::Bool)].flag = b;
        return true;
    }
    bool number_integer(number_integer_t i) override {
        doc_.nodes_[add_node(JsonDocument::Kind::Int)].number = i;
        return true;
    }
    bool number_unsigned(number_unsigned_t u) override {
        // 9223372036854775807 still fits and becomes an Int; 9223372036854775808 is kept as a
        // Decimal.
        if (u <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            return number_integer(static_cast<number_integer_t>(u));
        }
        return text_node(JsonDocument::Kind::Decimal,
                         json::detail::decimal_text(std::to_string(u)));
    }
    // Integers beyond 64 bits come here too; like `loads`, they become exact
    // decimals.
    bool number_float(number_float_t, const string_t& text) override {
        return text_node(JsonDocument::Kind::Decimal, json::detail::decimal_text(text));
    }
    bool string(string_t& s) override { return text_node(JsonDocument::Kind::Text, s); }
    bool binary(binary_t&) override { return false; }  // not produced for JSON text

    bool start_object(std::size_t) override { return open(JsonDocument::Kind::Object); }
    bool key(string_t& k) override {
        // Remembered until the next `add_node` copies it into the member's node. Keys of a nested
        // object may overwrite it, as the node of that object has taken its own key by then.
        key_offset_ = static_cast<std::uint32_t>(doc_.texts_.size());
        key_length_ = static_cast<std::uint32_t>(k.size());
        doc_.texts_ += k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(JsonDocument::Kind::Array); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error_ = json::detail::parse_error_text(e);
        return false;
    }

    const std::string& error() const { return error_; }

  private:
    /// An open container and its last child so far.
    struct Frame {
        // An index, not a pointer, because `nodes_` may move its storage as it grows.
        std::uint32_t index;
        std::uint32_t last_child = JsonDocument::NONE;
    };

    std::uint32_t add_node(JsonDocument::Kind kind) {
        // The position the node will have once it is pushed below; the links to it are set before
        // that.
        const auto index = static_cast<std::uint32_t>(doc_.nodes_.size());
        JsonDocument::NodeData node;
        node.kind = kind;
        if (!frames_.empty()) {
            Frame& parent = frames_.back();
            if (doc_.nodes_[parent.index].kind == JsonDocument::Kind::Object) {
                node.key_offset = key_offset_;
                node.key_length = key_length_;
            }
            // For [1,2] the array is node 0: node 1 becomes its `first_child`, and node 2 becomes
            // the `next` of node 1.
            if (parent.last_child == JsonDocument::NONE) {
                doc_.nodes_[parent.index].first_child = index;
            } else {
                doc_.nodes_[parent.last_child].next = index;
            }
            parent.last_child = index;
        }
        doc_.nodes_.push_back(node);
        return index;
    }
    bool add(JsonDocument::Kind kind) {
        add_node(kind);
        return true;
    }
    bool text_node(JsonDocument::Kind kind, const std::string& text) {
        const std::uint32_t index = add_node(kind);
        // The offset must be taken before the text is appended: with 10 bytes stored, "abc" gets
        // offset 10 and length 3.
        doc_.nodes_[index].text_offset = static_cast<std::uint32_t>(doc_.texts_.size());
        doc_.nodes_[index].text_length = static_cast<std::uint32_t>(text.size());
        doc_.texts_ += text;
        return true;
    }
    bool open(JsonDocument::Kind kind) {
        // The structuring and the values made from nodes walk them
        // recursively.
        if (frames_.size() >= json::MAX_NESTING_DEPTH) {
            error_ = json::detail::too_deep_text();
            return false;
        }
        // `add_node` runs before the push, so the new container is linked to its parent and not to
        // itself.
        frames_.push_back({add_node(kind)});
        return true;
    }
    bool close() {
        frames_.pop_back();
        return true;
    }

    JsonDocument& doc_;
    std::vector<Frame> frames_;
    std::uint32_t key_offset_ = 0, key_length_ = 0;
    std::string error_;
};

JsonDocument::JsonDocument(std::string_view text) {
    // Room for what a document of this size usually holds, so that the
    // storage is not copied again and again as it grows: its texts are
    // mostly shorter than the source text, and a node takes a few
    // characters of it at least. A huge text (blanks, say) is given no more
    // room ahead than RESERVE_LIMIT allows.
    constexpr std::size_t RESERVE_LIMIT = std::size_t{16} << 20;
    const std::size_t room = std::min(text.size(), RESERVE_LIMIT);
    texts_.reserve(room);
    // A text of 64 KiB reserves 2048 nodes; this is only a first guess, and the vector grows
    // beyond it when needed.
    nodes_.reserve(room / 32);
    JsonDocumentBuilder builder(*this);
    if (!json::detail::JsonType::sax_parse(text, &builder))
        throw json::JSONDecodeError(builder.error());
    json::detail::check_nothing_after_value(text);
    // Offsets and indexes are cut to 32 bits during parsing, so a document in which they could
    // have wrapped is refused here. `NONE` itself must not become a node's index.
    if (texts_.size() > NONE || nodes_.size() >= NONE)
        throw json::JSONDecodeError("document too large");
}

JsonDocument::Kind JsonDocument::Node::kind() const noexcept { return doc_->nodes_[index_].kind; }

std::uint32_t JsonDocument::Node::first_child() const noexcept {
    return doc_->nodes_[index_].first_child;
}

std::optional<JsonDocument::Node> JsonDocument::Node::find(std::string_view key) const {
    std::optional<Node> found;
    // Visits all members without stopping at a match, since a later one with the same name
    // replaces it.
    for_each_member([&](std::string_view k, const Node& value) {
        if (k == key) found = value;
    });
    return found;
}

// Builds containers by calling itself for each child; the depth limit in `open` bounds the
// recursion.
Value JsonDocument::Node::value() const {
    const NodeData& node = doc_->nodes_[index_];
    switch (node.kind) {
        case Kind::Null:
            return Value();
        case Kind::Bool:
            return Value(node.flag);
        case Kind::Int:
            return Value(node.number);
        case Kind::Decimal:
            return Value(Decimal{std::string(doc_->text(node.text_offset, node.text_length))});
        case Kind::Text:
            return Value(doc_->text(node.text_offset, node.text_length));
        case Kind::Object: {
            Mapping m;
            for_each_member(
                [&](std::string_view key, const Node& v) { m.set(Value(key), v.value()); });
            return m;
        }
        case Kind::Array: {
            Sequence s;
            // Elements have no keys, so the sibling chain is followed directly; an empty array has
            // `NONE` as its first child.
            for (std::uint32_t i = node.first_child; i != NONE; i = doc_->nodes_[i].next) {
                s.push_back(Node(doc_, i).value());
            }
            return s;
        }
    }
    return Value();
}

}  // namespace Core::structuring
