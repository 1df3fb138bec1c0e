/*
 * Walks nested configuration data alongside a table that gives the source of each scalar by its
 * path. The walks set, remove, check, slice, merge and print these sources, and one more replaces
 * "$" placeholders in texts. `process_dict` drives them: scalars and inner containers are handled
 * before the mapping that holds them, so work that needs the complete picture sits in the branch
 * for the empty path. Walks that change a table or a left side in place return the absent value,
 * and their effect is what counts. The merge does its work in `push_path`, on stacks of its own,
 * and uses the removal walk to keep the left table in step.
 */
#include "Core/App/config_processors.hpp"

#include <cctype>
#include <utility>

#include "Core/App/confidential_data.hpp"
#include "Core/Logging/logger.hpp"
#include "Core/TextTools/strip_ansi.hpp"

namespace Core::App {
namespace {

// The logger is fetched on the first call and the reference kept, so nothing depends on the order
// in which static objects are set up.
Logging::Logger& log() {
    static Logging::Logger& logger = Logging::get_logger("Core.App.config_processors");
    return logger;
}

// Asked before a message is put together, so that path texts and placeholder names are not built
// when debug messages are off.
bool debug_enabled() { return log().isEnabledFor(Logging::DEBUG); }

// Returns a longer copy and leaves `path` alone, which lets the walks keep a parent path while
// they form the paths of its children.
CfgPath extended(const CfgPath& path, const Value& key_or_index) {
    CfgPath result(path);
    result.push_back(key_or_index);
    return result;
}

// The path as a tuple, for failures that name a path in a table.
std::string path_repr(const CfgPath& path) {
    return Core::repr(Value(Sequence(path, SequenceKind::Tuple)));
}

// Builds the message in two parts. The head is "missing source info entry" for one path and "3
// missing source info entries" for three; the first path and the number of the others follow it.
std::string source_error_message(std::string_view prefix, std::string_view kind,
                                 const std::vector<CfgPath>& entries) {
    const size_t n = entries.size();
    std::string head(prefix);
    if (n == 1) {
        head += std::string(kind) + " source info entry";
    } else {
        head += std::to_string(n) + " " + std::string(kind) + " source info entries";
    }
    // Only the head gets its case adjusted, before any path is added, so keys in the message keep
    // their own spelling. The cast to unsigned char is needed because `toupper` and `tolower` are
    // undefined for negative values.
    for (size_t i = 0; i < head.size(); ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        head[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    // Must return here: without entries there is no front path to show.
    if (n == 0) return head + " in configuration source dictionary";
    std::string message = head + " (" + Core::repr(format_path(entries.front()));
    if (n > 1) message += " and " + std::to_string(n - 1) + " more";
    return message + ") in configuration source dictionary";
}

// ---------------------------------------------------------------------------
// "$" placeholders
// ---------------------------------------------------------------------------

bool is_name_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Digits count only after the first character, so "$a1" is a placeholder and "$1" is not.
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// Line and column (from 1, columns in characters) of the byte at `offset`.
std::string invalid_placeholder_message(std::string_view text, size_t offset) {
    size_t line = 1;
    size_t line_start = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    size_t column = 1;
    for (size_t i = line_start; i < offset; ++i) {
        // UTF-8 continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++column;
    }
    return "Invalid placeholder in string: line " + std::to_string(line) + ", col " +
           std::to_string(column);
}

// Copies plain stretches and replacements into `out` in one pass. For "a$$b${X}c" it appends "a",
// then "$" and goes on at 3, then "b", then the value of X and goes on at 8, then "c". The search
// only moves forward in `text`, so a "$" inside a replacement value is not expanded again.
std::string substitute_placeholders(std::string_view text, Substitutor& substitutor) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (true) {
        const size_t dollar = text.find('$', pos);
        if (dollar == std::string_view::npos) break;
        out.append(text.substr(pos, dollar - pos));
        size_t next = dollar + 1;
        if (next < text.size() && text[next] == '$') {
            out += '$';
            pos = next + 1;
            continue;
        }
        // `name_start` may equal the size of the text, as for a "$" at the very end; each read
        // below therefore checks the bound first.
        const bool braced = next < text.size() && text[next] == '{';
        const size_t name_start = braced ? next + 1 : next;
        size_t name_end = name_start;
        if (name_end < text.size() && is_name_start(text[name_end])) {
            ++name_end;
            while (name_end < text.size() && is_name_char(text[name_end])) ++name_end;
        }
        const bool has_name = name_end > name_start;
        const bool closed = !braced || (name_end < text.size() && text[name_end] == '}');
        // Rejects a "$" without a name ("$", "$1", "${}") and a brace that is not closed right
        // after the name ("${a", "${a-b}"). The offset passed is that of the "$" itself.
        if (!has_name || !closed) {
            throw ValueError(invalid_placeholder_message(text, dollar));
        }
        out += to_string(substitutor.lookup(text.substr(name_start, name_end - name_start)));
        // Steps over the closing brace if there is one. Without braces the character that ended
        // the name is ordinary text again: "$ab-c" looks up "ab" and keeps "-c".
        pos = braced ? name_end + 1 : name_end;
    }
    // `pos` may equal the size here, for which `substr` gives an empty text.
    out.append(text.substr(pos));
    return out;
}

// Adjusts the stored form of an end-of-line comment. "# by default" becomes " # by default"; a "#
// " directly followed by a line break loses these two characters and gets a line break in front,
// so "# \nx" becomes "\n\nx". Anything else comes back unchanged.
std::string fixed_comment(std::string stored) {
    if (stored.size() > 2 && stored.compare(0, 2, "# ") == 0 &&
        (stored[2] == '\n' || stored[2] == '\r')) {
        return "\n" + stored.substr(2);
    }
    if (!stored.empty() && stored.front() == '#') return " " + stored;
    return stored;
}

}  // namespace

NodeType node_type(const Value& value) noexcept {
    if (value.is_mapping()) return NodeType::Mapping;
    if (value.is_sequence()) return NodeType::Sequence;
    return NodeType::Scalar;
}

// No kind is different from `Scalar`: a null pointer means there is no node, while a node holding
// the absent value is a scalar. `UpdateConfig` relies on this to tell a new key from an existing
// one.
std::optional<NodeType> node_type(const Value* value) noexcept {
    if (!value) return std::nullopt;
    return node_type(*value);
}

// The text is for messages and does not identify a path: the single key "a.b" and the two keys
// "a", "b" both give "a.b". The path "a", 0, "b" gives "a[0].b".
std::string format_path(const CfgPath& path) {
    std::string text;
    bool first = true;
    for (const Value& item : path) {
        // Every text item but the first gets its dot, even after an empty one.
        if (item.is_text()) {
            if (!first) text += '.';
            text += item.as_text();
        } else {
            text += "[" + to_string(item) + "]";
        }
        first = false;
    }
    return text;
}

BadConfigSourceError::BadConfigSourceError(std::string message, std::vector<CfgPath> entries)
    : ValueError(std::move(message)), entries_(std::move(entries)) {}

// `entries` is copied into the base, not moved: the order in which the two arguments are evaluated
// is not fixed, so a move could empty the list before the message is built from it.
MissingConfigSourceError::MissingConfigSourceError(std::vector<CfgPath> entries)
    : BadConfigSourceError(source_error_message("", "missing", entries), entries) {}

RedundantConfigSourceError::RedundantConfigSourceError(std::vector<CfgPath> entries)
    : BadConfigSourceError(source_error_message("found ", "redundant", entries), entries) {}

// ---------------------------------------------------------------------------
// Substitution
// ---------------------------------------------------------------------------

void PathCtx::set_path(CfgPath path) { path_ = std::move(path); }

const CfgPath& PathCtx::path() const { throw TypeError("path is write-only"); }

std::string PathCtx::str() const { return path_ ? "In " + format_path(*path_) : std::string(); }

Substitutor::Substitutor(Mapping substitutions, std::function<std::string()> context,
                         std::optional<Value> fallback)
    : substitutions_(std::move(substitutions)),
      context_(std::move(context)),
      fallback_(std::move(fallback)) {}

// The context is a function because its text changes during a walk; it is asked again for each
// message. An empty function must not be called, hence the test.
std::string Substitutor::context_text() const { return context_ ? context_() : std::string(); }

// A name with the absent value is treated like a name that is not in the table. The debug block
// only reports; the fallback is applied after it.
Value Substitutor::lookup(std::string_view name) {
    const Value* found = substitutions_.find(Value(name));
    Value value = found ? *found : Value();
    if (debug_enabled()) {
        const std::string placeholder = "${" + std::string(name) + "}";
        if (!value.is_null()) {
            log().debug("%s substituting %r with %r", context_text(), placeholder, value);
        } else if (fallback_) {
            log().debug("%s substituting %r with %r (fallback value)", context_text(), placeholder,
                        *fallback_);
        } else {
            log().debug("Failed to substitute %s%s", placeholder, context_text());
        }
    }
    if (value.is_null() && fallback_) value = *fallback_;
    // Also reached when a fallback exists but itself holds the absent value.
    if (value.is_null()) throw KeyError(Core::repr(name));
    substituted = true;
    return value;
}

// The lambda holds its own share of the context instead of `this`, so it stays valid if the
// processor is moved. `context_` has to be declared before `substitutor_`, because members are
// initialised in that order and the lambda copies it.
TextValueProcessor::TextValueProcessor(Mapping substitutions, Predicate predicate)
    : predicate_(std::move(predicate)),
      context_(std::make_shared<PathCtx>()),
      substitutor_(std::move(substitutions), [context = context_] { return context->str(); }) {}

// The path is set before substituting so that messages from the lookup name this value. The flag
// is cleared first because a lookup only ever sets it; it then tells whether this text had a
// placeholder replaced. "$$5" becomes "$5" without any lookup, so that change is not logged here.
Value TextValueProcessor::process_scalar(const DictPath& path, const Value& value) {
    if (!value.is_text() || !predicate_) return value;
    if (!predicate_(path, value)) return value;
    context_->set_path(path);
    substitutor_.substituted = false;
    Value result(substitute_placeholders(value.as_text(), substitutor_));
    // A confidential text stays confidential and is never logged in the clear.
    if (value.is_confidential()) result = ConfidentialStr(result.as_text());
    if (substitutor_.substituted && debug_enabled()) {
        log().debug("Substituting value of %s: %r -> %r", format_path(path), value.hidden(),
                    result.hidden());
    }
    return result;
}

// ---------------------------------------------------------------------------
// Sources
// ---------------------------------------------------------------------------

SetConfigSource::SetConfigSource(const CfgSrcLookup& source) : source_(source) {}

// The optional says whether the table has an entry, and the pointer in it may still be null. Only
// a path without an entry fails; a null source is stored as it is.
Value SetConfigSource::process_scalar(const DictPath& path, const Value& value) {
    std::optional<ConfigSourcePtr> entry = source_.lookup(path);
    if (!entry) throw KeyError(path_repr(path));
    result_->set(path, std::move(*entry));
    return value;
}

// The root can be built from the original mapping, ignoring the processed items, because
// `process_scalar` returns every value unchanged. The new `ConfigDict` shares the table that the
// walk fills.
Value SetConfigSource::process_dict(const DictPath& path, const Value& mapping,
                                    std::vector<std::pair<Value, Value>>) {
    if (path.empty()) return ConfigDict(mapping, result_);
    return mapping;
}

// Keeps a path stack that starts at `base`, since the walk over a node counts its paths from that
// node. With base "a" and the node {x: 1}, the stack grows to "a", "x", and that entry is erased.
RemoveConfigSource::RemoveConfigSource(CfgSrcDict& table, CfgPath base) : table_(table) {
    paths_.push_back(std::move(base));
}

void RemoveConfigSource::push_path(const Value& key_or_index) {
    paths_.push_back(extended(paths_.back(), key_or_index));
}

// Has to match one `push_path`; the base path stays at the bottom for a node that is itself a
// scalar.
void RemoveConfigSource::pop_path() { paths_.pop_back(); }

Value RemoveConfigSource::process_scalar(const DictPath&, const Value&) {
    table_.erase(paths_.back());
    return Value();
}

// Only the table changes; nothing is rebuilt.
Value RemoveConfigSource::process_dict(const DictPath&, const Value&,
                                       std::vector<std::pair<Value, Value>>) {
    return Value();
}

Value RemoveConfigSource::process_seq(const DictPath&, const Value&, std::vector<Value>) {
    return Value();
}

// The old node is needed to find the paths below it, so a caller that replaces a value must call
// this while the old value is still in place.
void remove_config_source(CfgSrcDict& table, const CfgPath& base, const Value* node) {
    if (!node) {
        table.erase(base);
        return;
    }
    RemoveConfigSource remover(table, base);
    process_dict(remover, *node);
}

// Positions belong to the container the reader made, so they are looked up in `mapping`; `items`
// only supplies the keys and kinds.
Value GetSourceLocations::process_dict(const DictPath& path, const Value& mapping,
                                       std::vector<std::pair<Value, Value>> items) {
    for (const auto& [key, value] : items) {
        if (node_type(value) != NodeType::Scalar) continue;
        CfgPath item_path = extended(path, key);
        const Yaml::EntryMarks* marks = Yaml::entry_marks(mapping.as_mapping(), key);
        if (!marks) {
            throw AssertionError("no reader positions for the mapping entry " +
                                 path_repr(item_path));
        }
        // Takes the mark of the value, not of its key.
        locations_[std::move(item_path)] = marks->value;
    }
    return Value();
}

// The same index is used for `values` and `sequence`, so it relies on the walk having dropped no
// item.
Value GetSourceLocations::process_seq(const DictPath& path, const Value& sequence,
                                      std::vector<Value> values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (node_type(values[i]) != NodeType::Scalar) continue;
        CfgPath item_path = extended(path, Value(i));
        const Yaml::Mark* mark = Yaml::item_mark(sequence.as_sequence(), i);
        if (!mark) {
            throw AssertionError("no reader positions for the sequence item " +
                                 path_repr(item_path));
        }
        locations_[std::move(item_path)] = *mark;
    }
    return Value();
}

// Failing here lets the walk use `source_` without testing it again.
CheckSource::CheckSource(const Value& cfg) : source_(config_source(cfg)) {
    if (!source_) throw TypeError("a source check needs a ConfigDict, not " + type_name(cfg));
}

// Missing paths are gathered instead of failing at the first one, so that the error can list them
// all.
Value CheckSource::process_scalar(const DictPath& path, const Value&) {
    scalar_paths_.insert(path);
    if (!source_->contains(path)) missing_.push_back(path);
    return Value();
}

// The verdict waits for the root, when all scalar paths have been seen. An entry for a container
// is redundant too: for {a: {x: 1}} the table may have "a.x" but not "a". The lists are moved into
// the errors, so a check serves one walk.
Value CheckSource::process_dict(const DictPath& path, const Value&,
                                std::vector<std::pair<Value, Value>>) {
    if (!path.empty()) return Value();
    if (!missing_.empty()) throw MissingConfigSourceError(std::move(missing_));
    std::vector<CfgPath> redundant;
    for (const auto& [table_path, source] : *source_) {
        if (!scalar_paths_.count(table_path)) redundant.push_back(table_path);
    }
    if (!redundant.empty()) throw RedundantConfigSourceError(std::move(redundant));
    return Value();
}

Value CheckSource::process_seq(const DictPath&, const Value&, std::vector<Value>) {
    return Value();
}

// Compares only the shared length, which also keeps `std::equal` within both paths. Against "a",
// "b", the paths "a" and "a", "b", "c" match and "a", "x" does not; the empty path matches
// everything.
bool is_path_within(const CfgPath& a, const CfgPath& b) {
    const size_t n = std::min(a.size(), b.size());
    return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

// ---------------------------------------------------------------------------
// Slicing and merging
// ---------------------------------------------------------------------------

ConfigSlice::ConfigSlice(const Value& cfg, CfgPath path)
    : source_(config_source(cfg)), path_(std::move(path)) {}

// The absent value returned outside the branch is only a filler, as `process_item` drops the
// entry.
Value ConfigSlice::process_scalar(const DictPath& path, const Value& value) {
    return is_path_within(path, path_) ? value : Value();
}

// Containers below the root are rebuilt by the base class. At the root, the table is filtered with
// the same prefix test as the data, into a new table, so the original one is not touched.
Value ConfigSlice::process_dict(const DictPath& path, const Value& mapping,
                                std::vector<std::pair<Value, Value>> items) {
    if (!path.empty()) return DictProcessor::process_dict(path, mapping, std::move(items));
    auto table = std::make_shared<CfgSrcDict>();
    if (source_) {
        for (const auto& [table_path, source] : *source_) {
            if (is_path_within(table_path, path_)) table->set(table_path, source);
        }
    }
    return ConfigDict(std::move(items), std::move(table));
}

DictItem ConfigSlice::process_item(const DictPath& path, Value key_or_index, Value value) {
    if (!is_path_within(path, path_)) return std::nullopt;
    return std::pair{std::move(key_or_index), std::move(value)};
}

// The stacks hold plain pointers into both configurations, so these must outlive the walk and stay
// where they are. The bottom elements stand for the roots, with the empty path.
UpdateConfig::UpdateConfig(Value& lhs, const Value& rhs, bool keep_source)
    : lhs_source_(config_source(lhs)), rhs_source_(config_source(rhs)), keep_source_(keep_source) {
    if (!lhs_source_ || !rhs_source_) {
        throw TypeError("configurations to merge must be ConfigDicts, not " + type_name(lhs) +
                        " and " + type_name(rhs));
    }
    lhs_stack_.push_back(&lhs);
    rhs_stack_.push_back(&rhs);
    paths_.emplace_back();
}

// Merges one node as the walk steps into it, before its children, because they are written into
// the left container that is prepared here. The right node is found through the stack, since only
// the key is passed in.
void UpdateConfig::push_path(const Value& key_or_index) {
    paths_.push_back(extended(paths_.back(), key_or_index));
    const CfgPath& path = paths_.back();

    const Value& right_top = *rhs_stack_.back();
    const Value& right = right_top.is_mapping()
                             ? right_top.as_mapping().at(key_or_index)
                             : right_top.as_sequence()[static_cast<size_t>(key_or_index.as_int())];
    Value& left_top = *lhs_stack_.back();
    // A sequence on the left is always one this merge made empty: it never
    // holds a value for the key.
    Value* left = left_top.is_mapping() ? left_top.as_mapping().find(key_or_index) : nullptr;
    const NodeType right_type = node_type(right);
    const std::optional<NodeType> left_type = node_type(left);

    if (right_type == NodeType::Scalar) {
        // If both files say level = "info", `keep_source_` leaves value and source as they were;
        // without it the source becomes that of the right side.
        const bool keep = left_type == NodeType::Scalar && keep_source_ && *left == right;
        if (!keep) {
            // When 5 replaces {x: 1, y: 2} at "a", the entries for "a.x" and "a.y" have to go, or
            // the table would name scalars that no longer exist. A replaced scalar needs no
            // removal, as its entry is overwritten below.
            if (left_type && left_type != NodeType::Scalar) {
                remove_config_source(*lhs_source_, path, left);
            }
            put(key_or_index, right);
            std::optional<ConfigSourcePtr> source = rhs_source_->lookup(path);
            if (!source) throw KeyError(path_repr(path));
            lhs_source_->set(path, std::move(*source));
        }
        // Nothing was pushed on the container stacks for a scalar, and `pop_path` has to know
        // that.
        container_on_top_ = false;
        return;
    }

    Value* left_container = left;
    // Only a mapping over a mapping keeps the left content. In all other cases the old sources are
    // removed first, while `left` still points to the old value, and an empty container is put in
    // place for the children to fill: [9] over [1, 2, 3] gives [9].
    if (right_type != NodeType::Mapping || left_type != NodeType::Mapping) {
        remove_config_source(*lhs_source_, path, left);
        put(key_or_index, right_type == NodeType::Mapping ? Value(Mapping()) : Value(Sequence()));
        // Looked up again because `left` described the state before `put`, and is null for a new
        // key.
        left_container = entered(key_or_index);
    }
    // The pointer stays good while the container is open: its parent gets its next entry only
    // after this one has been popped.
    lhs_stack_.push_back(left_container);
    rhs_stack_.push_back(&right);
    container_on_top_ = true;
}

// The flag describes the innermost open node. After a scalar is popped, the node around it is a
// container, so the flag goes back to true; the next pop without a push in between then removes
// that container from both stacks.
void UpdateConfig::pop_path() {
    paths_.pop_back();
    if (container_on_top_) {
        lhs_stack_.pop_back();
        rhs_stack_.pop_back();
    }
    container_on_top_ = true;
}

// A sequence only grows at its end: with two items it takes index 2 and nothing else. This holds
// as long as the walk visits the right items in order from 0.
void UpdateConfig::put(const Value& key_or_index, Value value) {
    Value& top = *lhs_stack_.back();
    if (top.is_mapping()) {
        top.as_mapping().set(key_or_index, std::move(value));
        return;
    }
    Sequence& sequence = top.as_sequence();
    if (!key_or_index.is_int() || key_or_index.as_int() != static_cast<int64_t>(sequence.size())) {
        throw AssertionError("merged sequence item " + Core::repr(key_or_index) +
                             " does not follow the " + std::to_string(sequence.size()) +
                             " items before it");
    }
    sequence.push_back(std::move(value));
}

// Meant to be called right after `put` for the same key, since in a sequence it simply takes the
// last item.
Value* UpdateConfig::entered(const Value& key_or_index) {
    Value& top = *lhs_stack_.back();
    if (top.is_mapping()) return top.as_mapping().find(key_or_index);
    return &top.as_sequence()[top.as_sequence().size() - 1];
}

// The left side is changed in place; the walk's own result is not used.
Value UpdateConfig::process_scalar(const DictPath&, const Value&) { return Value(); }

Value UpdateConfig::process_dict(const DictPath&, const Value&,
                                 std::vector<std::pair<Value, Value>>) {
    return Value();
}

Value UpdateConfig::process_seq(const DictPath&, const Value&, std::vector<Value>) {
    return Value();
}

// ---------------------------------------------------------------------------
// Source comments
// ---------------------------------------------------------------------------

AddSourceComments::AddSourceComments(std::shared_ptr<const CfgSrcDict> source)
    : source_(source ? std::move(source) : std::make_shared<const CfgSrcDict>()) {}

// Gives nothing both for a path without an entry and for an entry whose source is null, so neither
// gets an empty comment.
std::optional<std::string> AddSourceComments::comment_for(const CfgPath& path) const {
    std::optional<ConfigSourcePtr> entry = source_->lookup(path);
    if (!entry || !*entry) return std::nullopt;
    // Comments are YAML text, which carries no terminal sequences: the
    // comment is what the source shows, without its styling and link.
    return TextTools::strip_ansi(to_string(**entry));
}

Value AddSourceComments::process_dict(const DictPath& path, const Value&,
                                      std::vector<std::pair<Value, Value>> items) {
    Value result = Yaml::commented_map();
    Mapping& mapping = result.as_mapping();
    for (auto& [key, value] : items) {
        // The kind is read before the value is moved away in the next statement.
        const bool scalar = node_type(value) == NodeType::Scalar;
        mapping.set(key, std::move(value));
        if (!scalar) continue;
        if (std::optional<std::string> comment = comment_for(extended(path, key))) {
            // The entry must be in the mapping before a comment is attached to it. The comment is
            // then read back in its stored form, adjusted by `fixed_comment` and stored again as
            // it is.
            Yaml::set_eol_comment(mapping, key, *comment);
            Yaml::set_stored_eol_comment(mapping, key,
                                         fixed_comment(*Yaml::eol_comment(mapping, key)));
        }
    }
    return result;
}

Value AddSourceComments::process_seq(const DictPath& path, const Value&,
                                     std::vector<Value> values) {
    Value result = Yaml::commented_seq();
    Sequence& sequence = result.as_sequence();
    for (auto& value : values) {
        const bool scalar = node_type(value) == NodeType::Scalar;
        // Taken before the item is added, so it is the item's own index; it serves both as the
        // place of the comment and as the last part of the path in the source table.
        const size_t index = sequence.size();
        sequence.push_back(std::move(value));
        if (!scalar) continue;
        if (std::optional<std::string> comment = comment_for(extended(path, Value(index)))) {
            Yaml::set_eol_comment(sequence, index, *comment);
            Yaml::set_stored_eol_comment(sequence, index,
                                         fixed_comment(*Yaml::eol_comment(sequence, index)));
        }
    }
    return result;
}

}  // namespace Core::App
