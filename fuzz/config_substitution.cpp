// Placeholder substitution in configuration values: any text in a file name
// value is substituted or refused with a failure of the framework, and only
// values that the predicate accepts change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Core/App/config.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Core::Mapping table{
        {"HOME", "/home/user"}, {"APP_NAME", "veruvizaver"}, {"EMPTY", ""}, {"SELF", "${SELF}"}};
    const Core::Value cfg = Core::Mapping{
        {"handlers", Core::Mapping{{"file", Core::Mapping{{"filename", text}, {"format", text}}}}}};
    Core::Value resolved;
    try {
        resolved = Core::App::resolve_config_values(
            cfg, table, [](const Core::App::CfgPath& path, const Core::Value&) {
                return !path.empty() && path.back() == Core::Value("filename");
            });
    } catch (const Core::BaseError&) {
        return 0;
    }
    const Core::Mapping& file =
        resolved.as_mapping().at("handlers").as_mapping().at("file").as_mapping();
    if (file.at("format") != Core::Value(text)) std::abort();
    if (text.find('$') == std::string::npos && file.at("filename") != Core::Value(text))
        std::abort();
    return 0;
}
