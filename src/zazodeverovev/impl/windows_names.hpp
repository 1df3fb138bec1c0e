#pragma once
/// `refuse_windows_names`: payloads whose names Windows cannot take as
/// files are refused whole, on every system, before anything is written:
/// a payload must install the same everywhere.
///
///     refuse_windows_names({"bin/tool.exe", "bin/NUL.txt"});
///     // UserError "Names that cannot be used on Windows: 1 file:
///     //     'bin/NUL.txt' names the reserved Windows device 'NUL'"

#include <string>
#include <vector>

namespace zazodeverovev::impl {

/// Fails with UserError listing every name of `names` (relative paths with
/// "/" between their components, as manifests and archives name files)
/// that Windows refuses or reads as something else, each quoted and with
/// the reason (`Core::FileTools::windows_name_problem`); from 21 such names
/// on, the first 19 and a count of the rest. ".." and absolute names are
/// left to the caller.
void refuse_windows_names(const std::vector<std::string>& names);

}  // namespace zazodeverovev::impl
