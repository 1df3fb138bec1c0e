/*
 * Compares two environments and renders the differences as "set" lines, either echoed one by one
 * or gathered into one log record. Both outputs take the same path: the difference is worked out
 * first, then hidden names are dropped and values shortened against the old ones, and confidential
 * values are masked when the line's text is made. An empty value counts as unset throughout, which
 * is what lets a removal travel through these steps as an ordinary entry with an empty value.
 */
#include "Halvern/detail/vyr/env_changes.hpp"

#include <set>

#include "Core/App/confidential_data.hpp"
#include "Core/Platform/environment.hpp"
#include "Halvern/detail/vyr/cmdline_echo.hpp"

namespace Halvern::detail::vyr {

namespace {

// Gives null for a missing name and for an empty value alike. The pointer refers into `env`, so it
// is valid only while that entry exists.
const Core::Value* set_value(const EnvVars& env, const Core::IString& name) {
    auto it = env.find(name);
    if (it == env.end() || Core::to_string(it->second).empty()) return nullptr;
    return &it->second;
}

EnvVars env_or_process(const std::optional<EnvVars>& env) {
    return env ? *env : current_env_vars();
}

std::string shown_setting(const Core::IString& name, const Core::Value& value) {
    return name.str() + "=" + Core::to_string(Core::App::hide_confidential(value));
}

}  // namespace

EnvVars build_env_vars(const Core::Mapping& dct) {
    EnvVars result;
    for (const auto& [name, value] : dct) {
        result.insert_or_assign(Core::IString(name), Core::Value(Core::to_string(value)));
    }
    return result;
}

EnvVars build_env_vars(const std::vector<std::pair<std::string, std::string>>& dct) {
    EnvVars result;
    for (const auto& [name, value] : dct) result.insert_or_assign(Core::IString(name), value);
    return result;
}

EnvVars current_env_vars() { return build_env_vars(Core::Platform::environment_variables()); }

EnvVars env_diff(const EnvVars& old_env, const EnvVars& new_env) {
    EnvVars result;
    for (const auto& [name, value] : old_env) {
        // A variable that was already empty is no removal: going from A="" to no A at all yields
        // nothing.
        if (set_value(old_env, name) && !set_value(new_env, name)) {
            result.insert_or_assign(name, Core::Value(""));
        }
    }
    for (const auto& [name, value] : new_env) {
        if (!set_value(new_env, name)) continue;
        const Core::Value* old_value = set_value(old_env, name);
        if (!old_value || !(*old_value == value)) result.insert_or_assign(name, value);
    }
    return result;
}

Core::Value new_env_var_value_using_old(const Core::IString& name,
                                        const std::optional<Core::Value>& old_value,
                                        const Core::Value& new_value) {
    // A part of a secret is a secret too: only the whole value is shown, and
    // so hidden.
    if (new_value.is_confidential() || !old_value) return new_value;
    const std::string old_text = Core::to_string(*old_value);
    // With an empty old value the head would be a bare ";" and match any new value that begins
    // with one.
    if (old_text.empty()) return new_value;
    const std::string new_text = Core::to_string(new_value);
    const std::string reference = "%" + name.str() + "%";
    // The separator belongs to the match, so C:\a is not found at the start of C:\ab. From C:\a to
    // C:\a;C:\b the result is %PATH%;C:\b for the name PATH. The front is tried first, so when
    // both ends match, as from "a" to "a;a", the reference stands in front.
    const std::string head = old_text + ";";
    if (new_text.starts_with(head)) return reference + ";" + new_text.substr(head.size());
    const std::string tail = ";" + old_text;
    if (new_text.ends_with(tail)) {
        return new_text.substr(0, new_text.size() - tail.size()) + ";" + reference;
    }
    return new_value;
}

EnvChanges env_changes(const EnvVars& new_env, const std::optional<EnvVars>& old_env,
                       const std::optional<EnvVarNames>& hide_env) {
    // Must live as long as `old_vars`, which refers to it when no old environment is given.
    const EnvVars no_env;
    const EnvVars& old_vars = old_env ? *old_env : no_env;
    std::set<Core::IString> hidden;
    if (hide_env) hidden.insert(hide_env->begin(), hide_env->end());
    EnvChanges result;
    for (const auto& [name, value] : env_diff(old_vars, new_env)) {
        if (hidden.contains(name)) continue;
        // Null for an added variable, whose value is then shown in full. A removed one arrives
        // with an empty value, which matches neither end and shows as "set NAME=".
        const Core::Value* old_value = set_value(old_vars, name);
        result.emplace_back(name,
                            new_env_var_value_using_old(
                                name, old_value ? std::optional(*old_value) : std::nullopt, value));
    }
    return result;
}

void echo_env_changes(const std::optional<EnvVars>& new_env, const std::optional<EnvVars>& old_env,
                      const std::optional<EnvVarNames>& hide_env, const EchoOptions& options) {
    if (!new_env) return;
    for (const auto& [name, value] : env_changes(*new_env, env_or_process(old_env), hide_env)) {
        echo_cmdline({"set", shown_setting(name, value)}, cmdline_style, options);
    }
}

void log_env_changes(const LogFunction& log, const std::optional<EnvVars>& new_env,
                     const std::optional<EnvVars>& old_env,
                     const std::optional<EnvVarNames>& hide_env, std::source_location where) {
    if (!new_env) return;
    const EnvChanges changes = env_changes(*new_env, env_or_process(old_env), hide_env);
    if (changes.empty()) return;
    std::string lines;
    for (const auto& [name, value] : changes) {
        if (!lines.empty()) lines += "\n";
        lines += "    set " + shown_setting(name, value);
    }
    // Handed over as an argument and not built into the format, because the lines may hold percent
    // signs, as in %PATH%. It must outlive the call, since the span only points at it.
    const Core::Value arg(lines);
    log("Changing environment variables:\n%s", std::span<const Core::Value>(&arg, 1), where);
}

}  // namespace Halvern::detail::vyr
