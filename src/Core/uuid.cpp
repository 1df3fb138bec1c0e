/*
 * Converts between the 16 bytes of a Uuid and its hexadecimal text; both directions take the high
 * half of each byte first, so reading a written text gives the same bytes back.
 */
#include "Core/uuid.hpp"

#include "Core/error.hpp"

namespace Core {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string uuid_text(const Uuid& uuid) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < uuid.bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += digits[uuid.bytes[i] >> 4];
        text += digits[uuid.bytes[i] & 0xF];
    }
    return text;
}

Uuid parse_uuid(std::string_view text) {
    auto strip_prefix = [&text](std::string_view prefix) {
        if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    };
    strip_prefix("urn:");
    strip_prefix("uuid:");
    if (text.starts_with('{') && text.ends_with('}') && text.size() >= 2) {
        text.remove_prefix(1);
        text.remove_suffix(1);
    }
    Uuid uuid;
    std::size_t count = 0;
    for (char c : text) {
        if (c == '-') continue;
        const int digit = hex_digit(c);
        // The count test must come before the write below: a 33rd digit would index bytes[16],
        // past the end of the array.
        if (digit < 0 || count == 32) throw ValueError("badly formed hexadecimal UUID string");
        std::uint8_t& byte = uuid.bytes[count / 2];
        // The first digit of a pair overwrites the byte and the second is or-ed in: "1f" gives 16,
        // then 16 | 15 = 31.
        byte = static_cast<std::uint8_t>(count % 2 == 0 ? digit << 4 : byte | digit);
        ++count;
    }
    if (count != 32) throw ValueError("badly formed hexadecimal UUID string");
    return uuid;
}

}  // namespace Core
