/*
 * Checks that a command line is shown so that its items can be told apart again, with quotes added
 * where an item needs them. One item goes through format_cmdline_arg, and a list of strings,
 * values or paths is joined with spaces.
 */
#include "Core/CmdLine/format_cmdline.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "Core/value.hpp"

namespace Core::CmdLine {
namespace {

TEST(FormatCmdlineTest, QuotesByTheCRuntimeRules) {
    struct Case {
        std::string item;
        std::string shown;
    };
    // Blanks or an empty item call for quotes. Backslashes stay single unless a quote follows:
    // "ends two\\" doubles both before its closing quote, while "a\\" gets no quotes and stays as
    // it is. A newline is shown as \n and needs no quotes by itself.
    const Case cases[] = {
        {"plain", "plain"},
        {"", "\"\""},
        {"C:\\Program Files\\x", "\"C:\\Program Files\\x\""},
        {"tab\there", "\"tab\there\""},
        {"a\\b", "a\\b"},
        {"a\\\\", "a\\\\"},
        {"dir with space\\", "\"dir with space\\\\\""},
        {"ends two\\\\", "\"ends two\\\\\\\\\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\\"b", "a\\\\\\\"b"},
        {"line\nfeed", "line\\nfeed"},
        {"two words\nx", "\"two words\\nx\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(format_cmdline_arg(c.item), c.shown);
        EXPECT_EQ(format_cmdline({"prog", c.item}), "prog " + c.shown);
    }
}

TEST(FormatCmdlineTest, ItemsOfAnyKind) {
    EXPECT_EQ(format_cmdline({"zorbmanager", "extract", "C:/my dir"}),
              "zorbmanager extract \"C:/my dir\"");
    std::vector<Value> values = {"copy", 3, 1.5, Value(), "a b"};
    EXPECT_EQ(format_cmdline(values), "copy 3 1.5 None \"a b\"");
    std::vector<std::filesystem::path> paths = {"/bin/tool", "/tmp/x y"};
    EXPECT_EQ(format_cmdline(paths), "/bin/tool \"/tmp/x y\"");
    EXPECT_EQ(format_cmdline_arg(Value(2)), "2");
    EXPECT_EQ(format_cmdline(std::vector<std::string>{}), "");
}

}  // namespace
}  // namespace Core::CmdLine
