#pragma once
/// The process-wide debug flags `debug`, `verbose`, `quiet` and
/// `debug_logging_config`, and the options that set them.
///
/// The flags are written only while the command line is parsed, on the main
/// thread, and read afterwards from any thread.

#include <atomic>

#include "Core/CmdLine/declaration.hpp"

namespace Core::CmdLine {

class DebugCtx {
  public:
    bool get_debug() const noexcept { return debug_.load(std::memory_order_relaxed); }
    bool get_verbose() const noexcept { return verbose_.load(std::memory_order_relaxed); }
    bool get_quiet() const noexcept { return quiet_.load(std::memory_order_relaxed); }
    bool get_debug_logging_config() const noexcept {
        return debug_logging_config_.load(std::memory_order_relaxed);
    }
    void set_debug(bool v) noexcept { debug_.store(v, std::memory_order_relaxed); }
    void set_verbose(bool v) noexcept { verbose_.store(v, std::memory_order_relaxed); }
    void set_quiet(bool v) noexcept { quiet_.store(v, std::memory_order_relaxed); }
    void set_debug_logging_config(bool v) noexcept {
        debug_logging_config_.store(v, std::memory_order_relaxed);
    }

    /// The flags as properties.
    bool debug() const noexcept { return get_debug(); }
    bool verbose() const noexcept { return get_verbose(); }
    bool quiet() const noexcept { return get_quiet(); }
    bool debug_logging_config() const noexcept { return get_debug_logging_config(); }

  private:
    std::atomic<bool> debug_{false};
    std::atomic<bool> verbose_{false};
    std::atomic<bool> quiet_{false};
    std::atomic<bool> debug_logging_config_{false};
};

/// The one instance of the process.
extern DebugCtx debug_ctx;

/// Declare their option on the callback unless it already carries a
/// parameter of that name (debug, verbose, quiet, debug_logging_config).
DeclaredCallback debug_option(DeclaredCallback callback);
DeclaredCallback verbose_option(DeclaredCallback callback);
DeclaredCallback quiet_option(DeclaredCallback callback);
DeclaredCallback debug_logging_config_option(DeclaredCallback callback);

}  // namespace Core::CmdLine
