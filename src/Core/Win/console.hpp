#pragma once
/// Console control for terminals and the Windows console: the virtual
/// terminal (VT) escape sequences the console output uses, the terminal size,
/// whether a standard stream is a terminal, and the Windows console modes
/// (in particular virtual terminal processing).
///
/// The sequence builders and the size and terminal queries work everywhere.
/// The console mode operations call the Windows console API; on other systems
/// there is no console mode, and they do nothing (`get_console_mode` gives 0).

#include <cstdint>
#include <string>
#include <string_view>

// <windows.h> defines some of the constants below as macros with the same
// values; keep our declarations intact when it was included first (a file
// that includes it then uses its macros for these names).
#pragma push_macro("STD_INPUT_HANDLE")
#pragma push_macro("STD_OUTPUT_HANDLE")
#pragma push_macro("STD_ERROR_HANDLE")
#pragma push_macro("ENABLE_PROCESSED_OUTPUT")
#pragma push_macro("ENABLE_WRAP_AT_EOL_OUTPUT")
#pragma push_macro("ENABLE_VIRTUAL_TERMINAL_PROCESSING")
#pragma push_macro("DISABLE_NEWLINE_AUTO_RETURN")
#undef STD_INPUT_HANDLE
#undef STD_OUTPUT_HANDLE
#undef STD_ERROR_HANDLE
#undef ENABLE_PROCESSED_OUTPUT
#undef ENABLE_WRAP_AT_EOL_OUTPUT
#undef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#undef DISABLE_NEWLINE_AUTO_RETURN

namespace Core::Win {

inline constexpr char ESC = '\x1b';
/// Hide the cursor.
inline constexpr std::string_view CURSOR_HIDE = "\x1b[?25l";
/// Show the cursor.
inline constexpr std::string_view CURSOR_SHOW = "\x1b[?25h";
/// Save the cursor position.
inline constexpr std::string_view SAVE_CURSOR_POSITION =
    "\x1b"
    "7";
/// Restore the saved cursor position.
inline constexpr std::string_view RESTORE_CURSOR_POSITION =
    "\x1b"
    "8";
/// Soft reset of the terminal.
inline constexpr std::string_view RESET_DEFAULTS = "\x1b[!p";

/// Standard handle numbers of the Windows console API.
inline constexpr int STD_INPUT_HANDLE = -10;
inline constexpr int STD_OUTPUT_HANDLE = -11;
inline constexpr int STD_ERROR_HANDLE = -12;

/// Console output mode flags.
inline constexpr uint32_t ENABLE_PROCESSED_OUTPUT = 1;
inline constexpr uint32_t ENABLE_WRAP_AT_EOL_OUTPUT = 2;
inline constexpr uint32_t ENABLE_VIRTUAL_TERMINAL_PROCESSING = 4;
inline constexpr uint32_t DISABLE_NEWLINE_AUTO_RETURN = 8;

/// How a stream's console device is opened.
enum class OpenMode { Read, Write };

/// One standard stream as the process was started with it.
struct StandardStream {
    std::string_view name;    ///< "stdout", "stderr" or "stdin"
    int file_descriptor;      ///< the C runtime's descriptor (1, 2, 0)
    int std_handle;           ///< `STD_OUTPUT_HANDLE`, ...
    std::string_view device;  ///< the console device: \\.\CONOUT$ or \\.\CONIN$
    OpenMode open_mode;
};

/// The standard stream named `name`; any other name than "stdout", "stderr"
/// and "stdin" fails with LookupError.
const StandardStream& standard_stream(std::string_view name);

/// ESC [n J: erase in display from the cursor to the end (n = 0), from the
/// start to the cursor (1) or entirely (2). Exactly one flag must be true,
/// else ValueError.
std::string erase_in_display(bool from_current_position = false, bool to_current_position = false,
                             bool entire = false);
/// ESC [n K: erase in line, with the flags of `erase_in_display`.
std::string erase_in_line(bool from_current_position = false, bool to_current_position = false,
                          bool entire = false);

/// The terminal's width in columns: COLUMNS when it is a positive integer,
/// else the width of the terminal on standard output, else 80.
int width();
/// The terminal's height in lines: LINES when it is a positive integer,
/// else the height of the terminal on standard output, else 24.
int height();

/// Whether the named standard stream, as the process was started with it,
/// is attached to a terminal.
bool is_terminal(std::string_view stream_name);

/// The console mode of the stream's console device. Fails with OSError when
/// the process has no console. Gives 0 on systems without console modes.
uint32_t get_console_mode(std::string_view stream_name);
/// Writes the console mode of the stream's console device.
void set_console_mode(std::string_view stream_name, uint32_t mode);
/// Sets the bits of `mask` to their values in `flags` and puts the old mode
/// back at process exit; does nothing when they already have these values.
void update_console_mode(std::string_view stream_name, uint32_t flags, uint32_t mask);
/// Sets the whole mode of the stream's standard handle from the flags, for
/// good (nothing is put back at exit), and returns that mode (15 for the
/// defaults). `newline_auto_return == false` needs virtual terminal
/// processing, else ValueError.
uint32_t set_console_stream_mode(std::string_view stream_name, bool wrap_at_eol = true,
                                 bool newline_auto_return = false,
                                 bool enable_processed_output = true,
                                 bool enable_virtual_terminal_processing = true);
/// Makes standard output and standard error understand VT sequences when
/// either is a terminal.
void init();

}  // namespace Core::Win

#pragma pop_macro("STD_INPUT_HANDLE")
#pragma pop_macro("STD_OUTPUT_HANDLE")
#pragma pop_macro("STD_ERROR_HANDLE")
#pragma pop_macro("ENABLE_PROCESSED_OUTPUT")
#pragma pop_macro("ENABLE_WRAP_AT_EOL_OUTPUT")
#pragma pop_macro("ENABLE_VIRTUAL_TERMINAL_PROCESSING")
#pragma pop_macro("DISABLE_NEWLINE_AUTO_RETURN")
