#pragma once
/// Configuration values that remember where they came from.
///
/// A configuration is a `ConfigDict`: a mapping whose kind carries a source
/// table (`CfgSrcDict`) from the path of every scalar to its source, a text
/// such as "by default" (`TextConfigSource`) or a file position
/// (`FileConfigSource`).
///
///     Value cfg = ConfigDict(Mapping{{"level", "INFO"}});
///     config_source(cfg)->set({"level"}, std::make_shared<TextConfigSource>("by default"));
///     to_string(**config_source(cfg)->lookup({"level"}));  // "by default"

#include <cstddef>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Core/process_dict.hpp"
#include "Core/value.hpp"

namespace Core::App {

/// The keys and indexes that lead from a configuration's root to a value.
using CfgPath = DictPath;

/// Hash of a path, consistent with the equality of its items.
struct CfgPathHash {
    size_t operator()(const CfgPath& path) const noexcept;
};

/// Where a configuration value came from. Sources are immutable and shared.
class ConfigSource {
  public:
    virtual ~ConfigSource() = default;
    /// The text form, as shown in source comments.
    virtual std::string str() const = 0;
    /// The representation, as shown in diagnostics.
    virtual std::string repr() const = 0;
};

/// A shared source; null stands for "no known source".
using ConfigSourcePtr = std::shared_ptr<const ConfigSource>;

std::string to_string(const ConfigSource& source);
std::string repr(const ConfigSource& source);

/// A source described by a text ("by default").
class TextConfigSource final : public ConfigSource {
  public:
    explicit TextConfigSource(std::string text) : text_(std::move(text)) {}
    const std::string& text() const noexcept { return text_; }
    /// The text itself.
    std::string str() const override { return text_; }
    /// "TextConfigSource('by default')".
    std::string repr() const override;
    friend bool operator==(const TextConfigSource& a, const TextConfigSource& b) noexcept {
        return a.text_ == b.text_;
    }

  private:
    std::string text_;
};

/// A source in a file, optionally at a location ":line:column" (counted
/// from 1).
class FileConfigSource final : public ConfigSource {
  public:
    explicit FileConfigSource(std::string path, std::optional<std::string> location = std::nullopt)
        : path_(std::move(path)), location_(std::move(location)) {}
    const std::string& path() const noexcept { return path_; }
    const std::optional<std::string>& location() const noexcept { return location_; }
    /// A copy with the same path and `location`.
    FileConfigSource with_location(std::optional<std::string> location) const;
    /// "from " and the path with its location, underlined, blue and linked to
    /// "editfile://" followed by the same text, rendered for a terminal.
    std::string str() const override;
    /// "FileConfigSource(path='a.yaml', location=':1:4')"; the location part
    /// only when there is one.
    std::string repr() const override;
    friend bool operator==(const FileConfigSource& a, const FileConfigSource& b) noexcept {
        return a.path_ == b.path_ && a.location_ == b.location_;
    }

  private:
    std::string path_;
    std::optional<std::string> location_;
};

/// Answers the source table entry of a path.
class CfgSrcLookup {
  public:
    virtual ~CfgSrcLookup() = default;
    /// The entry for `path`: empty when there is none; an entry may hold
    /// null, a value without known source.
    virtual std::optional<ConfigSourcePtr> lookup(const CfgPath& path) const = 0;
};

/// A source table: paths to sources (or null), in insertion order, with
/// fast lookup and removal.
class CfgSrcDict final : public CfgSrcLookup {
  public:
    using Entry = std::pair<CfgPath, ConfigSourcePtr>;
    using const_iterator = std::list<Entry>::const_iterator;

    CfgSrcDict() = default;
    CfgSrcDict(std::initializer_list<Entry> entries);
    CfgSrcDict(const CfgSrcDict& other);
    CfgSrcDict& operator=(const CfgSrcDict& other);
    CfgSrcDict(CfgSrcDict&&) noexcept = default;
    CfgSrcDict& operator=(CfgSrcDict&&) noexcept = default;

    std::optional<ConfigSourcePtr> lookup(const CfgPath& path) const override;
    bool contains(const CfgPath& path) const { return index_.count(path) != 0; }
    /// Sets the entry of `path`; a new path goes to the end, an existing one
    /// keeps its place.
    void set(const CfgPath& path, ConfigSourcePtr source);
    /// Removes the entry of `path`; returns whether there was one.
    bool erase(const CfgPath& path);
    void clear();

    size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    const_iterator begin() const noexcept { return entries_.begin(); }
    const_iterator end() const noexcept { return entries_.end(); }

  private:
    std::list<Entry> entries_;
    std::unordered_map<CfgPath, std::list<Entry>::iterator, CfgPathHash> index_;
};

/// What the operations that set sources accept: one source for every value
/// (null: no known source), or a table to read each value's source from
/// (referenced, not copied).
class CfgSrcArg {
  public:
    CfgSrcArg(std::nullptr_t = nullptr) noexcept {}
    CfgSrcArg(ConfigSourcePtr source) noexcept : source_(std::move(source)) {}
    template <class S>
    requires std::is_base_of_v<ConfigSource, S> CfgSrcArg(std::shared_ptr<S> source)
    noexcept : source_(std::move(source)) {}
    CfgSrcArg(const CfgSrcDict& table) noexcept : table_(&table) {}

    /// The table, or null when one source serves every value.
    const CfgSrcDict* table() const noexcept { return table_; }
    /// The source for every value (when there is no table).
    const ConfigSourcePtr& source() const noexcept { return source_; }

  private:
    ConfigSourcePtr source_;
    const CfgSrcDict* table_ = nullptr;
};

/// A new configuration: empty, with `source` as its table (a new empty
/// table when none is given).
Value ConfigDict(std::shared_ptr<CfgSrcDict> source = nullptr);
/// A new configuration with the entries of the mapping `entries`, in order.
/// Without `source`, a configuration given as `entries` shares its table
/// with the new one; any other mapping gives a new empty table.
Value ConfigDict(const Value& entries, std::shared_ptr<CfgSrcDict> source = nullptr);
/// A new configuration from key and value pairs, in order; without
/// `source`, a new empty table.
Value ConfigDict(std::vector<std::pair<Value, Value>> entries,
                 std::shared_ptr<CfgSrcDict> source = nullptr);

/// Whether `value` is a configuration mapping (confidential ones included).
bool is_config_dict(const Value& value) noexcept;
/// The source table of a configuration; null for any other value.
std::shared_ptr<CfgSrcDict> config_source(const Value& cfg);
/// Gives a configuration another source table (a new empty one when null);
/// fails with TypeError when `cfg` is not a configuration.
void set_config_source_table(Value& cfg, std::shared_ptr<CfgSrcDict> source);

}  // namespace Core::App

template <>
struct std::hash<Core::App::TextConfigSource> {
    size_t operator()(const Core::App::TextConfigSource& source) const noexcept {
        return std::hash<std::string>()(source.text());
    }
};
