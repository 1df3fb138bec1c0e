/*
 * Turns environment variable texts into two settings of standard output, whether it counts as a
 * terminal and how wide it is, and keeps each result for the whole process. A request first looks
 * in the shared, mutex-guarded entry; only when that is empty does it copy the variable names,
 * read the text and parse it, then store the result under the lock. A text that does not parse
 * becomes a UserError and stores nothing, so the next request reads it again. Changing the names
 * or resetting empties both entries.
 */
#include "Core/env_options.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <utility>

#include "Core/Platform/environment.hpp"
#include "Core/warnings.hpp"

namespace Core {
namespace {

constexpr std::array<std::string_view, 4> _true_values{"1", "on", "yes", "true"};
constexpr std::array<std::string_view, 4> _false_values{"0", "no", "off", "false"};

bool contains(const std::array<std::string_view, 4>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

std::optional<std::string> getenv_text(std::string_view name) {
    // An option without a variable name counts as unset, and the environment is not asked.
    if (name.empty()) return std::nullopt;
    return Platform::environment_variable(name);
}

// The options once worked out; a failed reading leaves its entry empty.
struct EnvOptions {
    std::mutex mutex;
    EnvOptionNames names;
    // The outer optional tells whether the reading was done, the inner one what it gave. An unset
    // variable is therefore remembered too, as a present entry holding an absent value.
    std::optional<std::optional<bool>> is_terminal;
    std::optional<int64_t> columns;
};

EnvOptions& env_options() {
    static EnvOptions options;
    return options;
}

// Gives a copy, so that callers can go on using the names without the lock while another thread
// replaces them.
EnvOptionNames current_names() {
    std::lock_guard guard(env_options().mutex);
    return env_options().names;
}

std::optional<bool> read_is_terminal(const std::string& name,
                                     const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return parse_env_var([](const std::string& v) { return bool_option(Value(v)); }, "bool", name,
                         *text);
}

int64_t read_columns(const std::string& name) {
    std::optional<std::string> text = getenv_text(name);
    if (!text) return default_stdout_terminal_width;
    // Numbers out of range are not failures: "-5" gives 0 and "10000" gives 4096. Only a text that
    // int_option refuses fails.
    return std::clamp<int64_t>(parse_env_var(int_option, "integer", name, *text), 0,
                               max_stdout_terminal_width);
}

}  // namespace

std::optional<bool> bool_option(const Value& value) {
    if (value.is_null()) return std::nullopt;
    if (value.is_bool()) return value.as_bool();
    const std::string message = "Expected boolean bug got " + to_string(value);
    if (!value.is_text()) throw TypeError(message);
    std::string word = value.as_text();
    // The cast matters because tolower is undefined for negative char values, which bytes outside
    // ASCII can have. The failure message above was built from the value before this, so it shows
    // the original case.
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (contains(_true_values, word)) return true;
    if (contains(_false_values, word)) return false;
    throw ValueError(message);
}

int64_t int_option(const std::string& text) {
    auto fail = [&]() -> ValueError {
        return ValueError("invalid literal for int() with base 10: " + repr(text));
    };
    size_t i = 0, end = text.size();
    while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    bool negative = false;
    if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == end) throw fail();
    // Accumulate as a negative number so that the smallest value fits too.
    int64_t value = 0;
    bool after_digit = false;
    for (; i < end; ++i) {
        char c = text[i];
        // An underscore must stand between digits: "1_000" gives 1000, while "_1", "1_" and "1__0"
        // fall through to the digit check and fail.
        if (c == '_' && after_digit && i + 1 < end && text[i + 1] != '_') {
            after_digit = false;
            continue;
        }
        if (c < '0' || c > '9') throw fail();
        int digit = c - '0';
        // Tests before multiplying, since signed overflow is undefined. Division rounds towards
        // zero, so the bound is exact: after 922337203685477580 a digit 8 still fits, as it gives
        // the smallest value, and a digit 9 fails.
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) throw fail();
        value = value * 10 - digit;
        after_digit = true;
    }
    if (!after_digit) throw fail();
    if (!negative) {
        // The smallest value has no positive counterpart, so 9223372036854775808 is accepted only
        // with a minus sign.
        if (value == std::numeric_limits<int64_t>::min()) throw fail();
        value = -value;
    }
    return value;
}

namespace detail {

UserError bad_env_value(std::string_view name, std::string_view type_name,
                        const std::string& value) {
    std::string message = "Bad value of " + std::string(name) + " environment variable: expected " +
                          std::string(type_name) + " but got " + repr(value) + ".";
    // The callback runs on a copy of the names, with the mutex released. The mutex is not
    // recursive, so a callback that asked for these options while it was held would lock up.
    const EnvOptionNames names = current_names();
    if (names.report_bad_value) names.report_bad_value(message);
    return UserError(message);
}

void reset_env_options() {
    std::lock_guard guard(env_options().mutex);
    env_options().is_terminal.reset();
    env_options().columns.reset();
}

}  // namespace detail

void set_env_option_names(EnvOptionNames names) {
    std::lock_guard guard(env_options().mutex);
    env_options().names = std::move(names);
    // Results read under the former names say nothing about the new ones, so both are dropped
    // under the same lock that changes the names.
    env_options().is_terminal.reset();
    env_options().columns.reset();
}

// The readings run outside the lock: a bad value is logged and a warning
// shown, and either may end up writing to standard output, whose stream
// asks for these options in turn.

std::optional<bool> env_is_stdout_terminal(std::source_location where) {
    EnvOptions& options = env_options();
    {
        std::lock_guard guard(options.mutex);
        if (options.is_terminal) return *options.is_terminal;
    }
    const EnvOptionNames names = current_names();
    const std::optional<std::string> text = getenv_text(names.is_terminal);
    std::optional<bool> value = read_is_terminal(names.is_terminal, text);
    bool first = false;
    {
        std::lock_guard guard(options.mutex);
        // Several threads may get here with a reading of their own. The first one stores its
        // result, and only that one may warn below.
        if (!options.is_terminal) {
            options.is_terminal = value;
            first = true;
        }
    }
    // The comparison holds only for a present true, so neither an absent nor a false value warns.
    // A true value also implies that the text is present, which makes reading it below valid.
    if (first && value == true && !names.width.empty() && !getenv_text(names.width)) {
        issue_warning(names.is_terminal + " is set to " + *text + " but " + names.width +
                          " is not set. Using default terminal width of 80 characters.",
                      where);
    }
    return value;
}

int64_t env_stdout_columns() {
    EnvOptions& options = env_options();
    {
        std::lock_guard guard(options.mutex);
        if (options.columns) return *options.columns;
    }
    int64_t value = read_columns(current_names().width);
    std::lock_guard guard(options.mutex);
    if (!options.columns) options.columns = value;
    return value;
}

}  // namespace Core
