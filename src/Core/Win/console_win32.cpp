// The Windows console: console modes through the console API, the terminal
// size from the screen buffer of standard output. Our header comes first:
// <windows.h> defines several of its constant names as macros, so below the
// Windows macros are used, never our constants.
#include <string>
#include <vector>

#include "Core/Win/console_platform.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>

#include "Core/error.hpp"

namespace Core::Win {
namespace {

// The system's text for an error code, without the trailing line break and
// full stop.
std::string windows_error_text(DWORD code) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = (length > 0 && buffer != nullptr) ? std::string(buffer, length)
                                                         : std::string("Unknown error");
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// A stream's console device, open for as long as the object lives.
class ConsoleDevice {
  public:
    explicit ConsoleDevice(const StandardStream& stream) {
        const std::wstring path(stream.device.begin(), stream.device.end());
        // Reading and writing modes needs read and write access; a console
        // that refuses it may still grant the stream's own access.
        handle_ = open(path, GENERIC_READ | GENERIC_WRITE);
        if (handle_ == INVALID_HANDLE_VALUE) {
            handle_ = open(path, stream.open_mode == OpenMode::Read ? GENERIC_READ : GENERIC_WRITE);
        }
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            const std::string device(stream.device);
            throw OSError("[WinError " + std::to_string(code) + "] " + windows_error_text(code) +
                              ": '" + device + "'",
                          static_cast<int>(code), device);
        }
    }
    ~ConsoleDevice() { CloseHandle(handle_); }
    ConsoleDevice(const ConsoleDevice&) = delete;
    ConsoleDevice& operator=(const ConsoleDevice&) = delete;

    HANDLE handle() const noexcept { return handle_; }

  private:
    static HANDLE open(const std::wstring& path, DWORD access) {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }

    HANDLE handle_;
};

// The modes to put back at process exit, latest change last. The last
// static object alive at exit writes them back in reverse order, so the
// console ends with the mode it had before the first change.
class ModeRestorer {
  public:
    void add(std::string_view stream_name, uint32_t mode) {
        pending_.push_back({stream_name, mode});
    }
    ~ModeRestorer() {
        for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
            try {
                set_console_mode(it->stream_name, it->mode);
            } catch (...) {
                // The console may be gone by now; nothing is left to restore.
            }
        }
    }

  private:
    struct Pending {
        std::string_view stream_name;  // points into the static stream table
        uint32_t mode;
    };
    std::vector<Pending> pending_;
};

ModeRestorer& mode_restorer() {
    static ModeRestorer restorer;
    return restorer;
}

HANDLE descriptor_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

namespace detail {

std::optional<TerminalSize> stdout_terminal_size() {
    const HANDLE handle = descriptor_handle(1);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return std::nullopt;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(handle, &info)) return std::nullopt;
    return TerminalSize{info.srWindow.Right - info.srWindow.Left + 1,
                        info.srWindow.Bottom - info.srWindow.Top + 1};
}

void set_std_handle_mode(const StandardStream& stream, uint32_t mode) {
    SetConsoleMode(GetStdHandle(static_cast<DWORD>(stream.std_handle)), mode);
}

}  // namespace detail

uint32_t get_console_mode(std::string_view stream_name) {
    ConsoleDevice device(standard_stream(stream_name));
    DWORD mode = 0;  // stays 0 when the read fails
    GetConsoleMode(device.handle(), &mode);
    return mode;
}

void set_console_mode(std::string_view stream_name, uint32_t mode) {
    ConsoleDevice device(standard_stream(stream_name));
    SetConsoleMode(device.handle(), mode);
}

void update_console_mode(std::string_view stream_name, uint32_t flags, uint32_t mask) {
    const StandardStream& stream = standard_stream(stream_name);
    // Made before the change so that it is still alive when the program exits.
    ModeRestorer& restorer = mode_restorer();
    const uint32_t old_mode = get_console_mode(stream.name);
    const auto new_mode = detail::updated_mode(old_mode, flags, mask);
    if (!new_mode) return;
    set_console_mode(stream.name, *new_mode);
    restorer.add(stream.name, old_mode);
}

}  // namespace Core::Win
