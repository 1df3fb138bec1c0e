#include <windows.h>

#include <array>
#include <string>

#include "Core/Platform/terminal.hpp"

namespace Core::Platform {

namespace {

DWORD handle_number(StdStream stream) noexcept {
    switch (stream) {
        case StdStream::In:
            return STD_INPUT_HANDLE;
        case StdStream::Out:
            return STD_OUTPUT_HANDLE;
        case StdStream::Err:
            return STD_ERROR_HANDLE;
    }
    return STD_ERROR_HANDLE;
}

bool write_bytes(HANDLE handle, const char* data, unsigned long size) noexcept {
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, size, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

/// The length of the longest start of `text` that ends on a whole UTF-8
/// sequence (a sequence cut at the end waits for the next write).
std::size_t whole_sequences(std::string_view text) noexcept {
    std::size_t start = text.size();
    for (std::size_t back = 0; back < 4 && start > 0; ++back) {
        const auto c = static_cast<unsigned char>(text[start - 1]);
        if ((c & 0xC0) != 0x80) {
            const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            return back + 1 >= need ? text.size() : start - 1;
        }
        --start;
    }
    return text.size();
}

/// Writes UTF-8 text to a console as UTF-16, so that it shows whatever the
/// console's code page. Bytes of a sequence cut by the end of a write are
/// kept for the next write to the stream (writers hold the stream's lock).
bool write_console(StdStream stream, HANDLE handle, const char* data, unsigned long size) noexcept {
    static std::array<std::string, 3> pending;
    try {
        std::string& held = pending[static_cast<std::size_t>(stream)];
        held.append(data, size);
        const std::size_t whole = whole_sequences(held);
        if (whole == 0) return true;
        const int wide_size =
            MultiByteToWideChar(CP_UTF8, 0, held.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, held.data(), static_cast<int>(whole), wide.data(),
                            wide_size);
        held.erase(0, whole);
        const wchar_t* next = wide.data();
        DWORD left = static_cast<DWORD>(wide.size());
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(handle, next, left, &written, nullptr) || written == 0) return false;
            next += written;
            left -= written;
        }
        return true;
    } catch (...) {
        return write_bytes(handle, data, size);
    }
}

}  // namespace

bool stream_is_terminal(StdStream stream) noexcept {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handle_number(stream)), &mode) != 0;
}

bool write_std(StdStream stream, const char* data, unsigned long size) noexcept {
    HANDLE handle = GetStdHandle(handle_number(stream));
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) return write_console(stream, handle, data, size);
    return write_bytes(handle, data, size);
}

void flush_std(StdStream stream) noexcept { FlushFileBuffers(GetStdHandle(handle_number(stream))); }

}  // namespace Core::Platform
