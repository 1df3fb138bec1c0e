#pragma once
/// Failures of Windows system calls as OSError (used by the Windows platform
/// files only).

#include <string>
#include <string_view>

#include "Core/error.hpp"

namespace Core::Platform {

/// The system's text for a Windows error code, without the trailing line
/// break and full stop.
std::string windows_error_text(unsigned long code);

/// The C library error number closest to a Windows error code (ENOENT for a
/// missing file or directory, EACCES for a denied access, ...); EINVAL when
/// none is close.
int errno_from_windows_error(unsigned long code);

/// The failure for a failed Windows call: "[WinError N] text: 'path'", with
/// the error number of `errno_from_windows_error`.
OSError windows_os_error(unsigned long code, std::string_view filename = {});

/// `windows_os_error` for the calling thread's last error.
OSError last_windows_os_error(std::string_view filename = {});

}  // namespace Core::Platform
