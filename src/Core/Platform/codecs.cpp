/*
 * Looks up text encodings by name and converts between their bytes and UTF-8 text. A name is
 * normalized and matched against a constant table, and the entry's `Kind` then selects the
 * conversion. Decoding first strips a byte order mark where the encoding calls for one, then runs
 * one decoder that appends to a shared `Output`, which either substitutes or throws on bad input.
 * Encoding walks the UTF-8 text one character at a time and writes "?" for what does not fit. Code
 * pages take the same path up to the last step, which is handed to the system functions.
 */
#include "Core/Platform/codecs.hpp"

#include <cstdint>
#include <cstdio>

#include "Core/TextTools/detail/unicode.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Core::Platform {

namespace {

// Selects the conversion in `decode` and `TextEncoder`. `utf_16` and `utf_32` read and write a
// byte order mark; their `_le` and `_be` forms fix the order by name, so a leading mark is decoded
// as an ordinary character.
enum class Kind {
    ascii,
    latin_1,
    utf_8,
    utf_8_sig,
    utf_16,
    utf_16_le,
    utf_16_be,
    utf_32,
    utf_32_le,
    utf_32_be,
    code_page,
};

// One encoding of the table. `name` is normalized at each comparison but `aliases` are compared as
// written, so an alias that is not already in normalized form would never match.
struct Entry {
    std::string_view name;
    Kind kind;
    /// Other names, normalized, separated by blanks.
    std::string_view aliases;
    // Read only for `Kind::code_page`; the other kinds keep this empty default.
    detail::CodePage page{nullptr, 0, false};
};

// Only encodings that both iconv and the Windows code pages decode; the
// canonical names and aliases are those users know from other tools.
constexpr Entry REGISTRY[] = {
    {"utf-8", Kind::utf_8, "u8 utf utf8 utf8_ucs2 utf8_ucs4 cp65001"},
    {"utf-8-sig", Kind::utf_8_sig, ""},
    {"utf-16", Kind::utf_16, "u16 utf16"},
    {"utf-16-le", Kind::utf_16_le, "utf_16le unicodelittleunmarked"},
    {"utf-16-be", Kind::utf_16_be, "utf_16be unicodebigunmarked"},
    {"utf-32", Kind::utf_32, "u32 utf32"},
    {"utf-32-le", Kind::utf_32_le, "utf_32le"},
    {"utf-32-be", Kind::utf_32_be, "utf_32be"},
    {"ascii", Kind::ascii,
     "646 ansi_x3.4_1968 ansi_x3_4_1968 ansi_x3.4_1986 cp367 csascii ibm367 iso646_us "
     "iso_646.irv_1991 iso_ir_6 us us_ascii"},
    {"iso8859-1", Kind::latin_1,
     "8859 cp819 csisolatin1 ibm819 iso8859 iso_8859_1 iso_8859_1_1987 iso_ir_100 l1 latin "
     "latin1 latin_1"},
    {"iso8859-2",
     Kind::code_page,
     "csisolatin2 iso_8859_2 iso_8859_2_1987 iso_ir_101 l2 latin2",
     {"ISO-8859-2", 28592, false}},
    {"iso8859-5",
     Kind::code_page,
     "csisolatincyrillic cyrillic iso_8859_5 iso_8859_5_1988 iso_ir_144",
     {"ISO-8859-5", 28595, false}},
    {"iso8859-7",
     Kind::code_page,
     "csisolatingreek ecma_118 elot_928 greek greek8 iso_8859_7 iso_8859_7_1987 iso_ir_126",
     {"ISO-8859-7", 28597, false}},
    {"iso8859-9",
     Kind::code_page,
     "csisolatin5 iso_8859_9 iso_8859_9_1989 iso_ir_148 l5 latin5",
     {"ISO-8859-9", 28599, false}},
    {"iso8859-13", Kind::code_page, "iso_8859_13 l7 latin7", {"ISO-8859-13", 28603, false}},
    {"iso8859-15", Kind::code_page, "iso_8859_15 l9 latin9", {"ISO-8859-15", 28605, false}},
    {"cp437", Kind::code_page, "437 cspc8codepage437 ibm437", {"CP437", 437, false}},
    {"cp850", Kind::code_page, "850 cspc850multilingual ibm850", {"CP850", 850, false}},
    {"cp852", Kind::code_page, "852 cspcp852 ibm852", {"CP852", 852, false}},
    {"cp866", Kind::code_page, "866 csibm866 ibm866", {"CP866", 866, false}},
    {"cp874", Kind::code_page, "874 windows_874", {"CP874", 874, false}},
    {"cp1250", Kind::code_page, "1250 windows_1250", {"CP1250", 1250, false}},
    {"cp1251", Kind::code_page, "1251 windows_1251", {"CP1251", 1251, false}},
    {"cp1252", Kind::code_page, "1252 windows_1252", {"CP1252", 1252, false}},
    {"cp1253", Kind::code_page, "1253 windows_1253", {"CP1253", 1253, false}},
    {"cp1254", Kind::code_page, "1254 windows_1254", {"CP1254", 1254, false}},
    {"cp1255", Kind::code_page, "1255 windows_1255", {"CP1255", 1255, false}},
    {"cp1256", Kind::code_page, "1256 windows_1256", {"CP1256", 1256, false}},
    {"cp1257", Kind::code_page, "1257 windows_1257", {"CP1257", 1257, false}},
    {"cp1258", Kind::code_page, "1258 windows_1258", {"CP1258", 1258, false}},
    {"koi8-r", Kind::code_page, "cskoi8r", {"KOI8-R", 20866, false}},
    {"koi8-u", Kind::code_page, "", {"KOI8-U", 21866, false}},
    {"cp932", Kind::code_page, "932 ms932 mskanji ms_kanji", {"CP932", 932, true}},
    {"gbk", Kind::code_page, "936 cp936 ms936", {"CP936", 936, true}},
    {"cp949", Kind::code_page, "949 ms949 uhc", {"CP949", 949, true}},
    {"cp950", Kind::code_page, "950 ms950", {"CP950", 950, true}},
};

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Upper-case letters count as punctuation here, so the caller must lower the text first.
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Lower case; each run of characters other than letters, digits and "."
// becomes one "_", none at either end.
std::string normalized(std::string_view name) {
    std::string out;
    // A separator is only remembered here and written when the next kept character arrives. That
    // merges runs and drops a trailing one, while the check for an empty `out` drops a leading
    // one: " Windows--1250 " becomes "windows_1250".
    bool punctuation = false;
    for (char c : TextTools::detail::ascii_lower(name)) {
        if (is_ascii_alnum(c) || c == '.') {
            if (punctuation && !out.empty()) out += '_';
            out += c;
            punctuation = false;
        } else {
            punctuation = true;
        }
    }
    return out;
}

bool entry_has_name(const Entry& entry, std::string_view name) {
    if (normalized(entry.name) == name) return true;
    std::string_view aliases = entry.aliases;
    while (!aliases.empty()) {
        size_t blank = aliases.find(' ');
        // For the last alias `blank` is npos, and `substr` then takes all that is left.
        if (aliases.substr(0, blank) == name) return true;
        if (blank == std::string_view::npos) break;
        aliases.remove_prefix(blank + 1);
    }
    return false;
}

// The answer points into `REGISTRY`, so it stays valid for the whole run and can be turned into an
// index. A name with no letter, digit or dot gives an empty key or only "_" and "." characters,
// which match no entry.
const Entry* find_entry(std::string_view name) {
    std::string key = normalized(name);
    // The key is tried with its dots first because some aliases contain them, such as
    // "ansi_x3.4_1968". Only if that fails are the dots replaced: "iso_8859.1" is found in the
    // second round as "iso_8859_1".
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (const Entry& entry : REGISTRY) {
            if (entry_has_name(entry, key)) return &entry;
        }
        // Then with "." as "_" too ("iso_646.irv_1991" as "iso_646_irv_1991").
        if (key.find('.') == std::string::npos) break;
        for (char& c : key) c = c == '.' ? '_' : c;
    }
    return nullptr;
}

// Where decoded text goes, and what becomes of an invalid sequence.
class Output {
  public:
    // Keeps views of the codec name and the data, so both must outlive the object. `position_base`
    // is the offset of `bytes` within the caller's data: with a three-byte mark removed, a fault
    // at index 1 is reported as position 4.
    Output(std::string_view codec, std::string_view bytes, DecodeErrors errors,
           std::size_t position_base)
        : codec_(codec), bytes_(bytes), errors_(errors), base_(position_base) {
        text.reserve(bytes.size());
    }

    /// The bytes [start, end) are invalid for `reason`.
    void invalid(std::size_t start, std::size_t end, const char* reason) {
        // With `replace` this returns, so a decoder must move past the bad bytes itself; with
        // `strict` it always leaves by the exception.
        if (errors_ == DecodeErrors::replace) {
            text += REPLACEMENT;
            return;
        }
        std::string codec = "'" + std::string(codec_) + "' codec can't decode ";
        char where[96];
        if (end - start == 1) {
            std::snprintf(where, sizeof where, "byte 0x%02x in position %zu: ",
                          static_cast<unsigned char>(bytes_[start]), base_ + start);
        } else {
            // `end` is exclusive but the message names the last bad byte, so [2, 4) reads "2-3".
            // Even with two 20-digit positions the text has 61 characters and fits `where`.
            std::snprintf(where, sizeof where, "bytes in position %zu-%zu: ", base_ + start,
                          base_ + end - 1);
        }
        throw CodecError(codec + where + reason);
    }

    std::string text;

  private:
    std::string_view codec_;
    std::string_view bytes_;
    DecodeErrors errors_;
    std::size_t base_;
};

void decode_ascii(std::string_view bytes, Output& out) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out.text += bytes[i];
        } else {
            out.invalid(i, i + 1, "ordinal not in range(128)");
        }
    }
}

void decode_latin_1(std::string_view bytes, Output& out) {
    // Each byte value is its own code point, so no input is invalid. The cast keeps bytes from
    // 0x80 up from turning negative where `char` is signed: 0xE9 becomes U+00E9, written as C3 A9.
    for (char c : bytes) TextTools::append_utf8(out.text, static_cast<unsigned char>(c));
}

// Checks the input and copies it in whole runs, since valid UTF-8 needs no conversion. `i` scans
// ahead while `valid_from` stays at the first byte not yet copied.
void decode_utf_8(std::string_view bytes, Output& out) {
    const size_t n = bytes.size();
    auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    size_t valid_from = 0;  // start of the valid run not yet copied
    size_t i = 0;
    while (i < n) {
        unsigned char lead = byte(i);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Length of the sequence and the range of its second byte; the
        // ranges leave out overlong forms, surrogates and code points
        // beyond U+10FFFF.
        size_t length = 0;
        // These bounds apply to the second byte only; later bytes use the full 0x80 to 0xBF. After
        // E0 the lower bound rises to A0, because E0 9F BF would spell U+07FF, which fits in two
        // bytes. After F4 the upper bound is 8F, because F4 8F BF BF is U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        const char* reason = nullptr;
        // At least the lead byte is consumed on a fault, so the scan always advances.
        size_t bad_end = i + 1;
        if (length == 0) {
            reason = "invalid start byte";
        } else {
            for (size_t k = 1; k < length; ++k) {
                if (i + k >= n) {
                    reason = "unexpected end of data";
                    // The rest of the data is one cut-off sequence, so it gives a single fault and
                    // ends the loop.
                    bad_end = n;
                    break;
                }
                unsigned char c = byte(i + k);
                if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) {
                    reason = "invalid continuation byte";
                    // The byte that broke the sequence is left out of the fault and examined again
                    // as a possible start. In E2 82 41 the first two bytes become one U+FFFD and
                    // the "A" survives.
                    bad_end = i + k;
                    break;
                }
            }
        }
        if (reason == nullptr) {
            i += length;
            continue;
        }
        // The pending valid run must be written before the fault is handled, or the replacement
        // character would land ahead of the text that precedes it.
        out.text.append(bytes.substr(valid_from, i - valid_from));
        out.invalid(i, bad_end, reason);
        i = bad_end;
        valid_from = i;
    }
    // Copies the run after the last fault, which is the whole input when there was none.
    out.text.append(bytes.substr(valid_from));
}

void decode_utf_16(std::string_view bytes, bool big_endian, Output& out) {
    const size_t n = bytes.size();
    auto unit = [&](size_t i) -> uint32_t {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return big_endian ? (b0 << 8 | b1) : (b1 << 8 | b0);
    };
    size_t i = 0;
    while (i < n) {
        // One odd byte is left over. This check also guarantees that `unit(i)` has two bytes to
        // read.
        if (n - i < 2) {
            out.invalid(i, n, "truncated data");
            break;
        }
        uint32_t u = unit(i);
        if (u < 0xD800 || u > 0xDFFF) {
            TextTools::append_utf8(out.text, u);
            // A low surrogate is consumed as a lone unit below, since a valid pair would have
            // taken it together with its high half.
            i += 2;
        } else if (u >= 0xDC00) {
            out.invalid(i, i + 2, "illegal encoding");
            // A high surrogate needs two more bytes. A remainder of two or three bytes is reported
            // as one fault up to the end, and the check keeps `unit(i + 2)` inside the data.
            i += 2;
        } else if (n - i < 4) {
            out.invalid(i, n, "unexpected end of data");
            break;
        } else if (uint32_t u2 = unit(i + 2); u2 >= 0xDC00 && u2 <= 0xDFFF) {
            // Each half carries ten bits above U+FFFF: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = U+1F600.
            TextTools::append_utf8(out.text, 0x10000 + ((u - 0xD800) << 10) + (u2 - 0xDC00));
            i += 4;
        } else {
            // Only the high surrogate is dropped. The unit after it is read again, so D83D 0041
            // still yields the "A".
            out.invalid(i, i + 2, "illegal UTF-16 surrogate");
            i += 2;
        }
    }
}

void decode_utf_32(std::string_view bytes, bool big_endian, Output& out) {
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        if (n - i < 4) {
            out.invalid(i, n, "truncated data");
            break;
        }
        uint32_t cp = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Takes the most significant byte first in either order, so little-endian data is read
            // from index 3 down to 0: 41 00 00 00 becomes 0x41.
            uint32_t b = static_cast<unsigned char>(bytes[i + (big_endian ? k : 3 - k)]);
            cp = cp << 8 | b;
        }
        if (cp > 0x10FFFF) {
            out.invalid(i, i + 4, "code point not in range(0x110000)");
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            out.invalid(i, i + 4, "code point in surrogate code point range(0xd800, 0xe000)");
        } else {
            TextTools::append_utf8(out.text, cp);
        }
        // Bad units also advance by four bytes, which keeps later units aligned.
        i += 4;
    }
}

void decode_with_code_page(const Entry& entry, std::string_view bytes, Output& out,
                           DecodeErrors errors) {
    // With `replace` the system decoder substitutes by itself and reports no fault, so a fault
    // here means strict decoding and the call to `invalid` below throws.
    auto fault =
        detail::decode_code_page(entry.page, bytes, errors == DecodeErrors::replace, out.text);
    if (!fault) return;
    const char* reason = !entry.page.multibyte ? "character maps to <undefined>"
                         : fault->truncated    ? "incomplete multibyte sequence"
                                               : "illegal multibyte sequence";
    out.invalid(fault->position, fault->position + fault->length, reason);
}

// The byte order of "utf-16" or "utf-32" data from its leading mark (which
// is then dropped); little-endian without one.
bool take_byte_order_mark(std::string_view& bytes, std::size_t& base, std::string_view big_mark,
                          std::string_view little_mark) {
    // `bytes` and `base` must move by the same amount, or the positions in error messages would no
    // longer match the caller's data. At most one mark is removed; a second one stays in the text.
    if (bytes.starts_with(big_mark)) {
        bytes.remove_prefix(big_mark.size());
        base += big_mark.size();
        return true;
    }
    if (bytes.starts_with(little_mark)) {
        bytes.remove_prefix(little_mark.size());
        base += little_mark.size();
    }
    return false;
}

// ---------------------------------------------------------------------------
// Encoding
// ---------------------------------------------------------------------------

// Each character of UTF-8 `text` handed to `put` as its code point, or as -1
// for a byte that starts no valid sequence.
template <class Put>
void for_each_code_point(std::string_view text, Put put) {
    for (size_t i = 0; i < text.size();) {
        const TextTools::Decoded c = TextTools::decode_utf8(text, i);
        put(c.code_point);
        // The loop advances only by `c.length`, so it relies on a length of at least one for an
        // invalid byte too.
        i += c.length;
    }
}

// Characters below `limit` (0x80 for ASCII, 0x100 for Latin-1) as one byte
// each, others as "?".
std::string encode_single_bytes(std::string_view text, int32_t limit) {
    std::string out;
    out.reserve(text.size());
    // The test for a negative value matters: -1 is below either limit and would otherwise be
    // written as byte 0xFF. "é" (0xE9) is "?" under limit 0x80 and one byte under 0x100.
    for_each_code_point(
        text, [&](int32_t cp) { out += cp >= 0 && cp < limit ? static_cast<char>(cp) : '?'; });
    return out;
}

// Valid sequences as they are, each byte that starts none as "?".
std::string encode_utf_8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const TextTools::Decoded c = TextTools::decode_utf8(text, i);
        if (c.code_point < 0) {
            out += '?';
        } else {
            // The original bytes are copied, so a valid sequence is not encoded anew.
            out.append(text.substr(i, c.length));
        }
        i += c.length;
    }
    return out;
}

// UTF-16 or UTF-32 units of `unit_bytes` bytes each in the given byte order;
// characters beyond U+FFFF as surrogate pairs in UTF-16.
std::string encode_units(std::string_view text, int unit_bytes, bool big_endian) {
    std::string out;
    // This is an upper bound: a UTF-8 sequence never has fewer bytes than the units it produces,
    // as even a surrogate pair comes from four bytes.
    out.reserve(text.size() * static_cast<size_t>(unit_bytes));
    auto put = [&](uint32_t unit) {
        for (int k = 0; k < unit_bytes; ++k) {
            // Big-endian starts with the highest byte: for two-byte units the shifts are 8 then 0,
            // and the reverse for little-endian.
            const int shift = 8 * (big_endian ? unit_bytes - 1 - k : k);
            out += static_cast<char>((unit >> shift) & 0xFF);
        }
    };
    for_each_code_point(text, [&](int32_t code_point) {
        // The invalid marker -1 must be replaced before the cast, which would turn it into
        // 0xFFFFFFFF.
        const uint32_t cp = code_point < 0 ? uint32_t{'?'} : static_cast<uint32_t>(code_point);
        if (unit_bytes == 2 && cp > 0xFFFF) {
            // The inverse of the pairing in `decode_utf_16`: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
            put(0xD800 + ((cp - 0x10000) >> 10));
            put(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            put(cp);
        }
    });
    return out;
}

}  // namespace

// Unknown names are refused here, so the other methods can index `REGISTRY` without a check.
// `find_entry` returns an element of that array, which makes the subtraction a valid index.
TextEncoder::TextEncoder(std::string_view codec) {
    const Entry* entry = find_entry(codec);
    if (entry == nullptr) throw LookupError("unknown encoding: " + repr(codec));
    entry_ = static_cast<std::size_t>(entry - REGISTRY);
}

std::string_view TextEncoder::name() const noexcept { return REGISTRY[entry_].name; }

// The marks for `utf_16` and `utf_32` are little-endian and must agree with the byte order that
// `encode` uses for those kinds.
std::string_view TextEncoder::stream_start() const noexcept {
    using namespace std::string_view_literals;
    switch (REGISTRY[entry_].kind) {
        case Kind::utf_8_sig:
            return "\xEF\xBB\xBF"sv;
        case Kind::utf_16:
            return "\xFF\xFE"sv;
        case Kind::utf_32:
            // The `sv` suffix keeps the two zero bytes; converted from a plain literal, the view
            // would stop before them and equal the UTF-16 mark.
            return "\xFF\xFE\x00\x00"sv;
        default:
            return {};
    }
}

std::string TextEncoder::encode(std::string_view text) const {
    const Entry& entry = REGISTRY[entry_];
    switch (entry.kind) {
        case Kind::ascii:
            return encode_single_bytes(text, 0x80);
        case Kind::latin_1:
            return encode_single_bytes(text, 0x100);
        case Kind::utf_8:
        case Kind::utf_8_sig:
            // No mark is added even for `utf_8_sig`, because `encode` may be called for many
            // pieces of one stream.
            return encode_utf_8(text);
        case Kind::utf_16:
        case Kind::utf_16_le:
            return encode_units(text, 2, false);
        case Kind::utf_16_be:
            return encode_units(text, 2, true);
        case Kind::utf_32:
        case Kind::utf_32_le:
            return encode_units(text, 4, false);
        case Kind::utf_32_be:
            return encode_units(text, 4, true);
        case Kind::code_page:
            break;
    }
    // Only code pages get here, as the other kinds have returned from the switch.
    std::string out;
    out.reserve(text.size());
    detail::encode_code_page(entry.page, text, out);
    return out;
}

std::optional<std::string_view> canonical_codec_name(std::string_view name) {
    const Entry* entry = find_entry(name);
    if (entry == nullptr) return std::nullopt;
    // The view refers to a string literal of the table, so it does not depend on the argument's
    // lifetime.
    return entry->name;
}

// Works in two passes over the kind: the first removes a mark and settles the byte order, the
// second decodes what remains. An unknown codec throws in either error mode, since `errors` covers
// only the data.
std::string decode(std::string_view bytes, std::string_view codec, DecodeErrors errors,
                   std::size_t position_base) {
    const Entry* entry = find_entry(codec);
    if (entry == nullptr) throw LookupError("unknown encoding: " + repr(codec));
    using namespace std::string_view_literals;
    bool big_endian = false;
    switch (entry->kind) {
        case Kind::utf_8_sig:
            if (bytes.starts_with("\xEF\xBB\xBF"sv)) {
                bytes.remove_prefix(3);
                position_base += 3;
            }
            break;
        case Kind::utf_16:
            big_endian = take_byte_order_mark(bytes, position_base, "\xFE\xFF"sv, "\xFF\xFE"sv);
            break;
        case Kind::utf_32:
            big_endian = take_byte_order_mark(bytes, position_base, "\x00\x00\xFE\xFF"sv,
                                              "\xFF\xFE\x00\x00"sv);
            break;
        default:
            break;
    }
    // Must come after the marks are removed: `Output` keeps its own copies of the view and the
    // base, and the decoders' indexes have to refer to that same shortened view.
    Output out(entry->name, bytes, errors, position_base);
    switch (entry->kind) {
        case Kind::ascii:
            decode_ascii(bytes, out);
            break;
        case Kind::latin_1:
            decode_latin_1(bytes, out);
            break;
        case Kind::utf_8:
        case Kind::utf_8_sig:
            decode_utf_8(bytes, out);
            break;
        case Kind::utf_16:
        case Kind::utf_16_le:
        case Kind::utf_16_be:
            // Big-endian comes either from a mark, for "utf-16", or from the name, for
            // "utf-16-be". For "utf-16-le" both parts are false.
            decode_utf_16(bytes, big_endian || entry->kind == Kind::utf_16_be, out);
            break;
        case Kind::utf_32:
        case Kind::utf_32_le:
        case Kind::utf_32_be:
            decode_utf_32(bytes, big_endian || entry->kind == Kind::utf_32_be, out);
            break;
        case Kind::code_page:
            decode_with_code_page(*entry, bytes, out, errors);
            break;
    }
    // `text` is a member of a local object, so without the explicit move it would be copied.
    return std::move(out.text);
}

}  // namespace Core::Platform
