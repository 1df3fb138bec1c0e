// The "%" and "{}" format templates: the input's template formatted with a
// fixed set of arguments of every kind, and a value formatted by a spec.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Core/App/format_template.hpp"
#include "Core/Logging/percent_format.hpp"
#include "Core/error.hpp"

namespace {

const std::vector<Core::Value>& arguments() {
    static const std::vector<Core::Value> values{
        Core::Value(42),
        Core::Value(-7),
        Core::Value(3.14159),
        Core::Value("text"),
        Core::Value(Core::Decimal{"0.10"}),
        Core::Value(true),
        Core::Value(),
        Core::Value(1e300),
    };
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the template kind and how many arguments.
    const std::uint8_t choice = data[0];
    // The template starts after the choice byte, so a one-byte input gives an empty template.
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto& all = arguments();
    // The upper six bits pick 0 to 8 arguments, the low two bits the case below. For example,
    // choice 42 gives 42 >> 2 = 10 and 10 % 9 = 1, so one argument, and 42 & 3 = 2, so the brace
    // template.
    const std::size_t count = (choice >> 2) % (all.size() + 1);
    // A template that is refused with a BaseError counts as a normal result; an exception of
    // another type leaves the function and stops the fuzzer.
    try {
        switch (choice & 3) {
            case 0:
                Core::Logging::percent_format(text, std::span(all.data(), count));
                break;
            case 1: {
                const Core::Mapping named{{"name", "me"}, {"n", 5}, {"x", 2.5}};
                const Core::Value args[] = {Core::Value(named)};
                Core::Logging::percent_format(text, args);
                break;
            }
            case 2: {
                Core::Sequence positional;
                for (std::size_t i = 0; i < count; ++i) positional.push_back(all[i]);
                Core::App::format_template(text, positional,
                                           Core::Mapping{{"name", "me"}, {"width", 12}});
                break;
            }
            default:
                // The count can equal the size of the list, which is no valid index, so it wraps:
                // 8 % 8 picks element 0.
                Core::App::format_value(all[count % all.size()], text);
        }
    } catch (const Core::BaseError&) {
    }
    return 0;
}
