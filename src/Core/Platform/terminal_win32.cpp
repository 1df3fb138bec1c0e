#include <io.h>
#include <windows.h>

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

}  // namespace

bool stream_is_terminal(StdStream stream) noexcept {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handle_number(stream)), &mode) != 0;
}

bool write_std(StdStream stream, const char* data, unsigned long size) noexcept {
    HANDLE handle = GetStdHandle(handle_number(stream));
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, data, size, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

void flush_std(StdStream stream) noexcept { FlushFileBuffers(GetStdHandle(handle_number(stream))); }

}  // namespace Core::Platform
