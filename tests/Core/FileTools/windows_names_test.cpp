// Names that Windows refuses or reads as something else, refused on every
// system with a message that says why.
#include "Core/FileTools/windows_names.hpp"

#include <gtest/gtest.h>

#include "Core/error.hpp"

namespace Core::FileTools {
namespace {

TEST(WindowsNames, RefusedNamesAndTheirMessages) {
    // One character over the limit. The row that uses it puts "d/" in front, so the limit is
    // tested on a component.
    const std::string long_component(256, 'x');
    struct Case {
        std::string name;
        // The name is quoted in escaped form: a backslash appears doubled, a tab as \t and the
        // byte 0xff as \xff. Where several rules apply, the row fixes which one is reported:
        // "C:file.txt" is refused for its drive, not for holding ':'.
        std::string message;
    } cases[] = {
        {"CON", "'CON' names the reserved Windows device 'CON'"},
        {"bin/nul.txt", "'bin/nul.txt' names the reserved Windows device 'nul'"},
        {"Aux .tar.gz", "'Aux .tar.gz' names the reserved Windows device 'Aux'"},
        {"a/COM1", "'a/COM1' names the reserved Windows device 'COM1'"},
        {"lpt9.log/x", "'lpt9.log/x' names the reserved Windows device 'lpt9'"},
        {"COM\u00b9", "'COM\u00b9' names the reserved Windows device 'COM\u00b9'"},
        {"conout$", "'conout$' names the reserved Windows device 'conout$'"},
        {"dir./file",
         "'dir./file' has the component 'dir.', whose trailing dot or space Windows drops"},
        {"file ", "'file ' has the component 'file ', whose trailing dot or space Windows drops"},
        {"file.txt:stream",
         "'file.txt:stream' holds ':', which Windows reads as a drive or a data stream"},
        {"C:file.txt",
         "'C:file.txt' begins with a drive, which Windows reads as a path outside the "
         "destination directory"},
        {"c:/Windows/x",
         "'c:/Windows/x' begins with a drive, which Windows reads as a path outside "
         "the destination directory"},
        {"\\\\server\\share\\x",
         "'\\\\\\\\server\\\\share\\\\x' begins with a backslash, which "
         "Windows reads as a rooted or network path outside the "
         "destination directory"},
        {"bin\\tool.exe",
         "'bin\\\\tool.exe' holds a backslash, which Windows reads as a directory "
         "separator"},
        {"a/b?.txt", "'a/b?.txt' holds the character '?', which Windows does not allow in names"},
        {"a\"b", "'a\"b' holds the character '\"', which Windows does not allow in names"},
        {"tab\there",
         "'tab\\there' holds a control character, which Windows does not allow in names"},
        {"bad\xff.txt", "'bad\\xff.txt' is not valid UTF-8 text"},
        {"d/" + long_component, ("'d/" + long_component +
                                 "' has a component longer than 255 characters, which Windows "
                                 "does not allow")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same rules are reached in two ways, as an optional problem and as an exception. This
        // assertion ends the whole test at the first name that is let through, while the checks
        // below let later rows run.
        ASSERT_TRUE(windows_name_problem(c.name).has_value());
        try {
            check_windows_name(c.name);
            ADD_FAILURE() << "no failure";
        } catch (const ValueError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(WindowsNames, NamesWindowsWritesAsGiven) {
    // Device names only count as the whole stem; 255 characters, counted in
    // UTF-16 units, are still allowed.
    const std::string longest(255, 'y');
    // 127 characters of two units each make 254 units, so one "z" more reaches 255 exactly.
    std::string longest_wide;
    for (int i = 0; i < 127; ++i) longest_wide += "\xf0\x9f\x98\x80";  // two units each
    // The near misses show how narrow the device rule is: "com10" has a digit too many, "LPT" has
    // none, and "my.con" has the device name only after the dot. The components "." and ".." pass
    // although they end with a dot.
    for (const std::string& name :
         {std::string("bin/tool.exe"), std::string("CONSOLE.txt"), std::string("nul-device"),
          std::string("com10"), std::string("LPT"), std::string("my.con"), std::string(".hidden"),
          std::string("a/./b/../c"),
          std::string("Stra\xc3\x9f"
                      "e/\xe6\x97\xa5.txt"),
          longest, longest_wide + "z"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(windows_name_problem(name), std::nullopt);
        EXPECT_NO_THROW(check_windows_name(name));
    }
    // 254 + 2 = 256 units are refused although these are only 129 characters, so counting
    // characters would wrongly let the name through. Counting bytes would wrongly refuse the
    // 509-byte name above.
    EXPECT_NE(windows_name_problem(longest_wide + "zz"), std::nullopt);
}

}  // namespace
}  // namespace Core::FileTools
