/*
 * Keeps, for a configuration, a table that tells where its entries came from. A ConfigDict is a
 * plain Mapping whose kind is a ConfigDictKind holding a shared CfgSrcDict; the kind is what
 * is_config_dict and config_source look for, and kind_with makes sure that a table is present.
 * CfgSrcDict holds its entries in insertion order, with an index of iterators into them for lookup
 * by path, and the two must change together. The source classes give the origin as text, for files
 * as a terminal link built from escaped parts.
 */
#include "Core/App/types.hpp"

#include <cstdio>
#include <string_view>

#include "Core/TextTools/rich_format.hpp"
#include "Core/error.hpp"

namespace Core::App {
namespace {

// The table lives in the kind so that a walk that rebuilds a configuration
// (asking its kind for an empty one) starts with a new empty table, while
// copies of one configuration share theirs.
class ConfigDictKind final : public ContainerKind {
  public:
    explicit ConfigDictKind(std::shared_ptr<CfgSrcDict> source) : source_(std::move(source)) {}
    std::string name() const override { return "ConfigDict"; }
    std::shared_ptr<const ContainerKind> make_empty() const override {
        return std::make_shared<ConfigDictKind>(std::make_shared<CfgSrcDict>());
    }
    const std::shared_ptr<CfgSrcDict>& source() const noexcept { return source_; }

  private:
    std::shared_ptr<CfgSrcDict> source_;
};

// Null for anything that is not a ConfigDict, including a mapping of another kind or of none. The
// pointer does not own the kind, so it is good only while the mapping keeps it.
const ConfigDictKind* config_kind(const Value& value) noexcept {
    if (!value.is_mapping()) return nullptr;
    return dynamic_cast<const ConfigDictKind*>(value.as_mapping().kind().get());
}

std::shared_ptr<const ContainerKind> kind_with(std::shared_ptr<CfgSrcDict> source) {
    if (!source) source = std::make_shared<CfgSrcDict>();
    return std::make_shared<ConfigDictKind>(std::move(source));
}

bool starts_markup_tag(char c) {
    return (c >= 'a' && c <= 'z') || c == '#' || c == '/' || c == '@';
}

// Makes `text` show literally when it stands in markup right before a tag
// ("[/link]"): a "[" that would open a tag gets a backslash, and backslashes
// that would escape a tag (one inside the text, or the tag that follows it)
// are doubled so that they show as they are.
std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    size_t i = 0;
    while (i < text.size()) {
        // Backslashes are handled as a run, because what follows decides about them: before a tag
        // or at the end of the text they are doubled, elsewhere copied. The text `\[b]` becomes
        // `\\\[b]`, two for the one shown and one to escape the bracket.
        size_t run_end = i;
        while (run_end < text.size() && text[run_end] == '\\') ++run_end;
        const size_t backslashes = run_end - i;
        bool before_tag = run_end == text.size();
        bool opens_tag = false;
        if (run_end < text.size() && text[run_end] == '[' && run_end + 1 < text.size() &&
            starts_markup_tag(text[run_end + 1])) {
            // Another "[" before the "]" means that this bracket opens no tag, so in "[a[b]" only
            // the second one is escaped.
            const size_t close = text.find_first_of("[]", run_end + 1);
            opens_tag = close != std::string_view::npos && text[close] == ']';
            before_tag = opens_tag;
        }
        out.append(before_tag ? 2 * backslashes : backslashes, '\\');
        if (opens_tag) out += '\\';
        if (run_end < text.size()) out += text[run_end];
        i = run_end + 1;
    }
    return out;
}

// The link target as it stands inside a "[link=...]" tag: brackets would end
// the tag and control characters would reach the terminal, so they are
// percent-encoded, and so is "%" itself so that the target decodes back to
// the text.
std::string link_target(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that bytes of UTF-8 sequences do not compare below 0x20 where char is
        // signed; they are copied as they are. "a[1]" becomes "a%5B1%5D".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '[' || c == ']' || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", byte);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

size_t CfgPathHash::operator()(const CfgPath& path) const noexcept {
    // Each step mixes in the shifted seed, so the order of the items counts. Equal paths must hash
    // alike, which rests on hash_value giving equal values the same hash.
    size_t seed = path.size();
    for (const Value& item : path) {
        seed ^= hash_value(item) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}

std::string to_string(const ConfigSource& source) { return source.str(); }
std::string repr(const ConfigSource& source) { return source.repr(); }

std::string TextConfigSource::repr() const { return "TextConfigSource(" + Core::repr(text_) + ")"; }

FileConfigSource FileConfigSource::with_location(std::optional<std::string> location) const {
    return FileConfigSource(path_, std::move(location));
}

std::string FileConfigSource::str() const {
    const std::string where = path_ + location_.value_or("");
    return TextTools::rich_format("from [underline blue][link=editfile://" + link_target(where) +
                                  "]" + escape_markup(where) + "[/link][/]");
}

std::string FileConfigSource::repr() const {
    std::string text = "FileConfigSource(path=" + Core::repr(path_);
    if (location_) text += ", location=" + Core::repr(*location_);
    return text + ")";
}

CfgSrcDict::CfgSrcDict(std::initializer_list<Entry> entries) {
    for (const auto& [path, source] : entries) set(path, source);
}

CfgSrcDict::CfgSrcDict(const CfgSrcDict& other) {
    // Inserted again one by one, since copied index iterators would still point into the entries
    // of `other`.
    for (const auto& [path, source] : other) set(path, source);
}

CfgSrcDict& CfgSrcDict::operator=(const CfgSrcDict& other) {
    if (this != &other) {
        // The copy is complete before this table is touched, so a failure while copying leaves it
        // unchanged.
        CfgSrcDict copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::optional<ConfigSourcePtr> CfgSrcDict::lookup(const CfgPath& path) const {
    auto it = index_.find(path);
    if (it == index_.end()) return std::nullopt;
    return it->second->second;
}

// A known path gets the new source but keeps its place in the order.
void CfgSrcDict::set(const CfgPath& path, ConfigSourcePtr source) {
    auto it = index_.find(path);
    if (it != index_.end()) {
        it->second->second = std::move(source);
        return;
    }
    entries_.emplace_back(path, std::move(source));
    index_.emplace(path, std::prev(entries_.end()));
}

bool CfgSrcDict::erase(const CfgPath& path) {
    auto it = index_.find(path);
    if (it == index_.end()) return false;
    // The index entry is what holds the iterator, so it goes last.
    entries_.erase(it->second);
    index_.erase(it);
    return true;
}

void CfgSrcDict::clear() {
    index_.clear();
    entries_.clear();
}

Value ConfigDict(std::shared_ptr<CfgSrcDict> source) {
    Mapping mapping;
    mapping.set_kind(kind_with(std::move(source)));
    return Value(std::move(mapping));
}

Value ConfigDict(const Value& entries, std::shared_ptr<CfgSrcDict> source) {
    // Without a table of its own, the new configuration shares that of `entries` if this is a
    // ConfigDict, so later changes to the table show in both.
    if (!source) {
        if (const ConfigDictKind* kind = config_kind(entries)) source = kind->source();
    }
    Mapping mapping;
    if (entries.is_mapping()) {
        for (const auto& [key, value] : entries.as_mapping()) mapping.set(key, value);
    } else if (entries.is_sequence()) {
        for (const Value& pair : entries.as_sequence()) {
            if (!pair.is_sequence() || pair.as_sequence().size() != 2) {
                throw TypeError("configuration entries must be key and value pairs, not " +
                                Core::repr(pair));
            }
            mapping.set(pair.as_sequence()[0], pair.as_sequence()[1]);
        }
    } else if (!entries.is_null()) {
        throw TypeError("a configuration is made from a mapping or pairs, not " +
                        type_name(entries));
    }
    mapping.set_kind(kind_with(std::move(source)));
    return Value(std::move(mapping));
}

Value ConfigDict(std::vector<std::pair<Value, Value>> entries, std::shared_ptr<CfgSrcDict> source) {
    Mapping mapping;
    for (auto& [key, value] : entries) mapping.set(std::move(key), std::move(value));
    mapping.set_kind(kind_with(std::move(source)));
    return Value(std::move(mapping));
}

bool is_config_dict(const Value& value) noexcept { return config_kind(value) != nullptr; }

// Null only when `cfg` is not a ConfigDict, as each way to make the kind supplies a table.
std::shared_ptr<CfgSrcDict> config_source(const Value& cfg) {
    const ConfigDictKind* kind = config_kind(cfg);
    return kind ? kind->source() : nullptr;
}

void set_config_source_table(Value& cfg, std::shared_ptr<CfgSrcDict> source) {
    if (!is_config_dict(cfg)) {
        throw TypeError("a source table belongs to a ConfigDict, not " + type_name(cfg));
    }
    // A null source does not remove the table but puts a new empty one in its place, through
    // kind_with.
    cfg.as_mapping().set_kind(kind_with(std::move(source)));
}

}  // namespace Core::App
