#pragma once
/// Configuration files: where they are looked for, reading them into
/// `ConfigDict`s whose every value carries its file, line and column,
/// merging several with the later ones winning, substituting placeholders,
/// hiding confidential values and showing a configuration as YAML with the
/// source of each value as a comment. Messages go to "Core.App.config".
///
///     Value cfg = get_config(default_config_file_search_order("tool.yaml"));
///     Value level = config_slice(cfg, CfgPath{"logging", "level"});

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Core/App/config_processors.hpp"
#include "Core/App/types.hpp"
#include "Core/Yaml/yaml_formatter.hpp"
#include "Core/value.hpp"

namespace Core::App {

/// Where one configuration file may be.
struct ConfigFileLocation {
    std::filesystem::path directory;
    std::string file_name;
};

/// Labelled places to look for a configuration file, weakest first.
using ConfigSearchOrder = std::vector<std::pair<std::string, ConfigFileLocation>>;

/// The places for `file_name`, in this order: "site config directory",
/// "hidden subdirectory of home directory" (~/.<app>), "home directory"
/// (~/.<file_name>), "user config directory", "application executable
/// directory" (`exe_directory()`: beside the program file, also when it was
/// started through PATH), "current working directory". The application name
/// defaults to `default_app_name()`, the author to the empty text.
ConfigSearchOrder default_config_file_search_order(
    std::string_view file_name, std::optional<std::string> app_name = std::nullopt,
    std::optional<std::string> app_author = std::nullopt,
    std::optional<std::string> app_version = std::nullopt);

/// The places of `search_order` that hold a regular file, in order; each
/// check is logged at debug level.
std::vector<std::filesystem::path> find_config_files(const ConfigSearchOrder& search_order);

/// The configuration in the file `config_file`: its text is read with
/// `read_user_text_file` (failures: UserError "while reading configuration
/// file {config_file}"), then parsed by `parse_config_yaml`.
Value read_config_file(const std::filesystem::path& config_file);

/// The configuration in the YAML `text` of the file `file_name`: every
/// scalar's source is a `FileConfigSource` for the file at the position
/// where the value starts (":line:column", counted from 1). An empty
/// document gives an empty configuration; a syntax error fails as
/// `parse_user_yaml` does; a top level that is not a mapping fails with
/// TypeError.
Value parse_config_yaml(std::string_view text, const std::filesystem::path& file_name);

/// A `ConfigDict` with the root entries of the mapping `dct` and one table
/// entry per scalar path: `src` itself when it is a single source (or
/// none), else the table's entry for the path (a missing one fails with
/// KeyError). Data whose top level is not a mapping fails with TypeError.
Value set_config_source(const Value& dct, const CfgSrcArg& src);

/// Fails with MissingConfigSourceError or RedundantConfigSourceError unless
/// the configuration's table has exactly one entry per scalar path.
void ensure_full_config_source(const Value& cfg);

/// The branch of a full configuration that leads to `path`, with its
/// sources. A key that is not there fails with KeyError "Missing
/// 'logging.handlers' in configuration".
Value config_slice(const Value& cfg, const CfgPath& path);
/// The same for a path given as a value: a sequence of keys, or one key.
/// A text key with "." is taken whole, with a warning (logged and issued)
/// "'.' in configuration path item. Use tuple as 'path' argument to
/// suppress this warning."
Value config_slice(const Value& cfg, const Value& path);

/// Merges the full configuration `rhs` into the full configuration `lhs`,
/// in place (see `UpdateConfig`).
void update_config(Value& lhs, const Value& rhs, bool keep_source = false);

/// A new configuration: `lhs` merged into an empty one, then `rhs` over it.
/// The inputs are not changed.
Value merge_configs(const Value& lhs, const Value& rhs, bool keep_source = false);

/// A copy with confidential values hidden and the same source table.
Value hide_confidential_values(const Value& cfg);

/// The configuration as comment-carrying YAML data with the sources as
/// end-of-line comments.
Value add_source_comments(const Value& cfg);

/// The YAML text of a configuration: confidential values hidden, each
/// scalar followed by " # " and the text form of its source, written with
/// `settings` (by default four-blank indentation, plain keys, texts in
/// single quotes), trailing white space removed.
std::string format_config(const Value& cfg, const Yaml::YamlFormatterSettings& settings = {});

/// The configuration of all existing files of `search_order`, each merged
/// over the ones before it; an empty configuration when there is none. A
/// file that fails fails with UserError "while reading configuration file
/// {file}".
Value get_config(const ConfigSearchOrder& search_order);

/// A copy with "$" placeholders substituted from `substitutions` in the text
/// values that `predicate` selects, with the same source table. Failures of
/// the substitution reach the caller as they are.
Value resolve_config_values(const Value& cfg, const Mapping& substitutions,
                            TextValueProcessor::Predicate predicate);

/// What `log_config` hands its text to: a log call with a "%" format and
/// one argument.
using ConfigLogFunction = std::function<void(std::string_view fmt, const std::string& text)>;

/// Calls `log` with `fmt` and `format_config(cfg)` coloured by `style_yaml`,
/// every line indented by four blanks.
void log_config(const ConfigLogFunction& log, std::string_view fmt, const Value& cfg);

/// One line about a configuration file for a list of files: four blanks and
/// the path in white when it is a regular file, else four blanks, the path
/// in dark gray, a blank and "not found" in gray.
std::string format_config_file(const std::filesystem::path& filename);

}  // namespace Core::App
