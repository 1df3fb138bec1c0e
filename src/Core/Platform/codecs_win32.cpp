#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "Core/Platform/codecs.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"

namespace Core::Platform {

namespace {

// Whether the system's table of a single-byte code page gives `c` for a byte
// the code page leaves undefined: the tables map every byte, the undefined
// ones to the C1 control of the same number or to a private-use character.
bool undefined_in_single_byte_page(unsigned char byte, wchar_t c) {
    if (byte < 0x80) return false;
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xE000 && c <= 0xF8FF);
}

// Appends the UTF-8 form of `size` bytes at `data` in `page` to `out`; false
// when some character is invalid (nothing is appended then).
bool convert(const detail::CodePage& page, const char* data, int size, std::string& out) {
    if (size == 0) return true;
    const UINT code_page = page.windows_code_page;
    int wide_size = ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data, size, nullptr, 0);
    if (wide_size == 0) {
        if (::GetLastError() == ERROR_INVALID_PARAMETER) {
            throw LookupError("the system has no code page " + std::to_string(code_page));
        }
        return false;
    }
    std::wstring wide(static_cast<size_t>(wide_size), L'\0');
    ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data, size, wide.data(), wide_size);
    if (!page.multibyte && wide_size == size) {
        // One character per byte.
        for (int i = 0; i < size; ++i) {
            if (undefined_in_single_byte_page(static_cast<unsigned char>(data[i]), wide[i])) {
                return false;
            }
        }
    }
    int utf8_size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
    size_t old_size = out.size();
    out.resize(old_size + static_cast<size_t>(utf8_size));
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, out.data() + old_size, utf8_size,
                          nullptr, nullptr);
    return true;
}

}  // namespace

namespace detail {

std::optional<CodePageFault> decode_code_page(const CodePage& page, std::string_view bytes,
                                              bool replace, std::string& out) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        throw ValueError("too much data to decode at once");
    }
    const UINT code_page = page.windows_code_page;
    if (convert(page, bytes.data(), static_cast<int>(bytes.size()), out)) {
        return std::nullopt;
    }
    // Some character is invalid: go one character at a time to find it.
    size_t i = 0;
    size_t valid_from = 0;
    auto flush_valid = [&] {
        convert(page, bytes.data() + valid_from, static_cast<int>(i - valid_from), out);
    };
    while (i < bytes.size()) {
        size_t length =
            page.multibyte && ::IsDBCSLeadByteEx(code_page, static_cast<BYTE>(bytes[i])) ? 2 : 1;
        CodePageFault fault{i, 1, false};
        std::string ignored;
        if (i + length > bytes.size()) {
            fault.length = bytes.size() - i;
            fault.truncated = true;
        } else if (convert(page, bytes.data() + i, static_cast<int>(length), ignored)) {
            i += length;
            continue;
        }
        flush_valid();
        if (!replace) return fault;
        out += "\xEF\xBF\xBD";
        i += fault.length;
        valid_from = i;
    }
    flush_valid();
    return std::nullopt;
}

void encode_code_page(const CodePage& page, std::string_view text, std::string& out) {
    // UTF-16 first, with "?" for a byte that starts no valid UTF-8 sequence
    // and for a character beyond U+FFFF, which no code page of the registry
    // holds (one "?", where the system would give one per surrogate).
    std::wstring wide;
    wide.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const TextTools::Decoded c = TextTools::decode_utf8(text, i);
        wide +=
            c.code_point < 0 || c.code_point > 0xFFFF ? L'?' : static_cast<wchar_t>(c.code_point);
        i += c.length;
    }
    const UINT code_page = page.windows_code_page;
    // The system converts at most INT_MAX characters at once.
    constexpr size_t kChunk = size_t{1} << 20;
    for (size_t start = 0; start < wide.size(); start += kChunk) {
        const wchar_t* chunk = wide.data() + start;
        const int count = static_cast<int>(std::min<size_t>(kChunk, wide.size() - start));
        // Without "best fit" a character the page lacks becomes "?" rather
        // than a look-alike ("a" for "ą").
        const int size = ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, chunk, count,
                                               nullptr, 0, "?", nullptr);
        if (size == 0) {
            throw LookupError("the system has no code page " + std::to_string(code_page));
        }
        const size_t old_size = out.size();
        out.resize(old_size + static_cast<size_t>(size));
        ::WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, chunk, count, out.data() + old_size,
                              size, "?", nullptr);
        if (!page.multibyte && size == count) {
            // One byte per character: the bytes the page leaves undefined,
            // which the system's table still maps, count as lacking, as in
            // decoding.
            for (int k = 0; k < count; ++k) {
                char& byte = out[old_size + static_cast<size_t>(k)];
                if (undefined_in_single_byte_page(static_cast<unsigned char>(byte), chunk[k]))
                    byte = '?';
            }
        }
    }
}

}  // namespace detail

std::string preferred_encoding() { return "cp" + std::to_string(::GetACP()); }

}  // namespace Core::Platform
