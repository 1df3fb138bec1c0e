// The root of the tree in which each of the program's packages lies.
#include "plinth/root_path.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "Core/process_arguments.hpp"
#include "Core/resources.hpp"
#include "support/process_arguments.hpp"
#include "zazodeverovev/impl/names.hpp"
#include "zazodeverovev/root_path.hpp"
#include "zazodeverovev_installer/root_path.hpp"

namespace {

namespace fs = std::filesystem;

TEST(GetRootPath, EachPackageLiesInTheDirectoryOfTheProgram) {
    const struct {
        const char* package;
        fs::path (*get_root_path)();
    } packages[] = {
        {"plinth", &plinth::get_root_path},
        {"zazodeverovev", &zazodeverovev::get_root_path},
        {"zazodeverovev_installer", &zazodeverovev_installer::get_root_path},
    };
    test_support::KeepProcessArguments keep;
    for (const auto& p : packages) {
        SCOPED_TRACE(p.package);
        const char* relative[] = {"tools/bin/veruvizaver", "nop"};
        Core::set_process_arguments(2, relative);
        EXPECT_EQ(p.get_root_path(), fs::path("tools/bin"));
        // The resources lie in the same tree.
        EXPECT_EQ(Core::resources::get_resource_path(zazodeverovev::impl::BIN_DIR_NAME),
                  p.get_root_path() / zazodeverovev::impl::BIN_DIR_NAME);
        // Found on the search path: where the running program is.
        const char* bare[] = {"veruvizaver"};
        Core::set_process_arguments(1, bare);
        const fs::path root = p.get_root_path();
        EXPECT_TRUE(root.is_absolute()) << root;
        EXPECT_TRUE(fs::is_directory(root)) << root;
    }
}

}  // namespace
