#pragma once
/// `log_func_call`: wraps a function so that each call is logged at DEBUG as
/// "calling " followed by the function's name and the arguments passed,
/// named by the function's parameters, with confidential values hidden.
///
///     auto traced = log_func_call(log, "extract", {"dest_dir", "force"})(extract);
///     traced(dest);   // DEBUG "calling extract(**{'dest_dir': '/tmp/x'})"
///
/// With DEBUG off for the logger nothing is converted or formatted. The
/// function gets the arguments as given and its result and failures pass
/// through unchanged.

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Core/Logging/logger.hpp"
#include "Core/Logging/logger_adapter.hpp"

namespace Core::Logging {

namespace detail {

/// Logs the call; fails with TypeError, before the function runs, when more
/// arguments are given than the function has parameters.
void log_function_call(const Logger& log, const std::string& func_name,
                       const std::vector<std::string>& parameters,
                       std::span<const Value> arguments);

}  // namespace detail

/// A function whose calls are logged.
template <class F>
class TracedFunction {
  public:
    TracedFunction(const Logger& log, std::string func_name, std::vector<std::string> parameters,
                   F function)
        : log_(&log),
          func_name_(std::move(func_name)),
          parameters_(std::move(parameters)),
          function_(std::move(function)) {}

    template <class... Args>
    decltype(auto) operator()(Args&&... args) const {
        if (log_->isEnabledFor(DEBUG)) {
            const Value arguments[] = {Value(), to_log_value(args)...};
            detail::log_function_call(*log_, func_name_, parameters_,
                                      std::span<const Value>(arguments).subspan(1));
        }
        return std::invoke(function_, std::forward<Args>(args)...);
    }

  private:
    const Logger* log_;
    std::string func_name_;
    std::vector<std::string> parameters_;
    F function_;
};

/// The wrapping that `log_func_call` gives: applied to a function.
class FuncCallLogging {
  public:
    FuncCallLogging(const Logger& log, std::string func_name, std::vector<std::string> parameters)
        : log_(&log), func_name_(std::move(func_name)), parameters_(std::move(parameters)) {}

    template <class F>
    TracedFunction<std::decay_t<F>> operator()(F&& function) const {
        return TracedFunction<std::decay_t<F>>(*log_, func_name_, parameters_,
                                               std::forward<F>(function));
    }

  private:
    const Logger* log_;
    std::string func_name_;
    std::vector<std::string> parameters_;
};

/// The wrapping for functions named `func_name` whose parameters are named
/// `parameters`, in order; calls are logged on `log`.
inline FuncCallLogging log_func_call(const Logger& log, std::string func_name,
                                     std::vector<std::string> parameters) {
    return FuncCallLogging(log, std::move(func_name), std::move(parameters));
}
inline FuncCallLogging log_func_call(const LoggerAdapter& log, std::string func_name,
                                     std::vector<std::string> parameters) {
    return FuncCallLogging(log.logger(), std::move(func_name), std::move(parameters));
}

}  // namespace Core::Logging
