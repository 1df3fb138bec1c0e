#pragma once
/// Tools of the program: the manifest format's JSON text, counted list
/// messages and the echo of command lines.

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Core/Platform/path_text.hpp"
#include "Core/json.hpp"
#include "Core/structuring/json_document.hpp"
#include "Core/value.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "zazodeverovev/impl/converter.hpp"
#include "zazodeverovev/impl/file_info.hpp"

namespace zazodeverovev::impl {

/// The JSON text of a record: 4 spaces of indentation per level, members in
/// field order, pure ASCII (\u escapes, surrogate pairs outside the basic
/// plane), no final line break.
template <class T>
std::string to_json(const T& record) {
    return Core::json::dumps(converter().unstructure(record), {.indent = 4, .ensure_ascii = true});
}

/// The record of type `T` read from JSON text; fails with JSONDecodeError for
/// malformed text and with StructureError listing every problem.
template <class T>
T from_json(std::string_view text) {
    // Straight from a compact document, without a tree of values: a manifest
    // of thousands of files stays small.
    const Core::structuring::JsonDocument document(text);
    return converter().structure<T>(document.root());
}

/// The record of type `T` in the JSON text file. Fails with OSError when the
/// file cannot be read, and with an Error "Error reading manifest file
/// '{file}'" caused by the JSONDecodeError or StructureError otherwise, or
/// by a ValueError when the sizes of its files add up to more than 64 bits
/// hold.
template <class T>
T read_manifest_json(const std::filesystem::path& file);

/// The whole content of a text file; fails with OSError naming the file,
/// also for one that is not a regular file (a named pipe...).
std::string read_text_file(const std::filesystem::path& file);
/// Replaces the content of a text file (platform line ends); fails with
/// OSError naming the file.
void write_text_file(const std::filesystem::path& file, std::string_view text);

/// A counted list message: "{prefix} {count} {noun or plural}", then, unless
/// `max_lines` is 1 (or less), `delimiter` and one line per item behind
/// `indent`. When `max_lines` is given and the items exceed it, the first
/// `max_lines` - 1 items are listed and a last line says
/// "and {rest} {plural} more".
///
///     format_in_lines("Failed to decompress:", {"bin/a.dll", "c.exe"}, ":", 20, "file");
///     // "Failed to decompress: 2 files:\n    bin/a.dll\n    c.exe"
std::string format_in_lines(std::string_view prefix, const std::vector<std::string>& items,
                            std::string_view delimiter, std::optional<std::size_t> max_lines,
                            std::string_view noun,
                            std::optional<std::string_view> plural = std::nullopt,
                            std::string_view indent = "    ");

/// A name from a manifest or an archive as it may be shown on a terminal:
/// as it is when every character is printable, else its quoted
/// representation with escapes ('a\x1b[2Jb'), so that no control character
/// reaches the terminal.
std::string shown_name(std::string_view name);

/// Unless output is quiet, echoes the words as one Windows command line in
/// blue: each word's text form (confidential values hidden), quoted by the
/// rules of the Microsoft C runtime where needed, separated by spaces. The
/// other echo settings are passed on.
///
///     echo_cmdline_call({"veruvizaver", "extract", "C:\\Program Files"});
///     // veruvizaver extract "C:\Program Files"
void echo_cmdline_call(const std::vector<Core::Value>& words,
                       Halvern::detail::vyr::EchoOptions options = {});

template <class T>
T read_manifest_json(const std::filesystem::path& file) {
    const std::string text = read_text_file(file);
    try {
        T record = from_json<T>(text);
        // Every sum of sizes taken later then fits.
        total_size(record.binaries);
        return record;
    } catch (const Core::ValueError&) {
        throw Core::Error("Error reading manifest file '" + Core::Platform::path_text(file) + "'",
                          std::current_exception());
    }
}

}  // namespace zazodeverovev::impl
