#pragma once
/// `JsonDocument`: a parsed JSON text held compactly (one array of nodes and
/// one buffer of decoded texts), from which a `Converter` structures records
/// without building a tree of values first. Large documents (a manifest of
/// thousands of files) then cost a few dozen bytes per value.
///
///     JsonDocument doc(text);                        // JSONDecodeError when malformed
///     auto m = converter.structure<Manifest>(doc.root());

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/value.hpp"

namespace Core::structuring {

class JsonDocument {
  public:
    enum class Kind : std::uint8_t { Null, Bool, Int, Decimal, Text, Object, Array };

    /// Parses `text`. Numbers with a fraction or an exponent and integers
    /// beyond 64 bits are kept as their exact text (decimals). Fails with
    /// json::JSONDecodeError for malformed text.
    explicit JsonDocument(std::string_view text);

    /// A value of the document; valid while the document lives.
    class Node {
      public:
        Kind kind() const noexcept;
        bool is_null() const noexcept { return kind() == Kind::Null; }
        bool is_object() const noexcept { return kind() == Kind::Object; }

        /// The value as a `Value` (objects and arrays with all they hold).
        Value value() const;

        /// The members of an object in document order: f(key, node).
        template <class F>
        void for_each_member(F&& f) const {
            for (std::uint32_t i = first_child(); i != NONE; i = doc_->nodes_[i].next) {
                f(doc_->text(doc_->nodes_[i].key_offset, doc_->nodes_[i].key_length),
                  Node(doc_, i));
            }
        }
        /// The number of members of an object.
        std::size_t member_count() const noexcept {
            std::size_t count = 0;
            for (std::uint32_t i = first_child(); i != NONE; i = doc_->nodes_[i].next) ++count;
            return count;
        }
        /// The member of an object named `key` (the last one when the name
        /// repeats), or absent.
        std::optional<Node> find(std::string_view key) const;

      private:
        friend class JsonDocument;
        Node(const JsonDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
        std::uint32_t first_child() const noexcept;

        const JsonDocument* doc_;
        std::uint32_t index_;
    };

    Node root() const { return Node(this, 0); }

  private:
    friend class Node;
    friend class JsonDocumentBuilder;
    static constexpr std::uint32_t NONE = 0xffffffff;

    struct NodeData {
        Kind kind = Kind::Null;
        bool flag = false;                 ///< a bool's value
        std::uint32_t next = NONE;         ///< the next sibling
        std::uint32_t first_child = NONE;  ///< containers
        std::uint32_t key_offset = 0, key_length = 0;
        std::uint32_t text_offset = 0, text_length = 0;  ///< texts and decimals
        std::int64_t number = 0;
    };

    std::string_view text(std::uint32_t offset, std::uint32_t length) const {
        return std::string_view(texts_).substr(offset, length);
    }

    std::vector<NodeData> nodes_;
    std::string texts_;
};

// Access of the converter to documents, as to values (found by
// argument-dependent lookup).
inline bool data_is_null(const JsonDocument::Node& d) { return d.is_null(); }
inline bool data_is_mapping(const JsonDocument::Node& d) { return d.is_object(); }
inline Value data_value(const JsonDocument::Node& d) { return d.value(); }
inline std::optional<JsonDocument::Node> data_find(const JsonDocument::Node& d,
                                                   std::string_view key) {
    return d.find(key);
}
inline std::size_t data_entry_count(const JsonDocument::Node& d) { return d.member_count(); }
template <class F>
void data_for_each_entry(const JsonDocument::Node& d, F&& f) {
    d.for_each_member(
        [&](std::string_view key, const JsonDocument::Node& value) { f(Value(key), value); });
}

}  // namespace Core::structuring
