#pragma once
/// The registry of text encodings: names and their aliases mapped to one
/// canonical name each, decoding of bytes into UTF-8 text and encoding of
/// UTF-8 text into bytes.
///
///     canonical_codec_name("UTF8");          // "utf-8"
///     canonical_codec_name("Windows-1250");  // "cp1250"
///     decode("\xb9", "cp1250");              // "ą"
///     decode("a\xff", "utf-8");  // CodecError "'utf-8' codec can't decode byte 0xff
///                                //   in position 1: invalid start byte"
///     TextEncoder("latin-1").encode("é€");  // "\xe9?"
///
/// The UTF encodings, ASCII and Latin-1 are decoded and encoded here; the
/// code pages go to the system (iconv on POSIX, MultiByteToWideChar and
/// WideCharToMultiByte on Windows).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Core::Platform {

/// What decoding does with invalid data.
enum class DecodeErrors {
    strict,   ///< fail with CodecError at the first invalid sequence
    replace,  ///< put U+FFFD in place of each invalid sequence and go on
};

/// The canonical name of the encoding that `name` names ("utf-8", "utf-8-sig",
/// "utf-16", "utf-16-le", "utf-32-be", "ascii", "iso8859-1", "cp1250", ...),
/// or absent for a name the registry does not know. Case does not matter,
/// and a run of characters other than letters, digits and "." counts as one
/// "_" ("UTF 8", "utf_8" and "utf-8" are one name).
std::optional<std::string_view> canonical_codec_name(std::string_view name);

/// `bytes` decoded with the encoding `codec` (any name the registry knows)
/// into UTF-8 text. "utf-8-sig" drops a leading UTF-8 mark; "utf-16" and
/// "utf-32" take their byte order from a leading mark, which they drop, and
/// are little-endian without one. Strict decoding fails with CodecError
/// "'{codec}' codec can't decode byte 0x{xx} in position {n}: {reason}"
/// (or "bytes in position {n}-{m}" for a longer sequence), positions counted
/// from `position_base` (for data cut out of a larger whole). Fails with
/// LookupError "unknown encoding: {codec!r}" for a name the registry does not
/// know.
std::string decode(std::string_view bytes, std::string_view codec,
                   DecodeErrors errors = DecodeErrors::strict, std::size_t position_base = 0);

/// Encodes UTF-8 text into one encoding of the registry, piece by piece, as
/// a text stream such as a log file is written. Encoding never fails: a
/// character that the encoding cannot hold, and each byte of the text that
/// starts no valid UTF-8 sequence, becomes "?".
class TextEncoder {
  public:
    /// Fails with LookupError "unknown encoding: {codec!r}" for a name the
    /// registry does not know.
    explicit TextEncoder(std::string_view codec);

    /// The encoding's canonical name ("utf-16", "cp1250").
    std::string_view name() const noexcept;
    /// The bytes that begin a stream in the encoding, before its first text:
    /// the byte order mark of "utf-8-sig", "utf-16" and "utf-32" (the last
    /// two write little-endian), nothing for the others.
    std::string_view stream_start() const noexcept;
    /// `text` in the encoding, without the stream's start.
    std::string encode(std::string_view text) const;

  private:
    std::size_t entry_;  // in the registry
};

/// The system's preferred encoding: on POSIX the character set of the
/// user's locale settings as a canonical name ("utf-8"; the C and POSIX
/// locales, which report ASCII, give "utf-8"; a character set unknown to the
/// registry gives its own name in lower case); on Windows "cp" and the ANSI
/// code page's number ("cp1250").
std::string preferred_encoding();

namespace detail {

/// A code page as the system knows it.
struct CodePage {
    const char* iconv_name;
    unsigned windows_code_page;
    bool multibyte;
};

/// An invalid sequence that a code page decoder found.
struct CodePageFault {
    std::size_t position;
    std::size_t length;
    /// The sequence is an incomplete character at the end of the data.
    bool truncated;
};

/// Appends the UTF-8 text of `bytes` in `page` to `out`. With `replace`,
/// each invalid sequence becomes U+FFFD and the answer is absent; otherwise
/// decoding stops at the first invalid sequence and the answer tells where
/// it is. Fails with LookupError when the system lacks the code page.
std::optional<CodePageFault> decode_code_page(const CodePage& page, std::string_view bytes,
                                              bool replace, std::string& out);

/// Appends UTF-8 `text` in `page` to `out`, each character that the page
/// does not hold and each byte that starts no valid UTF-8 sequence as "?"
/// (the code pages of the registry all write ASCII as it is). Fails with
/// LookupError when the system lacks the code page.
void encode_code_page(const CodePage& page, std::string_view text, std::string& out);

}  // namespace detail

}  // namespace Core::Platform
