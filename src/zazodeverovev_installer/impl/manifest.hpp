#pragma once
/// The installer manifest: the files that an installer placed for a parent
/// application, in the format of the binaries manifest.

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>

#include "Core/structuring/converter.hpp"
#include "plinth/app_version.hpp"
#include "zazodeverovev/impl/file_info.hpp"

namespace zazodeverovev_installer::impl {

struct Manifest {
    /// The module that declares the type, for `Core::class_name`.
    static constexpr std::string_view class_module = "zazodeverovev_installer.impl.manifest";

    /// The application that the installed files belong to.
    std::string parent_app;
    plinth::AppVersion app_version;
    zazodeverovev::impl::FileInfos binaries;

    static constexpr auto fields() {
        using Core::structuring::field;
        return std::tuple{field("parent_app", &Manifest::parent_app),
                          field("app_version", &Manifest::app_version),
                          field("binaries", &Manifest::binaries)};
    }
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

/// The installer manifest in the file; fails like the binaries manifest.
Manifest read_manifest_file(const std::filesystem::path& file);

/// Writes the installer manifest as the whole file.
void write_manifest_file(const std::filesystem::path& file, const Manifest& manifest);

}  // namespace zazodeverovev_installer::impl
