/*
 * Gathers the problems of all the names before failing, so that one UserError reports them
 * together; an empty list passes.
 */
#include "zazodeverovev/impl/windows_names.hpp"

#include "Core/FileTools/windows_names.hpp"
#include "Core/UserError.hpp"
#include "Core/value.hpp"
#include "zazodeverovev/impl/utils.hpp"

namespace zazodeverovev::impl {

namespace {

/// The most lines of names in the message.
constexpr std::size_t MAX_LINES = 20;

}  // namespace

void refuse_windows_names(const std::vector<std::string>& names) {
    std::vector<std::string> refused;
    for (const std::string& name : names) {
        if (auto problem = Core::FileTools::windows_name_problem(name))
            refused.push_back(Core::repr(name) + " " + *problem);
    }
    if (refused.empty()) return;
    // With 20 refused names each gets its line; with 21, `format_in_lines` keeps the last line for
    // the count: 19 names, then "and 2 files more".
    throw Core::UserError(
        format_in_lines("Names that cannot be used on Windows:", refused, ":", MAX_LINES, "file"));
}

}  // namespace zazodeverovev::impl
