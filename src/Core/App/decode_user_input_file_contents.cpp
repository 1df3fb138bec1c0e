/*
 * Turns raw file bytes into text with LF line ends by settling on one encoding first and
 * normalising the line ends last. Encodings that are named, by the caller or an XML declaration,
 * go to decode_strictly, where invalid bytes are an error. Guesses go through trial, which answers
 * with an absent value instead, so that the next candidate can be tried. Codec names are resolved
 * through a memo shared by the whole process.
 */
#include "Core/App/decode_user_input_file_contents.hpp"

#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <type_traits>

#include "Core/App/detail/name_cache.hpp"
#include "Core/App/detect_newline.hpp"
#include "Core/App/fix_bom_encoding_name.hpp"
#include "Core/App/operation_context.hpp"
#include "Core/Platform/codecs.hpp"
#include "Core/TextTools/detail/unicode.hpp"
#include "Core/TextTools/detect_encoding_and_bom.hpp"
#include "Core/value.hpp"

namespace Core::App {

namespace {

using Platform::DecodeErrors;

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

// The Polish letters that a text in the Central European code page may have
// beyond ASCII for that code page to be taken over UTF-8.
constexpr char32_t POLISH_LETTERS[] = {
    U'ą', U'ć', U'ę', U'ł', U'ń', U'ó', U'ś', U'ź', U'ż',
    U'Ą', U'Ć', U'Ę', U'Ł', U'Ń', U'Ó', U'Ś', U'Ź', U'Ż',
};

// "A.XML" gives ".xml". A name such as ".yaml" alone has no extension for std::filesystem, so its
// suffix is empty and no default encoding applies.
std::string lowered_suffix(const std::filesystem::path& filename) {
    std::u8string suffix = filename.extension().u8string();
    return TextTools::detail::ascii_lower(std::string(suffix.begin(), suffix.end()));
}

std::optional<std::string_view> default_encoding(std::string_view suffix) {
    if (suffix == ".xml" || suffix == ".yaml" || suffix == ".json") return "UTF-8";
    return std::nullopt;
}

// The canonical name of an encoding a user named, remembered per name.
std::string_view canonical_encoding_name(std::string_view encoding) {
    // The memo keeps views, so the canonical names must lie in storage that lasts as long as the
    // process.
    static detail::NameCache<std::string_view> cache;
    return cache.get(encoding, [&] {
        // The ending is fixed before the lookup, so "utf-8-bom" is looked up as "utf-8-sig", while
        // the error still quotes the name as given.
        auto canonical = Platform::canonical_codec_name(fixed_bom_encoding_name(encoding));
        if (!canonical) throw UserLookupError("unknown encoding: " + Core::repr(encoding));
        return *canonical;
    });
}

std::string decode_strictly(std::string_view bytes, std::string_view encoding) {
    std::string_view codec = canonical_encoding_name(encoding);
    if (codec == "utf-8-sig" && !bytes.starts_with(UTF8_MARK)) {
        throw UserDecodeError("missing expected BOM required by encoding " + Core::repr(encoding));
    }
    size_t skip = 0;
    // A mark at the front picks the codec and is cut off, so it does not end up in the text as
    // U+FEFF. For "utf-16" and the bytes FF FE 61 00, skip becomes 2 and only 61 00 is decoded.
    // Without a mark the codec stays as named and decoding starts at byte 0.
    if (codec == "utf-8-sig" || codec == "utf-16" || codec == "utf-32") {
        auto [found, bom] = TextTools::detect_encoding_and_bom(bytes);
        if (bom && !bom->empty()) {
            codec = *found;
            skip = bom->size();
        }
    }
    try {
        return Platform::decode(bytes.substr(skip), codec, DecodeErrors::strict, skip);
    } catch (const CodecError& e) {
        // The codec's description is the user's message; the codec failure
        // itself is no user error and stays out of the chain.
        throw UserDecodeError(e.message());
    }
}

// A trial fails when its text holds U+FFFD anywhere: in place of an invalid
// sequence, or because the file itself held one.
std::optional<std::string> trial(std::string_view bytes, std::string_view codec) {
    std::string text = Platform::decode(bytes, codec, DecodeErrors::replace);
    if (text.find(REPLACEMENT_CHARACTER) != std::string::npos) return std::nullopt;
    return text;
}

// Tells Polish text from UTF-8 read in the wrong code page. The UTF-8 bytes of "ż", C5 BC, read as
// "ĹĽ" in cp1250, and neither is a Polish letter, so that reading is refused.
bool only_polish_letters_beyond_ascii(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        TextTools::detail::Decoded d = TextTools::detail::decode_utf8(text, i);
        if (d.code_point >= 0x80 &&
            std::find(std::begin(POLISH_LETTERS), std::end(POLISH_LETTERS),
                      static_cast<char32_t>(d.code_point)) == std::end(POLISH_LETTERS)) {
            return false;
        }
        i += d.length;
    }
    return true;
}

std::string decode_by_trial(std::string_view bytes, std::string_view suffix,
                            std::string_view system_encoding) {
    if (is_ascii(bytes)) return std::string(bytes);  // ASCII decodes to itself
    // A successful trial here ends the search, so a valid UTF-8 ".json" file does not reach the
    // code page test even on a cp1250 system.
    if (auto encoding = default_encoding(suffix)) {
        if (auto text = trial(bytes, *encoding)) return std::move(*text);
    }
    std::optional<std::string> utf8_text = trial(bytes, "utf-8");
    std::string system =
        system_encoding.empty() ? Platform::preferred_encoding() : std::string(system_encoding);
    // Both readings can succeed, so the UTF-8 result has to be known before this choice. The bytes
    // BF F3 B3 E6 are invalid UTF-8, as BF cannot start a character, so the cp1250 reading "żółć"
    // wins outright. Had UTF-8 succeeded too, cp1250 would need to pass the Polish letter test.
    if (system == "cp1250") {
        std::optional<std::string> text = trial(bytes, "cp1250");
        if (text && !text->empty() && (!utf8_text || only_polish_letters_beyond_ascii(*text))) {
            return std::move(*text);
        }
    }
    if (utf8_text && !utf8_text->empty()) return std::move(*utf8_text);
    return operation_context("decoding with system default encoding " + system,
                             [&] { return decode_strictly(bytes, system); });
}

std::string decode_text(std::string_view suffix, std::string_view bytes, std::string_view encoding,
                        std::string_view system_encoding) {
    if (!encoding.empty()) {
        return operation_context("decoding with " + std::string(encoding) + " encoding",
                                 [&] { return decode_strictly(bytes, encoding); });
    }
    // A CodecError from this step passes on unchanged, whereas decode_strictly turns one into a
    // UserDecodeError.
    if (std::optional<std::string> text = decode_if_utf_encoding(bytes)) return std::move(*text);
    if (suffix == ".xml") {
        // The whole document is parsed for this, so malformed XML or an empty file ends here with
        // XmlParserError and does not reach the trials.
        if (std::optional<std::string> declared = read_xml_encoding(bytes)) {
            return operation_context("decoding with encoding " + *declared + " from XML header",
                                     [&] { return decode_strictly(bytes, *declared); });
        }
    }
    return operation_context("decoding with unknown encoding",
                             [&] { return decode_by_trial(bytes, suffix, system_encoding); });
}

std::string with_lf_line_ends(std::string text) {
    // Mixed line ends throw here, so the branches below deal with one kind. The view refers to
    // static text and stays valid while `text` changes.
    std::optional<std::string_view> found = detect_newline(text);
    if (!found || *found == "\n") return text;
    if (*found == "\r") {
        std::replace(text.begin(), text.end(), '\r', '\n');
        return text;
    }
    // CR LF: each CR before an LF goes, in place.
    size_t kept = 0;
    // `kept` never passes `i`, so no unread character is overwritten. For "a\r\nb" the CR is
    // skipped, the LF moves to index 1 and "b" to index 2, and the text is cut to 3 characters.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[kept++] = text[i];
    }
    text.resize(kept);
    return text;
}

// Expat decodes only UTF-8, UTF-16, ISO-8859-1 and US-ASCII itself; for any
// other encoding in a declaration it gets the table of a single-byte
// encoding from the registry.
int XMLCALL single_byte_encoding(void*, const XML_Char* name, XML_Encoding* info) {
    // Expat is a C library, so no exception may travel through it. Failures, an unknown name
    // included, become XML_STATUS_ERROR, which makes the parse fail.
    try {
        std::string every_byte(256, '\0');
        for (int i = 0; i < 256; ++i) every_byte[i] = static_cast<char>(i);
        std::string text = Platform::decode(every_byte, name, DecodeErrors::replace);
        int count = 0;
        for (size_t i = 0; i < text.size(); ++count) {
            // The map has 256 slots, one per byte, so this must be checked before the write below.
            // A codec that joins bytes into one character can end short of 256 and is turned down
            // after the loop.
            if (count == 256) return XML_STATUS_ERROR;  // not a single-byte encoding
            TextTools::detail::Decoded d = TextTools::detail::decode_utf8(text, i);
            // -1 marks a byte that is invalid in the encoding. For cp1250, byte B3 gives map[179]
            // = 322, the code point of "ł".
            info->map[count] = d.code_point == 0xFFFD ? -1 : d.code_point;
            i += d.length;
        }
        if (count != 256) return XML_STATUS_ERROR;
        info->data = nullptr;
        info->convert = nullptr;
        info->release = nullptr;
        return XML_STATUS_OK;
    } catch (...) {
        return XML_STATUS_ERROR;
    }
}

}  // namespace

bool is_ascii(std::string_view b) noexcept {
    return std::all_of(b.begin(), b.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::optional<std::string> read_xml_encoding(std::string_view xml_bytes) {
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    std::optional<std::string> encoding;
    XML_SetUserData(parser.get(), &encoding);
    XML_SetXmlDeclHandler(parser.get(),
                          [](void* data, const XML_Char*, const XML_Char* declared, int) {
                              // The assignment copies the name, as Expat's string need not outlive
                              // the callback. A declaration with only a version passes null and
                              // leaves the result absent.
                              if (declared != nullptr)
                                  *static_cast<std::optional<std::string>*>(data) = declared;
                          });
    XML_SetUnknownEncodingHandler(parser.get(), &single_byte_encoding, nullptr);
    constexpr size_t CHUNK = size_t{1} << 20;
    size_t offset = 0;
    // XML_Parse takes its length as an int, hence the pieces of 1 MiB: 2.5 MiB take three calls,
    // and only the third has `last` set. The test stands at the end so that empty data still gets
    // one final call, which reports the missing root element.
    do {
        size_t size = std::min(CHUNK, xml_bytes.size() - offset);
        bool last = offset + size == xml_bytes.size();
        if (XML_Parse(parser.get(), xml_bytes.data() + offset, static_cast<int>(size), last) !=
            XML_STATUS_OK) {
            // The longest text fits: 16 fixed characters, two numbers of up to 20 digits and the
            // closing zero make 57.
            char where[64];
            std::snprintf(
                where, sizeof where, ": line %llu, column %llu",
                static_cast<unsigned long long>(XML_GetCurrentLineNumber(parser.get())),
                static_cast<unsigned long long>(XML_GetCurrentColumnNumber(parser.get())));
            throw XmlParserError(XML_ErrorString(XML_GetErrorCode(parser.get())) +
                                 std::string(where));
        }
        offset += size;
    } while (offset < xml_bytes.size());
    return encoding;
}

std::optional<std::string> decode_if_utf_encoding(std::string_view text_bytes) {
    auto [encoding, bom] = TextTools::detect_encoding_and_bom(text_bytes);
    if (!encoding) return std::nullopt;
    // Relies on the detection giving a mark whenever it gives an encoding. An empty mark cuts
    // nothing off.
    return Platform::decode(text_bytes.substr(bom->size()), *encoding, DecodeErrors::strict,
                            bom->size());
}

std::string decode_user_input_file_contents(const std::filesystem::path& filename,
                                            std::string_view byte_contents,
                                            std::string_view encoding,
                                            std::string_view system_encoding) {
    return with_lf_line_ends(
        decode_text(lowered_suffix(filename), byte_contents, encoding, system_encoding));
}

}  // namespace Core::App
