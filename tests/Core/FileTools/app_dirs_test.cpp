// The XDG directories of an application.
#include "Core/FileTools/app_dirs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/scoped_env.hpp"

namespace Core::FileTools {
namespace {

using test_support::ScopedEnv;

#ifdef _WIN32
// Without a maker the application's name is used for that level too, hence "tool/tool"; with one,
// the path runs maker, name, version. Cache and Logs come last, and an empty AppId adds no levels
// of its own.
TEST(AppDirs, KnownFoldersOfWindows) {
    // The system sets LOCALAPPDATA and PROGRAMDATA to the known folders.
    const char* local = std::getenv("LOCALAPPDATA");
    const char* common = std::getenv("PROGRAMDATA");
    // These have to stop the test, because building a path from a null pointer is undefined.
    ASSERT_NE(local, nullptr);
    ASSERT_NE(common, nullptr);
    const std::filesystem::path local_dir(local);
    const std::filesystem::path common_dir(common);
    const AppId app{"tool"};
    const AppId versioned{"tool", "Maker", "1.2"};
    EXPECT_EQ(user_data_dir(app), local_dir / "tool" / "tool");
    EXPECT_EQ(user_config_dir(versioned), local_dir / "Maker" / "tool" / "1.2");
    EXPECT_EQ(user_cache_dir(app), local_dir / "tool" / "tool" / "Cache");
    EXPECT_EQ(user_log_dir(versioned), local_dir / "Maker" / "tool" / "1.2" / "Logs");
    EXPECT_EQ(user_log_dir(AppId{}), local_dir / "Logs");
    EXPECT_EQ(site_data_dir(app), common_dir / "tool" / "tool");
    EXPECT_EQ(site_config_dir(AppId{}), common_dir);
}
#else
TEST(AppDirs, XdgVariablesAndTheirDefaults) {
    ScopedEnv env;
    env.set("HOME", "/home/u");
    // The table below expects the defaults under HOME and the system directories, so values from
    // the machine running the test must not take part.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        env.set(name, nullptr);
    }
    const AppId app{"tool"};
    const AppId versioned{"tool", "Maker", "1.2"};
    // The maker does not appear in these paths: the versioned log directory is tool/1.2/log. Logs
    // go under the state directory with "log" as the last level, and an empty AppId leaves just
    // the base, plus "log" for logs.
    struct Case {
        std::function<std::filesystem::path(const AppId&)> dir;
        AppId app;
        const char* expected;
    } defaults[] = {
        {user_data_dir, app, "/home/u/.local/share/tool"},
        {user_config_dir, app, "/home/u/.config/tool"},
        {user_cache_dir, app, "/home/u/.cache/tool"},
        {user_log_dir, app, "/home/u/.local/state/tool/log"},
        {user_log_dir, versioned, "/home/u/.local/state/tool/1.2/log"},
        {user_log_dir, AppId{}, "/home/u/.local/state/log"},
        {site_data_dir, app, "/usr/local/share/tool"},
        {site_config_dir, app, "/etc/xdg/tool"},
        {site_config_dir, AppId{}, "/etc/xdg"},
    };
    for (const auto& c : defaults) EXPECT_EQ(c.dir(c.app), c.expected);

    env.set("XDG_STATE_HOME", "/state");
    // The list is searched from the left for an absolute entry: "relative" is passed over,
    // "/etc/site" is used, and "/etc/other" is not reached.
    env.set("XDG_CONFIG_DIRS", "relative:/etc/site:/etc/other");
    env.set("XDG_CONFIG_HOME", "not/absolute");
    EXPECT_EQ(user_log_dir(app), "/state/tool/log");
    EXPECT_EQ(site_config_dir(app), "/etc/site/tool");
    EXPECT_EQ(user_config_dir(app), "/home/u/.config/tool");  // a relative value is ignored
}
#endif

}  // namespace
}  // namespace Core::FileTools
