/*
 * Keeps positions and end-of-line comments in the kind object attached to a mapping or sequence,
 * apart from the container's values. The two factories install such a kind. Lookups find it by a
 * dynamic cast and answer null when the cast or the search fails, while the setters share one
 * checked, writable access that throws for any other container. Records are found by key or index
 * alone; nothing here checks that the container holds such an entry.
 */
#include "Core/Yaml/commented.hpp"

#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "Core/error.hpp"

namespace Core::Yaml {
namespace {

// Equal keys must hash alike for the lookups to work, so hash_value has to agree with the == of
// Value.
struct ValueHash {
    size_t operator()(const Value& v) const { return hash_value(v); }
};

// "by default" becomes "# by default", "#x" stays as it is, and the empty text becomes "# ".
std::string stored_comment(std::string_view text) {
    if (!text.empty() && text.front() == '#') return std::string(text);
    return "# " + std::string(text);
}

// What the document said of one entry or item besides its value.
template <class Marks>
struct Annotations {
    // Each part is optional on its own: setting one creates the record, and the other stays
    // absent.
    std::optional<Marks> marks;
    std::optional<std::string> eol_comment;
};

// The kinds hold per-container data, so each container gets its own kind
// object and a rebuilt container starts with a fresh, empty one.
class CommentedMapKind : public ContainerKind {
  public:
    std::string name() const override { return "CommentedMap"; }
    std::shared_ptr<const ContainerKind> make_empty() const override {
        return std::make_shared<CommentedMapKind>();
    }
    std::unordered_map<Value, Annotations<EntryMarks>, ValueHash> entries;
};

class CommentedSeqKind : public ContainerKind {
  public:
    std::string name() const override { return "CommentedSeq"; }
    std::shared_ptr<const ContainerKind> make_empty() const override {
        return std::make_shared<CommentedSeqKind>();
    }
    // Sparse: an index appears here only once something was recorded for it.
    std::map<size_t, Annotations<Mark>> items;
};

// Null for a container without a kind as well as for one of another kind, since dynamic_cast
// passes null through.
const CommentedMapKind* kind_of(const Mapping& m) noexcept {
    return dynamic_cast<const CommentedMapKind*>(m.kind().get());
}
const CommentedSeqKind* kind_of(const Sequence& s) noexcept {
    return dynamic_cast<const CommentedSeqKind*>(s.kind().get());
}

// The kind object belongs to the container alone, so changing it through
// the container is changing the container.
template <class Container>
auto& writable_kind_of(Container& c, const char* what) {
    auto* kind = kind_of(c);
    if (!kind) throw AssertionError(std::string("not a comment-carrying ") + what);
    // Casting const away is legal because make_shared created the kind objects as non-const; only
    // the pointer to them is const.
    return const_cast<std::remove_const_t<std::remove_pointer_t<decltype(kind)>>&>(*kind);
}

}  // namespace

Value commented_map() {
    Mapping m;
    m.set_kind(std::make_shared<CommentedMapKind>());
    return Value(std::move(m));
}

Value commented_seq() {
    Sequence s;
    s.set_kind(std::make_shared<CommentedSeqKind>());
    return Value(std::move(s));
}

bool is_commented(const Mapping& mapping) noexcept { return kind_of(mapping) != nullptr; }
bool is_commented(const Sequence& sequence) noexcept { return kind_of(sequence) != nullptr; }

// The result points into the kind's own table, so it must not be used after that kind is gone.
// Setting the marks again overwrites what it points to.
const EntryMarks* entry_marks(const Mapping& mapping, const Value& key) {
    const auto* kind = kind_of(mapping);
    if (!kind) return nullptr;
    auto it = kind->entries.find(key);
    return it != kind->entries.end() && it->second.marks ? &*it->second.marks : nullptr;
}

const Mark* item_mark(const Sequence& sequence, size_t index) {
    const auto* kind = kind_of(sequence);
    if (!kind) return nullptr;
    auto it = kind->items.find(index);
    return it != kind->items.end() && it->second.marks ? &*it->second.marks : nullptr;
}

// operator[] creates the record when the key has none yet and leaves the comment of an existing
// one alone.
void set_entry_marks(Mapping& mapping, const Value& key, EntryMarks marks) {
    writable_kind_of(mapping, "mapping").entries[key].marks = marks;
}

void set_item_mark(Sequence& sequence, size_t index, Mark mark) {
    writable_kind_of(sequence, "sequence").items[index].marks = mark;
}

// A record may exist with positions only, so finding the key is not enough to have a comment.
const std::string* eol_comment(const Mapping& mapping, const Value& key) {
    const auto* kind = kind_of(mapping);
    if (!kind) return nullptr;
    auto it = kind->entries.find(key);
    return it != kind->entries.end() && it->second.eol_comment ? &*it->second.eol_comment : nullptr;
}

const std::string* eol_comment(const Sequence& sequence, size_t index) {
    const auto* kind = kind_of(sequence);
    if (!kind) return nullptr;
    auto it = kind->items.find(index);
    return it != kind->items.end() && it->second.eol_comment ? &*it->second.eol_comment : nullptr;
}

void set_eol_comment(Mapping& mapping, const Value& key, std::string_view text) {
    set_stored_eol_comment(mapping, key, stored_comment(text));
}

void set_eol_comment(Sequence& sequence, size_t index, std::string_view text) {
    set_stored_eol_comment(sequence, index, stored_comment(text));
}

// An empty string counts as a comment that is present: eol_comment then returns a pointer to it,
// not null.
void set_stored_eol_comment(Mapping& mapping, const Value& key, std::string stored) {
    writable_kind_of(mapping, "mapping").entries[key].eol_comment = std::move(stored);
}

void set_stored_eol_comment(Sequence& sequence, size_t index, std::string stored) {
    writable_kind_of(sequence, "sequence").items[index].eol_comment = std::move(stored);
}

}  // namespace Core::Yaml
