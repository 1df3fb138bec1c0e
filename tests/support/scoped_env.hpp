#pragma once
// Environment variables set for a scope and put back afterwards.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Core/Platform/environment.hpp"

#ifdef _WIN32
#include <windows.h>

#include "Core/Platform/wide_text.hpp"
#endif

namespace test_support {

/// Sets (or, with null, removes) environment variables; the destructor puts
/// back what they were, last set first.
class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const char* name, const char* value) { set(name, value); }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            assign(it->first.c_str(), it->second);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const char* name, const char* value) {
        saved_.emplace_back(name, Core::Platform::environment_variable(name));
        assign(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

  private:
    static void assign(const char* name, const std::optional<std::string>& value) {
#ifdef _WIN32
        // The C runtime's copy (read by tzset) and the system's own (read by
        // the program, and the only one that can hold an empty value).
        _putenv_s(name, value ? value->c_str() : "");
        const std::wstring wide_value = value ? Core::Platform::to_wide(*value) : std::wstring();
        ::SetEnvironmentVariableW(Core::Platform::to_wide(name).c_str(),
                                  value ? wide_value.c_str() : nullptr);
#else
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
#endif
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

/// The process's time zone (TZ) for a scope.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) : env_(std::in_place, "TZ", zone) { ::tzset(); }
    ~ScopedTimeZone() {
        env_.reset();
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

  private:
    std::optional<ScopedEnv> env_;
};

}  // namespace test_support
