// Byte-order marks and the zero-byte patterns of UTF-16 and UTF-32.
#include "Core/TextTools/detect_encoding_and_bom.hpp"

#include <gtest/gtest.h>

namespace Core::TextTools {
namespace {

using namespace std::string_literals;

// Order matters because patterns overlap. FF FE 00 00 starts with the UTF-16 LE mark, and "a" with
// three zeros starts like UTF-16 LE text, so the UTF-32 patterns must be tried before the UTF-16
// ones.
TEST(DetectEncodingAndBom, MarksPatternsAndOrder) {
    struct Case {
        const char* name;
        std::string bytes;
        // Both results are nullopt when nothing matches. An empty bom beside an encoding means
        // that zero bytes gave the encoding away and there is no mark to skip. In the row 00 00 0A
        // 00 the first two bytes already fit UTF-16 BE, a zero and then an x that is itself zero.
        std::optional<std::string> encoding;
        std::optional<std::string> bom;
    } cases[] = {
        {"UTF-32 BE mark", "\0\0\xFE\xFF\0\0\0a"s, "utf-32-be", "\0\0\xFE\xFF"s},
        {"UTF-32 BE zeros", "\0\0\0a"s, "utf-32-be", ""},
        {"UTF-32 LE mark before the UTF-16 LE one", "\xFF\xFE\0\0"s, "utf-32-le", "\xFF\xFE\0\0"s},
        {"UTF-32 LE zeros", "a\0\0\0"s, "utf-32-le", ""},
        {"UTF-16 BE mark", "\xFE\xFF\0a"s, "utf-16-be", "\xFE\xFF"},
        {"UTF-16 BE zero", "\0a"s, "utf-16-be", ""},
        {"UTF-16 LE mark",
         "\xFF\xFE"
         "a\0"s,
         "utf-16-le", "\xFF\xFE"},
        {"UTF-16 LE zero", "a\0b\0"s, "utf-16-le", ""},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "a",
         "utf-8", "\xEF\xBB\xBF"},
        {"four zeros", "\0\0\0\0"s, "utf-32-be", ""},
        // x is any byte but LF.
        {"LF is no x of UTF-16 LE", "\n\0"s, std::nullopt, std::nullopt},
        {"LF is no x of UTF-32 BE: UTF-16 BE instead", "\0\0\n\0"s, "utf-16-be", ""},
        {"shorter than any pattern", "a", std::nullopt, std::nullopt},
        {"UTF-8 has no pattern", "za\xC5\xBC", std::nullopt, std::nullopt},
        {"nothing", "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [encoding, bom] = detect_encoding_and_bom(c.bytes);
        EXPECT_EQ(encoding, c.encoding);
        EXPECT_EQ(bom, c.bom);
    }
}

}  // namespace
}  // namespace Core::TextTools
