#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>

#include "Core/Platform/codecs.hpp"
#include "Core/TextTools/detail/unicode.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"

namespace Core::Platform {

namespace {

// An iconv conversion between a code page and UTF-8, closed when it goes.
class Conversion {
  public:
    /// Between `page` and UTF-8, to UTF-8 unless `to_page`.
    Conversion(const char* page, bool to_page)
        : cd_(to_page ? ::iconv_open(page, "UTF-8") : ::iconv_open("UTF-8", page)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw LookupError("the system has no converter for the encoding " + std::string(page));
        }
    }
    ~Conversion() { ::iconv_close(cd_); }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    /// Converts from `in` while input is left and the output has room;
    /// with null input, gives out what the converter holds back and resets
    /// it. Gives iconv's answer and leaves its errno.
    size_t convert(char** in, size_t* in_left, char** out, size_t* out_left) {
        return ::iconv(cd_, in, in_left, out, out_left);
    }

  private:
    iconv_t cd_;
};

}  // namespace

namespace detail {

std::optional<CodePageFault> decode_code_page(const CodePage& page, std::string_view bytes,
                                              bool replace, std::string& out) {
    Conversion conversion(page.iconv_name, false);
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char buffer[16384];
    // Some converters hold back a character until they know what follows
    // (combining marks); `flush` gives it out.
    auto flush = [&] {
        char* o = buffer;
        size_t o_left = sizeof buffer;
        conversion.convert(nullptr, nullptr, &o, &o_left);
        out.append(buffer, static_cast<size_t>(o - buffer));
    };
    while (in_left > 0) {
        char* o = buffer;
        size_t o_left = sizeof buffer;
        size_t result = conversion.convert(&in, &in_left, &o, &o_left);
        int error = errno;
        out.append(buffer, static_cast<size_t>(o - buffer));
        if (result != static_cast<size_t>(-1) || error == E2BIG) continue;
        CodePageFault fault{static_cast<size_t>(in - bytes.data()), 1, false};
        if (error == EINVAL) {
            fault.length = in_left;
            fault.truncated = true;
        } else if (error != EILSEQ) {
            throw OSError::from_errno(error);
        }
        flush();
        if (!replace) return fault;
        out += "\xEF\xBF\xBD";
        in += fault.length;
        in_left -= fault.length;
    }
    flush();
    return std::nullopt;
}

void encode_code_page(const CodePage& page, std::string_view text, std::string& out) {
    Conversion conversion(page.iconv_name, true);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char buffer[16384];
    // Converts what `in` holds (nothing: gives out what the converter holds
    // back); gives the errno of a failure, else 0.
    auto convert = [&](char** from, size_t* from_left) {
        char* o = buffer;
        size_t o_left = sizeof buffer;
        const size_t result = conversion.convert(from, from_left, &o, &o_left);
        const int error = errno;
        out.append(buffer, static_cast<size_t>(o - buffer));
        return result == static_cast<size_t>(-1) ? error : 0;
    };
    while (in_left > 0) {
        const int error = convert(&in, &in_left);
        if (error == 0 || error == E2BIG) continue;
        if (error != EILSEQ && error != EINVAL) throw OSError::from_errno(error);
        // A character the page lacks, or bytes that are not UTF-8 (EINVAL: a
        // sequence cut short at the end): one "?" for it and go on after it.
        out += '?';
        const size_t length = TextTools::decode_utf8(std::string_view(in, in_left), 0).length;
        in += length;
        in_left -= length;
    }
    convert(nullptr, nullptr);
}

}  // namespace detail

std::string preferred_encoding() {
    // The user's locale settings, read without changing the process's locale.
    std::string codeset;
    if (locale_t user = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        codeset = ::nl_langinfo_l(CODESET, user);
        ::freelocale(user);
    } else {
        codeset = ::nl_langinfo(CODESET);
    }
    std::optional<std::string_view> canonical = canonical_codec_name(codeset);
    // The C and POSIX locales report ASCII, yet their text is UTF-8 nowadays.
    if (canonical == "ascii") return "utf-8";
    if (canonical) return std::string(*canonical);
    return TextTools::detail::ascii_lower(codeset);
}

}  // namespace Core::Platform
