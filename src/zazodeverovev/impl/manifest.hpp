#pragma once
/// `Manifest`: the manifest of the shipped binaries, "manifest.json" beside
/// their archive.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "Core/FileTools/rel_path.hpp"
#include "Core/structuring/converter.hpp"
#include "plinth/app_version.hpp"
#include "zazodeverovev/impl/file_info.hpp"

namespace zazodeverovev::impl {

/// The kind of an archive: "lzma" (a tar archive compressed with xz) or
/// "7zip" (a 7z archive).
class ArchiveKind {
  public:
    /// The module that declares the type, for `Core::class_name`.
    static constexpr std::string_view class_module = "zazodeverovev.impl.manifest";
    static constexpr std::array<std::string_view, 2> literal_values{"7zip", "lzma"};

    /// Fails with ValueError for a text other than "7zip" and "lzma".
    explicit ArchiveKind(std::string text);
    const std::string& text() const noexcept { return text_; }
    friend bool operator==(const ArchiveKind&, const ArchiveKind&) = default;

  private:
    std::string text_;
};

/// One of "7zip" and "lzma", or absent (no archive kind).
using ArchiveType = std::optional<ArchiveKind>;

struct Manifest {
    /// The module that declares the type, for `Core::class_name`.
    static constexpr std::string_view class_module = "zazodeverovev.impl.manifest";

    /// The application whose binaries these are.
    std::string app_name;
    plinth::AppVersion app_version;
    /// The archive, relative to the manifest's directory.
    Core::FileTools::RelPath archive_file;
    ArchiveType archive_type;
    /// The files to install, by their path below the destination directory.
    FileInfos binaries;

    static constexpr auto fields() {
        using Core::structuring::field;
        return std::tuple{
            field("app_name", &Manifest::app_name), field("app_version", &Manifest::app_version),
            field("archive_file", &Manifest::archive_file),
            field("archive_type", &Manifest::archive_type), field("binaries", &Manifest::binaries)};
    }
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

/// The manifest in the file. Fails with OSError when the file is missing or
/// unreadable, and with an Error naming the file caused by the
/// JSONDecodeError or the StructureError (listing every problem) when it is
/// not JSON or not a manifest.
Manifest read_manifest_file(const std::filesystem::path& file);

/// Writes the manifest as the whole file, replacing what was there.
void write_manifest_file(const std::filesystem::path& file, const Manifest& manifest);

}  // namespace zazodeverovev::impl
