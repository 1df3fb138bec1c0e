/*
 * Fixes the JSON form of the two manifest types and the errors that reading them gives. Most tests
 * start from SAMPLE_TEXT, the exact text of sample_manifest(), and change one piece of it with
 * sample_with, so a change to the sample reaches many expected messages. Text that is not JSON and
 * JSON of the wrong shape are told apart by the cause inside the error, whereas a file that cannot
 * be opened or is not a regular one gives an OSError directly. The last test does the same for the
 * installer's manifest, which shares the version and the file list but not the other members.
 */
#include "zazodeverovev/impl/manifest.hpp"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "Core/FileTools/rel_path.hpp"
#include "Core/class_name.hpp"
#include "Core/json.hpp"
#include "Core/structuring/converter.hpp"
#include "zazodeverovev/impl/utils.hpp"
#include "zazodeverovev/test_support.hpp"
#include "zazodeverovev_installer/impl/manifest.hpp"

namespace zazodeverovev::impl {
namespace {

using namespace std::string_literals;

using Core::FileTools::RelPath;
using Core::structuring::StructureError;

// The offset is in seconds east of UTC, so 7200 is written as +02:00 and -19800 as -05:30.
Core::DateTime at(int day, int us, int offset) { return {{2023, 5, day}, {14, 3, 22, us, offset}}; }

// The values are picked for the edge cases of the format: letters outside ASCII, a version without
// a patch, keys that are not in alphabetical order, an empty file, and times with no, three and
// six digits of fraction.
Manifest sample_manifest() {
    Manifest m;
    m.app_name = "Tessel \xc3\x84 \xf0\x9d\x84\x9e";  // "Tessel Ä 𝄞"
    m.app_version = {3, 1, std::nullopt};
    m.archive_file = RelPath("sub/bin.tar.xz");
    m.archive_type = ArchiveKind("lzma");
    m.binaries.insert_or_assign(RelPath("z/last.dll"), {10, "ef46db3751d8e999", at(17, 0, 7200)});
    m.binaries.insert_or_assign(RelPath("a.exe"), {0, "0123456789abcdef", at(18, 5000, -19800)});
    m.binaries.insert_or_assign(RelPath("m/x.bin"), {7, "fedcba9876543210", at(19, 5001, 0)});
    return m;
}

const char* const SAMPLE_TEXT = R"({
    "app_name": "Tessel \u00c4 \ud834\udd1e",
    "app_version": {
        "major": 3,
        "minor": 1,
        "patch": null
    },
    "archive_file": "sub/bin.tar.xz",
    "archive_type": "lzma",
    "binaries": {
        "z/last.dll": {
            "size": 10,
            "hash": "ef46db3751d8e999",
            "mtime": "2023-05-17 14:03:22+02:00"
        },
        "a.exe": {
            "size": 0,
            "hash": "0123456789abcdef",
            "mtime": "2023-05-18 14:03:22.005-05:30"
        },
        "m/x.bin": {
            "size": 7,
            "hash": "fedcba9876543210",
            "mtime": "2023-05-19 14:03:22.005001+00:00"
        }
    }
})";

TEST(ManifestFile, WritesTheExactFormatAndReadsItBack) {
    test_support::TempDir dir;
    const auto file = dir.path() / "manifest.json";
    const Manifest m = sample_manifest();
    write_manifest_file(file, m);
    EXPECT_EQ(dir.read("manifest.json"), ::test_support::as_text_file(SAMPLE_TEXT));
    const Manifest back = read_manifest_file(file);
    EXPECT_EQ(back, m);
    // The order of the files and the offset are also checked apart from the comparison of the
    // whole manifests, so they stay covered whatever the equality of those types looks at.
    std::vector<std::string> keys;
    for (const auto& [k, v] : back.binaries) keys.push_back(k.str());
    EXPECT_EQ(keys, (std::vector<std::string>{"z/last.dll", "a.exe", "m/x.bin"}));
    EXPECT_EQ(back.binaries.find(RelPath("a.exe"))->mtime.time.utc_offset_seconds, -19800);
}

TEST(ManifestFile, EmptyBinariesAndNullArchiveType) {
    Manifest m;
    m.app_name = "x";
    m.archive_file = RelPath("a.7z");
    const std::string text = to_json(m);
    // An archive type that is not set is written as null, not left out, and an empty file list
    // stays on one line as {}.
    EXPECT_NE(text.find("\"archive_type\": null,\n    \"binaries\": {}\n}"), std::string::npos)
        << text;
    EXPECT_EQ(from_json<Manifest>(text), m);
}

/// The sample's text with one replacement.
std::string sample_with(std::string_view from, std::string_view to) {
    std::string text = SAMPLE_TEXT;
    // The first match is the one replaced, so the text to look for must be specific enough:
    // "a.exe" with its quotes, for example, matches the key alone. Without a match the expectation
    // fails and replace then throws std::out_of_range, which ends the test.
    const auto pos = text.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    return text.replace(pos, from.size(), to);
}

TEST(ManifestFile, RefusesWhatIsNotAManifest) {
    // The problems are compared as a whole list, so their number, wording and order all count.
    // Each ends with the path of the place in the JSON, where $ is the whole document and keys of
    // the file list stand in brackets, as in $.binaries['a.exe'].hash.
    struct Case {
        std::string what;
        std::string text;
        std::vector<std::string> problems;
    } cases[] = {
        {"extra top member",
         sample_with(R"("app_name")", R"("x": 1, "app_name")"),
         {"extra fields found (x) @ $"}},
        {"extra version member",
         sample_with(R"("major": 3)", R"("build": 9, "major": 3)"),
         {"extra fields found (build) @ $.app_version"}},
        {"extra file member",
         sample_with(R"("size": 10)", R"("size": 10, "mode": 1)"),
         {"extra fields found (mode) @ $.binaries['z/last.dll']"}},
        {"missing patch",
         sample_with(R"(,
        "patch": null)",
                     ""),
         {"required field missing @ $.app_version.patch"}},
        {"missing binaries",
         R"({"app_name": "x", "app_version": {"major": 1, "minor": 0, "patch": null},
             "archive_file": "a", "archive_type": null})",
         {"required field missing @ $.binaries"}},
        {"missing hash",
         sample_with(R"("hash": "0123456789abcdef",)", ""),
         {"required field missing @ $.binaries['a.exe'].hash"}},
        {"other archive type",
         sample_with(R"("lzma")", R"("zip")"),
         {"invalid value 'zip', expected one of '7zip', 'lzma' @ $.archive_type"}},
        {"mtime as a number",
         sample_with(R"("2023-05-18 14:03:22.005-05:30")", "5"),
         {"Cannot parse int (=5) as datetime @ $.binaries['a.exe'].mtime"}},
        {"mtime not a date",
         sample_with(R"("2023-05-18 14:03:22.005-05:30")", R"("soon")"),
         {"Invalid isoformat string: 'soon' @ $.binaries['a.exe'].mtime"}},
        {"absolute key",
         sample_with(R"("a.exe")", R"("/etc/a.exe")"),
         {"'/etc/a.exe' is not a relative path @ $.binaries['/etc/a.exe']"}},
        {"size as text",
         sample_with(R"("size": 7)", R"("size": "7")"),
         {"expected int, got str @ $.binaries['m/x.bin'].size"}},
        {"negative size",
         sample_with(R"("size": 7)", R"("size": -1)"),
         {"expected a size of 0 or more, got -1 @ $.binaries['m/x.bin'].size"}},
        {"two problems",
         sample_with(R"("minor": 1)", R"("minor": 1.5)").replace(0, 1, R"({"x": 0,)"),
         {"expected int, got Decimal @ $.app_version.minor", "extra fields found (x) @ $"}},
    };
    // The last case shows that reading does not stop at the first problem: the wrong minor
    // version, found deeper in the document, comes before the extra member of the document itself.
    // A missing patch is also a problem, although a patch of null is accepted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            from_json<Manifest>(c.text);
            ADD_FAILURE() << "read";
        } catch (const StructureError& e) {
            EXPECT_EQ(Core::structuring::transform_error(e), c.problems);
        }
    }
}

TEST(ManifestFile, RecordTypesAreNamedByTheirModule) {
    // These names end up in error messages, so moving a type to another module or renaming it
    // changes texts that users see.
    const struct {
        std::string name, expected;
    } cases[] = {
        {Core::class_name<Manifest>(), "zazodeverovev.impl.manifest.Manifest"},
        {Core::class_name<ArchiveKind>(), "zazodeverovev.impl.manifest.ArchiveKind"},
        {Core::class_name<FileInfo>(), "zazodeverovev.impl.file_info.FileInfo"},
        {Core::class_name<plinth::AppVersion>(), "plinth.app_version.AppVersion"},
        {Core::class_name<zazodeverovev_installer::impl::Manifest>(),
         "zazodeverovev_installer.impl.manifest.Manifest"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.name, c.expected);
    // As a failure to read a manifest names it.
    try {
        from_json<Manifest>("{}");
        FAIL() << "read";
    } catch (const StructureError& e) {
        // Searching backwards from position 0 can match at the start alone, so this tests for a
        // prefix and leaves the rest of the message open.
        EXPECT_EQ(std::string(e.what()).rfind("While structuring "
                                              "zazodeverovev.impl.manifest.Manifest:\n",
                                              0),
                  0u)
            << e.what();
    }
}

TEST(ManifestFile, ArchiveTypes) {
    for (const char* type : {"7zip", "lzma"}) {
        SCOPED_TRACE(type);
        const Manifest m =
            from_json<Manifest>(sample_with(R"("lzma")", std::string("\"") + type + "\""));
        EXPECT_EQ(m.archive_type->text(), type);
    }
    // Null is accepted and read as no archive type, unlike a name other than the two above, which
    // is refused.
    EXPECT_FALSE(from_json<Manifest>(sample_with(R"("lzma")", "null")).archive_type.has_value());
}

TEST(ManifestFile, MissingOrMalformedFileFails) {
    test_support::TempDir dir;
    // A file that is missing is reported as the system's own error with its number, without the
    // "Error reading manifest file" text that wraps faults in the content.
    try {
        read_manifest_file(dir.path() / "manifest.json");
        FAIL() << "read";
    } catch (const Core::OSError& e) {
        EXPECT_EQ(e.error_number(), ENOENT);
        EXPECT_NE(std::string(e.what()).find("manifest.json"), std::string::npos);
    }
    struct Case {
        std::string text;
        // Tells which cause is expected inside the error: true for text that is not valid JSON,
        // false for valid JSON of the wrong shape, such as an array where an object belongs. The
        // text with a zero byte needs the s suffix, because a plain literal would end at that byte
        // and the garbage behind it would be lost. The nested arrays must end in an ordinary error
        // too and not exhaust the stack.
        bool json_error;
    } cases[] = {{"{\"app_name\": ", true},
                 {"[]", false},
                 {SAMPLE_TEXT + std::string("x"), true},
                 {SAMPLE_TEXT + "\0garbage"s, true},
                 // 40 KB whose "mtime" is 20,000 nested arrays
                 {sample_with(R"("2023-05-18 14:03:22.005-05:30")",
                              std::string(20000, '[') + std::string(20000, ']')),
                  true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const auto file = dir.write("m.json", c.text);
        try {
            read_manifest_file(file);
            ADD_FAILURE() << "read";
        } catch (const Core::Error& e) {
            // The outer message is the same for both kinds of fault and names the file; the
            // details are in the cause.
            EXPECT_EQ(e.message(), "Error reading manifest file '" + file.string() + "'");
            if (c.json_error) {
                EXPECT_NE(Core::error_cast<Core::json::JSONDecodeError>(e.cause()), nullptr);
            } else {
                EXPECT_NE(Core::error_cast<StructureError>(e.cause()), nullptr);
            }
        }
    }
    EXPECT_THROW(read_manifest_file(dir.path()), Core::OSError);

#ifndef _WIN32  // Windows file systems hold no named pipes.
    const auto pipe = dir.path() / "pipe.json";
    // Without the pipe the rest would test nothing, so the test stops here if it cannot be made.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    test_support::PipeWriter writer(pipe, 1);
    try {
        read_manifest_file(pipe);
        ADD_FAILURE() << "read";
    } catch (const Core::OSError& e) {
        // The pipe must be turned down for its kind, before anything that comes out of it is taken
        // for a manifest.
        EXPECT_STREQ(e.what(), ("'" + pipe.string() + "' is not a regular file").c_str());
    }
#endif
}

TEST(ManifestFile, SizesThatAddUpBeyondSixtyFourBitsAreRefused) {
    test_support::TempDir dir;
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // The sample's sizes are 10, 0 and 7: the first and last are replaced.
    auto with_sizes = [](std::int64_t first, std::int64_t last) {
        std::string text = sample_with(R"("size": 10)", R"("size": )" + std::to_string(first));
        // The 9 is the length of the text "size": 7 with its quotes. The search starts at the
        // front again, so a first size that begins with the digit 7 would be replaced instead of
        // the last one; the sizes used below begin with 9.
        return text.replace(text.find(R"("size": 7)"), 9, R"("size": )" + std::to_string(last));
    };
    // The limit itself is still accepted: (largest - 7) + 0 + 7 is exactly the largest 64-bit
    // value.
    EXPECT_EQ(
        total_size(read_manifest_file(dir.write("m.json", with_sizes(largest - 7, 7))).binaries),
        largest);

    // Each size fits in 64 bits by itself but their sum does not, so the check has to notice the
    // overflow while adding, and it does so on reading, before total_size is called.
    const auto file = dir.write("m.json", with_sizes(largest, largest));
    try {
        read_manifest_file(file);
        FAIL() << "read";
    } catch (const Core::Error& e) {
        EXPECT_EQ(e.message(), "Error reading manifest file '" + file.string() + "'");
        EXPECT_EQ(Core::error_text(e.cause()),
                  "the sizes of the files add up to more than 9223372036854775807 bytes");
    }
}

TEST(InstallerManifest, RoundTripAndFormat) {
    test_support::TempDir dir;
    zazodeverovev_installer::impl::Manifest m;
    m.parent_app = "Tessel";
    m.app_version.major = 1;
    m.app_version.minor = 2;
    m.app_version.patch = "rc2";
    m.binaries = sample_manifest().binaries;
    const auto file = dir.path() / "installed.json";
    zazodeverovev_installer::impl::write_manifest_file(file, m);
    const std::string text = dir.read("installed.json");
    // Only the start of the text is compared, which settles the order of the first two members and
    // the indentation.
    EXPECT_EQ(text.rfind(::test_support::as_text_file("{\n    \"parent_app\": \"Tessel\",\n    "
                                                      "\"app_version\": {\n        \"major\": 1,"),
                         0),
              0u)
        << text;
    EXPECT_EQ(zazodeverovev_installer::impl::read_manifest_file(file), m);
    // A binaries manifest is not an installer manifest.
    dir.write("m.json", SAMPLE_TEXT);
    try {
        zazodeverovev_installer::impl::read_manifest_file(dir.path() / "m.json");
        FAIL() << "read";
    } catch (const Core::Error& e) {
        ASSERT_NE(Core::error_cast<StructureError>(e.cause()), nullptr);
        // The version and the file list have the same names in both manifests, so they give no
        // problem; the one member the installer needs and the three it does not know remain.
        EXPECT_EQ(Core::structuring::transform_error(*Core::error_cast<StructureError>(e.cause())),
                  (std::vector<std::string>{
                      "required field missing @ $.parent_app",
                      "extra fields found (app_name, archive_file, archive_type) @ $"}));
    }
}

}  // namespace
}  // namespace zazodeverovev::impl
