#pragma once
/// `AppVersion`: the version of an application, "major.minor" with an
/// optional free-text patch label.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "Core/structuring/converter.hpp"

namespace plinth {

struct AppVersion {
    /// The module that declares the type, for `Core::class_name`.
    static constexpr std::string_view class_module = "plinth.app_version";

    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::optional<std::string> patch;

    /// "3.1", or "3.1 rc2" when the patch label is present and not empty.
    std::string full() const;

    static constexpr auto fields() {
        using Core::structuring::field;
        return std::tuple{field("major", &AppVersion::major), field("minor", &AppVersion::minor),
                          field("patch", &AppVersion::patch)};
    }
    friend bool operator==(const AppVersion&, const AppVersion&) = default;
};

}  // namespace plinth
