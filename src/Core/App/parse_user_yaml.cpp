/*
 * Loads one YAML document through the reader and recasts a YamlError as a UserValueError inside
 * the operation scope, which wraps it once more.
 */
#include "Core/App/parse_user_yaml.hpp"

#include "Core/App/operation_context.hpp"
#include "Core/UserError.hpp"
#include "Core/Yaml/yaml_reader.hpp"

namespace Core::App {

std::optional<Value> parse_user_yaml(std::string_view text) {
    return operation_context("parsing YAML", [&] {
        try {
            return Yaml::load_yaml(text);
        } catch (const Yaml::YamlError& e) {
            throw UserValueError(e.what());
        }
    });
}

}  // namespace Core::App
