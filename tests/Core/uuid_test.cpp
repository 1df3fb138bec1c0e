/*
 * Reads UUIDs from text and writes them back. The accepted spellings must give the same bytes and
 * one lower-case hyphenated form, and other texts must fail with the same ValueError message.
 */
#include "Core/uuid.hpp"

#include <gtest/gtest.h>

#include "Core/error.hpp"

namespace Core {
namespace {

// Case, braces, the urn:uuid: prefix and the places of the hyphens make no difference, as the last
// form with its groups of four shows.
TEST(Uuid, ReadFromItsUsualFormsAndWrittenHyphenated) {
    const char* const forms[] = {
        "12345678-9abc-def0-0123-456789abcdef",
        "12345678-9ABC-DEF0-0123-456789ABCDEF",
        "123456789abcdef00123456789abcdef",
        "{12345678-9abc-def0-0123-456789abcdef}",
        "urn:uuid:12345678-9abc-def0-0123-456789abcdef",
        "1234-5678-9abc-def0-0123-4567-89ab-cdef",
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const Uuid uuid = parse_uuid(form);
        // The first and last bytes show that the digits are stored in reading order: 12 goes to
        // byte 0 and ef to byte 15.
        EXPECT_EQ(uuid.bytes[0], 0x12);
        EXPECT_EQ(uuid.bytes[15], 0xef);
        EXPECT_EQ(uuid_text(uuid), "12345678-9abc-def0-0123-456789abcdef");
    }
}

// Besides a wrong number of digits, this covers a letter that is no hex digit, spaces as
// separators, a brace left open and a 0x prefix.
TEST(Uuid, AnythingElseIsRefused) {
    const char* const texts[] = {
        "",
        "12345678-9abc-def0-0123-456789abcde",    // 31 digits
        "12345678-9abc-def0-0123-456789abcdef0",  // 33 digits
        "12345678-9abc-def0-0123-456789abcdeg",
        "12345678 9abc def0 0123 456789abcdef",
        "{12345678-9abc-def0-0123-456789abcdef",
        "0x12345678-9abc-def0-0123-456789abcdef",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        try {
            parse_uuid(text);
            // Does not leave the test, so the remaining texts are still tried.
            ADD_FAILURE() << "read";
        } catch (const ValueError& e) {
            EXPECT_STREQ(e.what(), "badly formed hexadecimal UUID string");
        }
    }
}

}  // namespace
}  // namespace Core
