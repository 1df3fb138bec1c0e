/*
 * Finds, reads, merges and prints configurations whose values each have a recorded source. A
 * search order gives candidate paths, the existing files are parsed, and every value's source is
 * refined to its line and column before the file is merged into the result. Most operations walk
 * the data with a processor and keep the source table beside it, so a rebuilt configuration must
 * be given its table again. Merging and slicing first check that the sources are complete. For
 * printing, confidential values are hidden before source comments are added.
 */
#include "Core/App/config.hpp"

#include <system_error>

#include "Core/App/confidential_data.hpp"
#include "Core/App/default_app_name.hpp"
#include "Core/App/exe_filename.hpp"
#include "Core/App/operation_context.hpp"
#include "Core/App/parse_user_yaml.hpp"
#include "Core/App/read_user_text_file.hpp"
#include "Core/FileTools/app_dirs.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/TextTools/colored.hpp"
#include "Core/TextTools/indent.hpp"
#include "Core/Yaml/dump_formatted_yaml.hpp"
#include "Core/Yaml/style_yaml.hpp"
#include "Core/error.hpp"
#include "Core/warnings.hpp"

namespace Core::App {
namespace {

const Logging::CallableMsgLoggerAdapter& log() {
    static const Logging::CallableMsgLoggerAdapter logger = Logging::getLogger("Core.App.config");
    return logger;
}

// A table that answers the same source (possibly none) for every path; it
// has no entries of its own to list or count.
class SourceDict final : public CfgSrcLookup {
  public:
    explicit SourceDict(ConfigSourcePtr source) : source_(std::move(source)) {}
    // The answer is present even when the pointer in it is null: "no source" is a valid answer,
    // unlike an empty optional.
    std::optional<ConfigSourcePtr> lookup(const CfgPath&) const override { return source_; }

  private:
    ConfigSourcePtr source_;
};

void check_is_config(const Value& cfg, const char* what) {
    if (!is_config_dict(cfg)) {
        throw TypeError(std::string(what) + " must be a ConfigDict, not " + type_name(cfg));
    }
}

// The merge itself, for configurations already proven full.
void merge_into(Value& lhs, const Value& rhs, bool keep_source) {
    // The merge removes entries from the left table while it reads the right
    // one, so the right side must not share the left's table (or be it).
    if (config_source(lhs) == config_source(rhs)) {
        // The copy has a table of its own, so the repeated call finds two different tables and
        // goes on to the merge. Both tables are dereferenced here, so callers must have checked
        // the sources first.
        const Value copy = ConfigDict(rhs, std::make_shared<CfgSrcDict>(*config_source(rhs)));
        merge_into(lhs, copy, keep_source);
        return;
    }
    // The processor walks the right side and changes `lhs` in place; the result of the walk itself
    // is not needed.
    UpdateConfig updater(lhs, rhs, keep_source);
    process_dict(updater, rhs);
}

std::filesystem::path current_directory() {
    std::error_code ec;
    // The error code form does not throw for a failed lookup, so the failure can be reported as an
    // OSError with the system's message and code.
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) {
        throw OSError("cannot get the current working directory: " + ec.message(), ec.value());
    }
    return cwd;
}

}  // namespace

ConfigSearchOrder default_config_file_search_order(std::string_view file_name,
                                                   std::optional<std::string> app_name,
                                                   std::optional<std::string> app_author,
                                                   std::optional<std::string> app_version) {
    const std::string app = app_name ? std::move(*app_name) : default_app_name();
    const FileTools::AppId id{app, app_author.value_or(""), std::move(app_version)};
    const std::filesystem::path home = FileTools::home_dir();
    std::filesystem::path exe_dir = exe_directory();
    if (exe_dir.empty()) exe_dir = ".";
    const std::string name(file_name);
    // The order matters, as `get_config` merges the files from first to last. For the app "demo"
    // and the file "cfg.yaml" the second entry is ".demo/cfg.yaml" and the third ".cfg.yaml", both
    // in the home directory.
    return {
        {"site config directory", {FileTools::site_config_dir(id), name}},
        {"hidden subdirectory of home directory", {home / ("." + app), name}},
        {"home directory", {home, "." + name}},
        {"user config directory", {FileTools::user_config_dir(id), name}},
        {"application executable directory", {exe_dir, name}},
        {"current working directory", {current_directory(), name}},
    };
}

std::vector<std::filesystem::path> find_config_files(const ConfigSearchOrder& search_order) {
    std::vector<std::filesystem::path> files;
    for (const auto& [label, location] : search_order) {
        const std::filesystem::path path = location.directory / location.file_name;
        log().debug("Checking %s (%s) for file %s", label, path.parent_path(), path.filename());
        std::error_code ec;
        // With `ec` a failed check does not throw; such a path is treated as not found. Links to
        // regular files count as found.
        if (std::filesystem::is_regular_file(path, ec)) {
            log().debug("Found file %s", path);
            files.push_back(path);
        } else {
            log().debug("%s not found", path);
        }
    }
    return files;
}

Value read_config_file(const std::filesystem::path& config_file) {
    const std::string text =
        operation_context("reading configuration file " + Platform::path_text(config_file),
                          [&] { return read_user_text_file(config_file); });
    return parse_config_yaml(text, config_file);
}

Value parse_config_yaml(std::string_view text, const std::filesystem::path& file_name) {
    const FileConfigSource file(Platform::path_text(file_name));
    std::optional<Value> data = parse_user_yaml(text);
    SourceLocations locations;
    if (data) {
        GetSourceLocations get(locations);
        process_dict(get, *data);
    } else {
        data = Mapping();
    }
    // The first pass gives every value the bare file as its source. The resulting table is then
    // used as the list of paths that need a position.
    Value cfg = set_config_source(*data, std::make_shared<const FileConfigSource>(file));
    auto located = std::make_shared<CfgSrcDict>();
    for (const auto& [path, ignored] : *config_source(cfg)) {
        auto mark = locations.find(path);
        if (mark == locations.end()) {
            throw AssertionError("no position recorded for the value at " +
                                 Core::repr(Value(Sequence(path, SequenceKind::Tuple))));
        }
        const std::string location = ":" + std::to_string(mark->second.line + 1) + ":" +
                                     std::to_string(mark->second.column + 1);
        located->set(path, std::make_shared<const FileConfigSource>(file.with_location(location)));
    }
    // The table is replaced only when it is complete, after the loop over the old one has ended.
    set_config_source_table(cfg, std::move(located));
    return cfg;
}

Value set_config_source(const Value& dct, const CfgSrcArg& src) {
    if (!dct.is_mapping()) {
        throw TypeError("a configuration must be a mapping, not " + type_name(dct));
    }
    if (const CfgSrcDict* table = src.table()) {
        // Each path item must be a text, an integer or null. All paths are checked before the walk
        // starts, so a bad table fails before anything is built.
        for (const auto& [path, source] : *table) {
            for (const Value& item : path) {
                if (!item.is_text() && !item.is_int() && !item.is_null()) {
                    throw AssertionError("source table path " +
                                         Core::repr(Value(Sequence(path, SequenceKind::Tuple))) +
                                         " holds a " + type_name(item));
                }
            }
        }
        SetConfigSource setter(*table);
        return process_dict(setter, dct);
    }
    // A single source, possibly null, is wrapped as a lookup that answers for every path, so both
    // cases use the same processor.
    const SourceDict every_path(src.source());
    SetConfigSource setter(every_path);
    return process_dict(setter, dct);
}

void ensure_full_config_source(const Value& cfg) {
    CheckSource check(cfg);
    process_dict(check, cfg);
}

Value config_slice(const Value& cfg, const CfgPath& path) {
    ensure_full_config_source(cfg);
    const Value* node = &cfg;
    // Collects the keys tried so far, so the error names the path only up to the first missing
    // item: for a, b, c without b it shows a and b.
    CfgPath followed;
    for (const Value& key : path) {
        followed.push_back(key);
        const Value* next = nullptr;
        if (node->is_mapping()) {
            next = node->as_mapping().find(key);
        } else if (node->is_sequence() && key.is_int() && key.as_int() >= 0 &&
                   static_cast<uint64_t>(key.as_int()) < node->as_sequence().size()) {
            next = &node->as_sequence()[static_cast<size_t>(key.as_int())];
        }
        if (!next) {
            throw KeyError("Missing " + Core::repr(format_path(followed)) + " in configuration");
        }
        node = next;
    }
    // The loop above only proves that the path exists. The slice is made by walking the whole
    // configuration again from its root.
    ConfigSlice slice(cfg, path);
    return process_dict(slice, cfg);
}

Value config_slice(const Value& cfg, const Value& path) {
    if (path.is_sequence()) return config_slice(cfg, path.as_sequence().items());
    // A text is one key and is never split: "a.b" looks up the key "a.b" itself, which is why the
    // dot brings a warning. A sequence is the way to name nested items.
    if (path.is_text() && path.as_text().find('.') != std::string::npos) {
        const std::string warning =
            "'.' in configuration path item. Use tuple as 'path' argument to suppress this "
            "warning.";
        log().warning(warning);
        issue_warning(warning);
    }
    return config_slice(cfg, CfgPath{path});
}

void update_config(Value& lhs, const Value& rhs, bool keep_source) {
    // All four checks come before the merge, so a wrong type or an incomplete source on either
    // side leaves `lhs` untouched.
    check_is_config(lhs, "the configuration to update");
    check_is_config(rhs, "the configuration to merge");
    ensure_full_config_source(lhs);
    ensure_full_config_source(rhs);
    merge_into(lhs, rhs, keep_source);
}

Value merge_configs(const Value& lhs, const Value& rhs, bool keep_source) {
    check_is_config(lhs, "the configuration to merge into");
    check_is_config(rhs, "the configuration to merge");
    ensure_full_config_source(lhs);
    ensure_full_config_source(rhs);
    // Both sides are merged into a new, empty configuration, the left one first. `keep_source`
    // affects only the second merge.
    Value merged = set_config_source(Mapping(), nullptr);
    merge_into(merged, lhs, false);
    merge_into(merged, rhs, keep_source);
    return merged;
}

Value hide_confidential_values(const Value& cfg) {
    // Sources are looked up by path and hiding keeps the keys, so the original's table still fits
    // the hidden copy. It is attached only if the result is a ConfigDict.
    const std::shared_ptr<CfgSrcDict> table = config_source(cfg);
    Value hidden = hide_confidential(cfg);
    if (table && is_config_dict(hidden)) set_config_source_table(hidden, table);
    return hidden;
}

Value add_source_comments(const Value& cfg) {
    AddSourceComments add(config_source(cfg));
    return process_dict(add, cfg);
}

std::string format_config(const Value& cfg, const Yaml::YamlFormatterSettings& settings) {
    // Hiding has to come first so that no confidential text reaches the output, and it keeps the
    // source table that the comments are made from.
    return Yaml::dump_formatted_yaml(add_source_comments(hide_confidential_values(cfg)), settings);
}

Value get_config(const ConfigSearchOrder& search_order) {
    // If no file is found, this empty configuration is the result. A file that cannot be read or
    // parsed ends the whole call with its error.
    Value config = set_config_source(Mapping(), nullptr);
    for (const std::filesystem::path& file : find_config_files(search_order)) {
        log().debug("Reading config from %s", file);
        const Value file_config =
            operation_context("reading configuration file " + Platform::path_text(file),
                              [&] { return read_config_file(file); });
        update_config(config, file_config);
    }
    return config;
}

Value resolve_config_values(const Value& cfg, const Mapping& substitutions,
                            TextValueProcessor::Predicate predicate) {
    const std::shared_ptr<CfgSrcDict> table = config_source(cfg);
    TextValueProcessor processor(substitutions, std::move(predicate));
    Value resolved = process_dict(processor, cfg);
    // The walk returns a new value, so the table is attached again for later merges and source
    // comments.
    if (table && is_config_dict(resolved)) set_config_source_table(resolved, table);
    return resolved;
}

void log_config(const ConfigLogFunction& log, std::string_view fmt, const Value& cfg) {
    // The parameter `log` hides the function of that name above, so the text goes to the caller's
    // function and not to this module's logger.
    log(fmt, TextTools::indent(Yaml::style_yaml(format_config(cfg)), "    "));
}

std::string format_config_file(const std::filesystem::path& filename) {
    std::error_code ec;
    // A path that cannot be checked is shown as "not found", just like a missing one, as is a
    // directory.
    if (std::filesystem::is_regular_file(filename, ec)) {
        return "    " + TextTools::white(Platform::path_text(filename));
    }
    return "    " + TextTools::dark_gray(Platform::path_text(filename)) + " " +
           TextTools::gray("not found");
}

}  // namespace Core::App
