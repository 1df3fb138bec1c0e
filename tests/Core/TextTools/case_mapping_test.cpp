#include "Core/TextTools/case_mapping.hpp"

#include <gtest/gtest.h>

namespace Core::TextTools {
namespace {

TEST(CaseMappingTest, FullMappingsWithContext) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
        const char* title;
        const char* capitalize;
        const char* swapcase;
        const char* casefold;
    };
    const Case cases[] = {
        {"", "", "", "", "", "", ""},
        {"Path", "PATH", "path", "Path", "Path", "pATH", "path"},
        // Sharp s: one character becomes two, except in lower case.
        {"Straße", "STRASSE", "straße", "Straße", "Straße", "sTRASSE", "strasse"},
        {"\u1e9e", "\u1e9e", "\u00df", "\u1e9e", "\u1e9e", "\u00df", "ss"},
        // Title-case digraph: neither upper nor lower case for swapcase.
        {"\u01c5emal \u01c6", "\u01c4EMAL \u01c4", "\u01c6emal \u01c6", "\u01c5emal \u01c5",
         "\u01c5emal \u01c6", "\u01c5EMAL \u01c4", "\u01c6emal \u01c6"},
        // Capital sigma ends a word as final sigma; before a letter it does not.
        {"ΟΔΟΣ ΟΔΟΣ. ΣΑ", "ΟΔΟΣ ΟΔΟΣ. ΣΑ", "οδος οδος. σα", "Οδος Οδος. Σα", "Οδος οδος. σα",
         "οδος οδος. σα", "οδοσ οδοσ. σα"},
        {"σς", "ΣΣ", "σς", "Σς", "Σς", "ΣΣ", "σσ"},
        // An apostrophe does not join words for title case.
        {"they're bill's", "THEY'RE BILL'S", "they're bill's", "They'Re Bill'S", "They're bill's",
         "THEY'RE BILL'S", "they're bill's"},
        {"\ufb01re \u0149", "FIRE \u02bcN", "\ufb01re \u0149", "Fire \u02bcN", "Fire \u0149",
         "FIRE \u02bcN", "fire \u02bcn"},
        // Dotted capital I lowers and folds to "i" with a combining dot; the
        // dotless i stays dotless when folded.
        {"\u0130stanbul \u0131", "\u0130STANBUL I", "i\u0307stanbul \u0131", "\u0130stanbul I",
         "\u0130stanbul \u0131", "i\u0307STANBUL I", "i\u0307stanbul \u0131"},
        {"\u1fb3 \u1fbc", "\u0391\u0399 \u0391\u0399", "\u1fb3 \u1fb3", "\u1fbc \u1fbc",
         "\u1fbc \u1fb3", "\u0391\u0399 \u1fbc", "\u03b1\u03b9 \u03b1\u03b9"},
        // Circled letters have case without being letters.
        {"\u24b6\u24d1", "\u24b6\u24b7", "\u24d0\u24d1", "\u24b6\u24d1", "\u24b6\u24d1",
         "\u24d0\u24b7", "\u24d0\u24d1"},
        // No normalisation: a combining accent stays as it is.
        {"E\u0301", "E\u0301", "e\u0301", "E\u0301", "E\u0301", "e\u0301", "e\u0301"},
        // Bytes that are not UTF-8 are kept.
        {"a\xff\xc3Z", "A\xff\xc3Z", "a\xff\xc3z", "A\xff\xc3Z", "A\xff\xc3z", "A\xff\xc3z",
         "a\xff\xc3z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(upper(c.text), c.upper);
        EXPECT_EQ(lower(c.text), c.lower);
        EXPECT_EQ(title(c.text), c.title);
        EXPECT_EQ(capitalize(c.text), c.capitalize);
        EXPECT_EQ(swapcase(c.text), c.swapcase);
        EXPECT_EQ(casefold(c.text), c.casefold);
    }
}

}  // namespace
}  // namespace Core::TextTools
