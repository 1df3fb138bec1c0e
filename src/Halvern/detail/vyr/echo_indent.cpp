/*
 * Holds the indentation depth in a thread-local counter and the step text behind a mutex, and
 * multiplies the two only when the prefix is asked for. Entering and leaving must pair up on the
 * same thread, since each moves just the calling thread's counter. A new step text applies to the
 * prefixes built after it, on whichever thread.
 */
#include "Halvern/detail/vyr/echo_indent.hpp"

#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Halvern::detail::vyr {

EchoIndent echo_indent;

Core::Logging::Level& EchoIndent::level() const {
    // One instance exists, so one counter per thread serves it.
    thread_local Core::Logging::Level thread_level;
    return thread_level;
}

void EchoIndent::enter() { level() += 1; }

void EchoIndent::leave() {
    Core::Logging::Level& current = level();
    if (current.value() <= 0)
        throw Core::AssertionError("echo_indent left more often than entered");
    current -= 1;
}

std::string EchoIndent::indent() const {
    std::lock_guard guard(indent_mutex_);
    return indent_;
}

std::optional<int> EchoIndent::operator()(std::optional<int> value,
                                          std::optional<std::string> indent) {
    if (indent) {
        std::lock_guard guard(indent_mutex_);
        indent_ = std::move(*indent);
    }
    if (value) {
        level().set(*value);
        return std::nullopt;
    }
    return level().value();
}

std::string EchoIndent::str() const {
    // Copied once under the lock, so one prefix cannot mix two step texts when another thread
    // changes it meanwhile.
    std::string step = indent();
    std::string out;
    for (int i = level().value(); i > 0; --i) out += step;
    return out;
}

std::string EchoIndent::repr() const {
    return "EchoIndent of " + std::to_string(level().value()) + " * " + Core::repr(indent());
}

std::string to_string(const EchoIndent& indent) { return indent.str(); }

}  // namespace Halvern::detail::vyr
