#pragma once
/// The walks behind the configuration operations: setting, removing and
/// checking the sources of values, reading value positions from a parsed
/// YAML document, slicing, merging, substituting "$NAME" placeholders and
/// turning sources into end-of-line comments. Each is a `DictProcessor` for
/// `process_dict`, made for one walk. Debug messages go to the logger
/// "Core.App.config_processors".
///
///     CfgSrcDict given = {{{"a"}, std::make_shared<TextConfigSource>("by default")}};
///     SetConfigSource set(given);
///     Value cfg = process_dict(set, Mapping{{"a", 1}});  // a ConfigDict with a's source
///     CheckSource check(cfg);
///     process_dict(check, cfg);                         // fails unless the table is full

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Core/App/types.hpp"
#include "Core/Yaml/commented.hpp"
#include "Core/error.hpp"
#include "Core/process_dict.hpp"

namespace Core::App {

/// The kind of a node of nested data.
enum class NodeType { Mapping = 1, Sequence = 2, Scalar = 3 };

/// A mapping is `Mapping`, a sequence `Sequence`, anything else (texts and
/// the absent value included) `Scalar`.
NodeType node_type(const Value& value) noexcept;
/// The same for a value that may be missing (null: unspecified, no kind).
std::optional<NodeType> node_type(const Value* value) noexcept;

/// The path as text: "handlers.console.filters[0]", "[2].name"; a text item
/// as it is when it comes first and after a "." otherwise (so an empty first
/// key shows: "", "a" gives ".a"), any other item as its text form in
/// brackets.
std::string format_path(const CfgPath& path);

/// A source table that does not match the configuration; `entries` are the
/// paths concerned.
class BadConfigSourceError : public ValueError {
  public:
    BadConfigSourceError(std::string message, std::vector<CfgPath> entries);
    const std::vector<CfgPath>& entries() const noexcept { return entries_; }

  private:
    std::vector<CfgPath> entries_;
};

/// Scalars without a table entry: "Missing source info entry ('a.b') in
/// configuration source dictionary", "3 missing source info entries ('a.b'
/// and 2 more) in configuration source dictionary".
class MissingConfigSourceError : public BadConfigSourceError {
  public:
    explicit MissingConfigSourceError(std::vector<CfgPath> entries);
};

/// Table entries for no scalar: "Found redundant source info entry ('a.b')
/// in configuration source dictionary", "Found 3 redundant source info
/// entries ('a.b' and 2 more) in configuration source dictionary".
class RedundantConfigSourceError : public BadConfigSourceError {
  public:
    explicit RedundantConfigSourceError(std::vector<CfgPath> entries);
};

/// Where a value is being substituted: write-only; its text form is empty
/// until a path is set, then "In " and the path text.
class PathCtx {
  public:
    void set_path(CfgPath path);
    /// Fails with TypeError "path is write-only".
    [[noreturn]] const CfgPath& path() const;
    std::string str() const;

  private:
    std::optional<CfgPath> path_;
};

/// The name lookup of placeholder substitution. A name is looked up in the
/// table (exactly, case included; an absent value counts as no entry), else
/// the fallback is taken when there is one; a name with neither fails with
/// KeyError naming it. Each lookup is logged when debug messages are on,
/// prefixed with the context's text.
class Substitutor {
  public:
    /// `fallback`: empty for none; may hold the absent value.
    explicit Substitutor(Mapping substitutions, std::function<std::string()> context = {},
                         std::optional<Value> fallback = std::nullopt);

    /// The value of the placeholder `name`.
    Value lookup(std::string_view name);

    /// Set by every successful lookup.
    bool substituted = false;

  private:
    std::string context_text() const;

    Mapping substitutions_;
    std::function<std::string()> context_;
    std::optional<Value> fallback_;
};

/// Replaces placeholders in the text values that the predicate (called with
/// the path and the value) selects: "$$" is one "$", "$name" and "${name}"
/// are replaced by the text form of the name's value (a name is an ASCII
/// letter or "_" followed by letters, digits and "_"). Any other "$" fails
/// with ValueError "Invalid placeholder in string: line L, col C" (counted
/// from 1, columns in characters). Without a predicate nothing is replaced.
class TextValueProcessor : public DictProcessor {
  public:
    using Predicate = std::function<bool(const CfgPath&, const Value&)>;
    TextValueProcessor(Mapping substitutions, Predicate predicate);

    Value process_scalar(const DictPath& path, const Value& value) override;

  private:
    Predicate predicate_;
    std::shared_ptr<PathCtx> context_;
    Substitutor substitutor_;
};

/// Builds a `ConfigDict` with the root entries of the mapping walked and a
/// new table holding the entry of every scalar path, copied from `source`
/// (a missing entry fails with KeyError). Containers below the root are
/// kept as they are.
class SetConfigSource : public DictProcessor {
  public:
    explicit SetConfigSource(const CfgSrcLookup& source);

    Value process_scalar(const DictPath& path, const Value& value) override;
    Value process_dict(const DictPath& path, const Value& mapping,
                       std::vector<std::pair<Value, Value>> items) override;
    /// The table built so far.
    const std::shared_ptr<CfgSrcDict>& result() const noexcept { return result_; }

  private:
    const CfgSrcLookup& source_;
    std::shared_ptr<CfgSrcDict> result_ = std::make_shared<CfgSrcDict>();
};

/// Deletes from a table the entries of every scalar under a base path.
class RemoveConfigSource : public DictProcessor {
  public:
    RemoveConfigSource(CfgSrcDict& table, CfgPath base);

    void push_path(const Value& key_or_index) override;
    void pop_path() override;
    Value process_scalar(const DictPath& path, const Value& value) override;
    Value process_dict(const DictPath& path, const Value& mapping,
                       std::vector<std::pair<Value, Value>> items) override;
    Value process_seq(const DictPath& path, const Value& sequence,
                      std::vector<Value> values) override;

  private:
    CfgSrcDict& table_;
    std::vector<CfgPath> paths_;
};

/// Removes from `table` the entries of every scalar of `node`, the value at
/// `base`; a scalar or missing node (null) loses the entry of `base` itself.
void remove_config_source(CfgSrcDict& table, const CfgPath& base, const Value* node);

/// Positions of the values of a parsed YAML document, by path.
using SourceLocations = std::unordered_map<CfgPath, Yaml::Mark, CfgPathHash>;

/// Records the zero-based position of every entry's value and every item of
/// a document built by the YAML reader; a container without positions fails
/// with AssertionError.
class GetSourceLocations : public DictProcessor {
  public:
    explicit GetSourceLocations(SourceLocations& locations) : locations_(locations) {}

    Value process_dict(const DictPath& path, const Value& mapping,
                       std::vector<std::pair<Value, Value>> items) override;
    Value process_seq(const DictPath& path, const Value& sequence,
                      std::vector<Value> values) override;

  private:
    SourceLocations& locations_;
};

/// Fails unless the table of a `ConfigDict` has exactly one entry per scalar
/// path: MissingConfigSourceError first (paths in walk order), else
/// RedundantConfigSourceError (paths in table order).
class CheckSource : public DictProcessor {
  public:
    explicit CheckSource(const Value& cfg);

    Value process_scalar(const DictPath& path, const Value& value) override;
    Value process_dict(const DictPath& path, const Value& mapping,
                       std::vector<std::pair<Value, Value>> items) override;
    Value process_seq(const DictPath& path, const Value& sequence,
                      std::vector<Value> values) override;

  private:
    std::shared_ptr<CfgSrcDict> source_;
    std::unordered_set<CfgPath, CfgPathHash> scalar_paths_;
    std::vector<CfgPath> missing_;
};

/// Whether one path is a prefix of the other (equal paths included).
bool is_path_within(const CfgPath& a, const CfgPath& b);

/// Keeps only the branch of a `ConfigDict` that leads to `path` and all
/// below it, with the matching part of the table.
class ConfigSlice : public DictProcessor {
  public:
    ConfigSlice(const Value& cfg, CfgPath path);

    Value process_scalar(const DictPath& path, const Value& value) override;
    Value process_dict(const DictPath& path, const Value& mapping,
                       std::vector<std::pair<Value, Value>> items) override;
    DictItem process_item(const DictPath& path, Value key_or_index, Value value) override;

  private:
    std::shared_ptr<CfgSrcDict> source_;
    CfgPath path_;
};

/// Merges the walked right `ConfigDict` into `lhs`, in place: mappings are
/// merged key by key, everything else (sequences included) is replaced, and
/// the sources follow the values. With `keep_source`, a scalar equal to the
/// left one keeps the left source. The right table must be full.
class UpdateConfig : public DictProcessor {
  public:
    UpdateConfig(Value& lhs, const Value& rhs, bool keep_source = false);

    void push_path(const Value& key_or_index) override;
    void pop_path() override;
    Value process_scalar(const DictPath& path, const Value& value) override;
    Value process_dict(const DictPath& path, const Value& mapping,
                       std::vector<std::pair<Value, Value>> items) override;
    Value process_seq(const DictPath& path, const Value& sequence,
                      std::vector<Value> values) override;

  private:
    void put(const Value& key_or_index, Value value);
    Value* entered(const Value& key_or_index);

    std::vector<Value*> lhs_stack_;
    std::vector<const Value*> rhs_stack_;
    std::shared_ptr<CfgSrcDict> lhs_source_;
    std::shared_ptr<CfgSrcDict> rhs_source_;
    std::vector<CfgPath> paths_;
    bool container_on_top_ = false;
    bool keep_source_;
};

/// Rebuilds the data as comment-carrying YAML containers, each scalar entry
/// and item with the text form of its source (if it has one), without
/// terminal sequences, as an end-of-line comment.
class AddSourceComments : public DictProcessor {
  public:
    /// `source`: null for an empty table.
    explicit AddSourceComments(std::shared_ptr<const CfgSrcDict> source);

    Value process_dict(const DictPath& path, const Value& mapping,
                       std::vector<std::pair<Value, Value>> items) override;
    Value process_seq(const DictPath& path, const Value& sequence,
                      std::vector<Value> values) override;

  private:
    /// The comment text for the scalar at `path`, if it has a source.
    std::optional<std::string> comment_for(const CfgPath& path) const;

    std::shared_ptr<const CfgSrcDict> source_;
};

}  // namespace Core::App
