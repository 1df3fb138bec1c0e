/*
 * Checks the text form of a member index and that reading is strict about it. The index lies
 * beside its archive and holds a format line, two sizes, and a line with offset and name for each
 * member. Writing refuses a name that the format cannot hold, while reading answers anything
 * malformed or missing with no index instead of an exception.
 */
#include "zazodeverovev/impl/member_index.hpp"

#include <gtest/gtest.h>

#include <string>

#include "Core/error.hpp"
#include "zazodeverovev/test_support.hpp"

namespace zazodeverovev::impl {
namespace {

using test_support::TempDir;

TEST(MemberIndex, WrittenAndReadBack) {
    TempDir dir;
    const auto file = member_index_file(dir.path() / "a.tar.xz");
    EXPECT_EQ(file, dir.path() / "a.tar.xz.members");
    const MemberIndex index{1234, 8192, {{"bin/a b.exe", 0}, {"bin/c", 2048}}};
    write_member_index(file, index);
    // The name is everything after the first space of its line, so a name may itself contain
    // spaces.
    EXPECT_EQ(TempDir::read_file(file),
              "veruvizaver-member-index 1\narchive-size 1234\ntar-size 8192\n0 bin/a b.exe\n2048 "
              "bin/c\n");
    const auto read = read_member_index(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->archive_size, 1234u);
    EXPECT_EQ(read->tar_size, 8192u);
    ASSERT_EQ(read->members.size(), 2u);
    EXPECT_EQ(read->members[1].name, "bin/c");
    EXPECT_EQ(read->members[1].offset, 2048u);

    // A line break in a name would start a new line of the index, so the writer must refuse it.
    EXPECT_THROW(write_member_index(file, {1, 2, {{"a\nb", 0}}}), Core::ValueError);
}

TEST(MemberIndex, AnythingButAWellFormedIndexIsNone) {
    TempDir dir;
    const std::string head = "veruvizaver-member-index 1\narchive-size 10\ntar-size 4096\n";
    const struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"another format", "veruvizaver-member-index 2\narchive-size 10\ntar-size 4096\n"},
        {"no sizes", "veruvizaver-member-index 1\n0 a\n"},
        {"a size that is no number",
         "veruvizaver-member-index 1\narchive-size 1x\ntar-size 4096\n"},
        {"offsets not ascending", head + "512 a\n512 b\n"},
        {"an offset beyond the tar stream", head + "4096 a\n"},
        {"a line without a name", head + "512\n"},
        {"a negative offset", head + "-1 a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(read_member_index(dir.write("i", c.text)));
    }
    EXPECT_FALSE(read_member_index(dir.path() / "missing"));
    EXPECT_TRUE(read_member_index(dir.write("i", head + "0 a\n1024 b c\n")));
}

}  // namespace
}  // namespace zazodeverovev::impl
