// Encoding names that end in "bom" turned into "sig" names.
#include "Core/App/fix_bom_encoding_name.hpp"

#include <gtest/gtest.h>

namespace Core::App {
namespace {

TEST(FixedBomEncodingName, OnlyAWordAtTheEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"utf-8-bom", "utf-8-sig"},
        {"UTF-8 BOM ", "UTF-8 sig "},
        {"utf-8-Bom\t\n", "utf-8-sig\t\n"},
        {"utf-8.bom", "utf-8.sig"},
        {"bom", "sig"},
        // Preceded by a letter, a digit or "_": unchanged.
        {"utf8bom", "utf8bom"},
        {"utf_8_bom", "utf_8_bom"},
        {"utf-8-ébom", "utf-8-ébom"},
        {"utf-8-bom-x", "utf-8-bom-x"},
        {"utf-8-boms", "utf-8-boms"},
        {"bo", "bo"},
        {"", ""},
    };
    for (const auto& [name, fixed] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fixed_bom_encoding_name(name), fixed);
        // Remembered, and the same the second time.
        EXPECT_EQ(fixed_bom_encoding_name(name), fixed);
    }
}

}  // namespace
}  // namespace Core::App
