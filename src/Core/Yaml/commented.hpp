#pragma once
/// Comment-carrying YAML containers: mappings and sequences of a kind of
/// their own, which remember what a YAML document said about each entry and
/// item besides its value.
///
/// The YAML reader builds them with the zero-based positions of every key,
/// value and item; the YAML writer writes the end-of-line comment that an
/// entry or item carries after its value.
///
///     Value map = Yaml::commented_map();
///     map.as_mapping().set("a", 1);
///     Yaml::set_eol_comment(map.as_mapping(), Value("a"), "# by default");
///     // written as: a: 1 # by default
///
/// Copies of a container share its annotations. The extra data lives in the container's kind
/// (`ContainerKind`), so a walk of nested data (`process_dict`) rebuilds a commented container as a
/// commented container again, with no positions and no comments.

#include <cstdint>
#include <optional>
#include <string>

#include "Core/value.hpp"

namespace Core::Yaml {

/// A zero-based line and column in a YAML text.
struct Mark {
    int64_t line = 0;
    int64_t column = 0;
    friend bool operator==(const Mark&, const Mark&) = default;
};

/// Where a mapping entry stands: its key, then its value.
struct EntryMarks {
    Mark key;
    Mark value;
    friend bool operator==(const EntryMarks&, const EntryMarks&) = default;
};

/// A new, empty comment-carrying mapping ("CommentedMap").
Value commented_map();
/// A new, empty comment-carrying sequence ("CommentedSeq").
Value commented_seq();

/// Whether the container is of a comment-carrying kind.
bool is_commented(const Mapping& mapping) noexcept;
bool is_commented(const Sequence& sequence) noexcept;

/// Positions recorded by the reader: of an entry by its key, of an item by
/// its index; null when the container is not commented or holds none for it.
const EntryMarks* entry_marks(const Mapping& mapping, const Value& key);
const Mark* item_mark(const Sequence& sequence, size_t index);
/// Records positions; the container must be commented (AssertionError).
void set_entry_marks(Mapping& mapping, const Value& key, EntryMarks marks);
void set_item_mark(Sequence& sequence, size_t index, Mark mark);

/// The end-of-line comment of an entry or item as stored: text that begins
/// with "#" and is written after the value; null when there is none.
const std::string* eol_comment(const Mapping& mapping, const Value& key);
const std::string* eol_comment(const Sequence& sequence, size_t index);

/// Attaches an end-of-line comment. `text` is stored with "# " in front
/// unless it already begins with "#". The container must be commented
/// (AssertionError).
void set_eol_comment(Mapping& mapping, const Value& key, std::string_view text);
void set_eol_comment(Sequence& sequence, size_t index, std::string_view text);
/// Replaces the stored text as it is (for callers that fix up what
/// `set_eol_comment` stored).
void set_stored_eol_comment(Mapping& mapping, const Value& key, std::string stored);
void set_stored_eol_comment(Sequence& sequence, size_t index, std::string stored);

}  // namespace Core::Yaml
