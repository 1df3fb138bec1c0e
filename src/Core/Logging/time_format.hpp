#pragma once
/// Local time stamps by strftime formats.

#include <ctime>
#include <string>
#include <string_view>

namespace Core::Logging::detail {

/// `t` in local time by the strftime format `datefmt`. The last result of
/// each thread is kept, so records within one second cost one comparison.
const std::string& strftime_local(std::string_view datefmt, std::time_t t);

}  // namespace Core::Logging::detail
