/*
 * Registers the echo layer's option names with `Core`, along with a callback that passes messages
 * about bad values to this layer's logger as errors.
 */
#include "Halvern/detail/vyr/env_options.hpp"

#include <string>

#include "Core/Logging/Logging.hpp"

namespace Halvern::detail::vyr {

void install_env_options() {
    Core::set_env_option_names({
        .is_terminal = std::string(IS_TERMINAL_OPTION),
        .width = std::string(TERMINAL_WIDTH_OPTION),
        .report_bad_value =
            [](const std::string& message) {
                Core::Logging::getLogger(ENV_OPTIONS_LOGGER).error("%s", message);
            },
    });
}

}  // namespace Halvern::detail::vyr
