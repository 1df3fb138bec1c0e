/*
 * Exercises the lookup of files beside the program, wildcard matching, the gathering of files
 * under a directory and the JSON form of such a list. The file tests build real trees in temporary
 * directories. A list of source paths with destination directories is gathered, placed under a
 * further directory, written and read back, and the tests compare that value after those steps.
 * The first test replaces the process arguments, on which the program directory depends.
 */
#include "Core/resources.hpp"

#include <gtest/gtest.h>

#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "Core/json.hpp"
#include "Core/process_arguments.hpp"
#include "support/process_arguments.hpp"
#include "zazodeverovev/test_support.hpp"

namespace Core::resources {
namespace {

namespace fs = std::filesystem;
using FileTools::RelPath;
using zazodeverovev::test_support::TempDir;

TEST(GetResourcePath, BesideTheProgramAsStarted) {
    // Constructed before the first set_process_arguments call, while the arguments are still those
    // the test program had.
    test_support::KeepProcessArguments keep;
    const char* relative[] = {"tools/bin/veruvizaver", "x"};
    set_process_arguments(2, relative);
    EXPECT_EQ(get_program_dir(), fs::path("tools/bin"));
    EXPECT_EQ(get_resource_path(".veruvizaver"), fs::path("tools/bin/.veruvizaver"));
    // Found on the search path: the running executable's own directory.
    const char* bare[] = {"veruvizaver"};
    set_process_arguments(1, bare);
    const fs::path found = get_resource_path(".veruvizaver");
    // A bare name holds no directory to compare with, so the checks are that the path is absolute,
    // lies in an existing directory and agrees with get_program_dir. The resource itself need not
    // exist.
    EXPECT_TRUE(found.is_absolute()) << found;
    EXPECT_EQ(found.filename(), ".veruvizaver");
    EXPECT_TRUE(fs::exists(found.parent_path()));
    EXPECT_EQ(get_program_dir(), found.parent_path());
}

// The pattern must cover the whole name, and case counts. An unclosed bracket stands for itself.
// For "*a*b" and "xxaxxbb" the second star has to take "xxb", so a matcher that settles for the
// first b fails.
TEST(WildcardMatch, Table) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything.dll", true},
        {"*.dll", "a.dll", true},
        {"*.dll", "a.dll.bak", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"[ab]*", "box", true},
        {"[!ab]*", "box", false},
        {"[a-c]1", "b1", true},
        {"[a-c]1", "d1", false},
        {"*a*b", "xxaxxbb", true},
        {"[x", "[x", true},
        {"", "", true},
        {"", "a", false},
        {"*.DLL", "a.dll", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match);
    }
}

TEST(GatherFiles, RegularFilesByNameOrderWithTheirDirectories) {
    TempDir dir;
    dir.write("root/b.dll", "");
    dir.write("root/a.txt", "");
    dir.write("root/sub/c.dll", "");
    dir.write("root/sub/deeper/d.dll", "");
    dir.write("root/z.dll", "");
    dir.write("elsewhere/e.dll", "");
#ifndef _WIN32  // links need a privilege on Windows
    // The expected list has no e.dll, so a linked directory must not be entered. Without the link
    // the same list holds.
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "root" / "link");
#endif
    const fs::path root = dir.path() / "root";
    const Toc all = gather_files(root);
    std::vector<std::pair<std::string, std::string>> got;
    for (const TocEntry& e : all)
        got.emplace_back(fs::relative(e.source, root).generic_string(), e.dest_dir.str());
    // Directories sort in among the files: sub comes before z.dll, whatever the order of writing.
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, std::string>>{{"a.txt", "."},
                                                                {"b.dll", "."},
                                                                {"sub/c.dll", "sub"},
                                                                {"sub/deeper/d.dll", "sub/deeper"},
                                                                {"z.dll", "."}}));
    EXPECT_EQ(gather_files(root, "*.txt"), (Toc{{root / "a.txt", RelPath()}}));
    EXPECT_THROW(gather_files(dir.path() / "missing"), OSError);
}

TEST(TocFile, RoundTripAndPlacement) {
    TempDir dir;
    const fs::path other = Platform::path_from_text("/src/b \xc3\xa4.txt");
    const Toc toc{{"/src/a.dll", RelPath("bin")}, {other, RelPath()}};
    // The prefix goes before each destination: "bin" becomes "app/x/bin" and the empty path
    // "app/x". Sources stay as they are.
    const Toc placed = files_placed_in(toc, RelPath("app/x"));
    EXPECT_EQ(placed, (Toc{{"/src/a.dll", RelPath("app/x/bin")}, {other, RelPath("app/x")}}));
    const fs::path file = dir.path() / "toc.json";
    write_toc_file(placed, file);
    EXPECT_EQ(
        dir.read("toc.json"),
        ::test_support::as_text_file(
            "[\n    [\n        \"/src/a.dll\",\n        \"app/x/bin\"\n    ],\n    [\n        "
            "\"/src/b \xc3\xa4.txt\",\n"
            "        \"app/x\"\n    ]\n]"));
    EXPECT_EQ(read_toc_file(file), placed);
}

TEST(TocFile, RefusesOtherData) {
    TempDir dir;
    // All of these parse as JSON but are not lists of two strings, hence ValueError and not a
    // decoding error.
    for (const char* text : {"{}", "[[\"a\"]]", "[[\"a\", 1]]", "[\"a\"]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(read_toc_file(dir.write("t.json", text)), ValueError);
    }
    EXPECT_THROW(read_toc_file(dir.write("t.json", "[")), json::JSONDecodeError);
    EXPECT_THROW(read_toc_file(dir.path() / "missing.json"), OSError);
}

}  // namespace
}  // namespace Core::resources
