#pragma once
/// `load_yaml`: reads one YAML document into values, keeping the position of
/// every key, value and item.
///
///     auto doc = load_yaml("a: 1\nb:\n  - x\n");
///     const Mapping& m = doc->as_mapping();
///     entry_marks(m, "a")->value;                         // line 0, column 3
///     item_mark(m.at("b").as_sequence(), 0)->column;      // 4
///
/// Every mapping is a `commented_map` and every sequence a `commented_seq`
/// (Core/Yaml/commented). Positions are zero-based lines and columns counted
/// in characters; a mapping or sequence stands where its first key or item
/// (or its opening bracket) stands; a node with an anchor or a tag stands
/// where the first of them stands; an empty node stands just after the "?",
/// ":" or "-" before it, and an empty key without "?" where its ":" stands.
///
/// Plain scalars are resolved by the YAML 1.2 core schema (`core_schema`);
/// quoted and block scalars are texts. The standard tags !!str, !!int,
/// !!float, !!bool, !!null, !!map and !!seq are honoured; any other tag is
/// refused. Aliases are copies of their anchored node. A mapping key that is
/// a mapping or a sequence, and a key that appears twice in one mapping, are
/// refused. "<<" is an ordinary key (no merging).
///
/// Limits (`YamlLimits`) bound the work for any input: the size of the text,
/// the nesting depth, and the number of nodes including the copies that
/// aliases make, so a document that expands to billions of nodes through
/// aliases of aliases is refused early. The text must be UTF-8 (a byte-order
/// mark at its start is skipped) without control characters other than tab,
/// line feed and carriage return.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Core/Yaml/commented.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core::Yaml {

/// A YAML text that cannot be read. The message names the line and column,
/// counted from 1, when there is a place to name: "line 2, column 5: ...".
class YamlError : public ValueError {
  public:
    explicit YamlError(std::string problem, std::optional<Mark> mark = std::nullopt);
    /// The zero-based place of the problem, when known.
    const std::optional<Mark>& mark() const noexcept { return mark_; }
    /// The problem without the place.
    const std::string& problem() const noexcept { return problem_; }

  private:
    std::string problem_;
    std::optional<Mark> mark_;
};

/// Bounds on the work that one document may cause.
struct YamlLimits {
    /// Bytes of text.
    size_t max_text_size = 1 << 20;
    /// Mappings and sequences nested in each other.
    size_t max_depth = 256;
    /// Scalars, mappings and sequences made, each alias counting as the
    /// nodes of its copy.
    size_t max_nodes = 1'000'000;
};

/// The data of the one YAML document in `text`; absent when the text holds
/// no document (empty, only comments) or its document is null. Fails with
/// YamlError for text that is not one valid YAML document or exceeds a
/// limit; a second document in the text is refused.
std::optional<Value> load_yaml(std::string_view text, const YamlLimits& limits = {});

}  // namespace Core::Yaml
