// The command `extract DEST_DIR`: installs the Tessel binaries.
#include "zazodeverovev/extract.hpp"

#include <filesystem>

#include "Core/CmdLine/parameter.hpp"
#include "Core/CmdLine/toolkit/parameter.hpp"
#include "Core/Platform/path_text.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"
#include "zazodeverovev/impl/archive_reader.hpp"
#include "zazodeverovev/impl/names.hpp"
#include "zazodeverovev/impl/utils.hpp"

namespace zazodeverovev::cli {

Core::Value extract_command(Core::CmdLine::toolkit::Context&, Core::Mapping& kwargs) {
    // Before the extraction starts any thread; the other commands do without
    // the cost of loading the character set.
    impl::use_utf8_character_set();
    const Core::Value& dest_dir = kwargs.at(Core::key("dest_dir"));
    const std::string typed =
        dest_dir.is_path() ? dest_dir.as_path().text : Core::to_string(dest_dir);
    impl::echo_cmdline_call({Core::Value(impl::PROG_NAME), Core::Value("extract"), dest_dir});
    auto nested = Halvern::detail::vyr::echo_indent.scope();
    // Relative paths are joined to the current directory; ".." and links stay.
    extract(std::filesystem::absolute(Core::Platform::path_from_text(typed)));
    return {};
}

void register_extract() {
    zazodeverovev().command({.names = {"extract"},
                             .params = {std::make_shared<Core::CmdLine::toolkit::Argument>(
                                 "dest_dir", Core::CmdLine::DIR)},
                             .help = "Extract Tessel binaries to DEST_DIR",
                             .short_help = "Extract Tessel binaries"})(extract_command);
}

}  // namespace zazodeverovev::cli
