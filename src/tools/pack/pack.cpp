#include "tools/pack/pack.hpp"

#include <array>
#include <cstring>
#include <unordered_map>

#include "Core/CmdLine/debug_ctx.hpp"
#include "Core/Platform/file_reader.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/UserError.hpp"
#include "Core/error.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "Halvern/detail/vyr/progress.hpp"
#include "tools/pack/archive_writer.hpp"
#include "tools/pack/source_files.hpp"
#include "zazodeverovev/impl/utils.hpp"
#include "zazodeverovev/impl/windows_names.hpp"

namespace tools::pack {

namespace {

using Core::FileTools::RelPath;

/// Whether the text is valid UTF-8, as the manifest and the archive's
/// member names must be.
bool is_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = Core::TextTools::decode_utf8(text, i);
        if (decoded.code_point < 0) return false;
        i += decoded.length;
    }
    return true;
}

/// Says what was left out of the source directory: how many entries, and
/// with -v each with its reason.
void report_left_out(const std::vector<LeftOut>& left_out) {
    if (left_out.empty()) return;
    namespace vyr = Halvern::detail::vyr;
    if (!Core::CmdLine::debug_ctx.verbose()) {
        vyr::echo("Left out " + std::to_string(left_out.size()) +
                  (left_out.size() == 1 ? " entry" : " entries") + "; -v says which and why.");
        return;
    }
    std::vector<std::string> lines;
    for (const LeftOut& e : left_out)
        lines.push_back(zazodeverovev::impl::shown_name(e.path.str()) + ": " + e.reason);
    vyr::echo(zazodeverovev::impl::format_in_lines("Left out", lines, ":", std::nullopt, "entry",
                                                   "entries"));
}

/// The files to pack with the path each gets in the archive: names that
/// are UTF-8, that Windows takes as files, and that no two files share.
std::vector<SourceFile> members_of(const PackSettings& settings) {
    SourceFiles found = std::filesystem::is_directory(settings.source)
                            ? gather_source_directory(settings.source, settings.out_dir)
                            : read_source_list(settings.source);
    report_left_out(found.left_out);
    if (found.files.empty()) {
        throw Core::UserError("No files to pack in " + Core::Platform::path_text(settings.source));
    }
    std::vector<std::string> names;
    std::unordered_map<RelPath, std::filesystem::path> seen;
    for (const SourceFile& f : found.files) {
        if (!is_utf8(f.name.str())) {
            throw Core::UserError("Cannot pack " + Core::Platform::path_text(f.source) +
                                  ": its name is not valid UTF-8");
        }
        if (auto [it, fresh] = seen.emplace(f.name, f.source); !fresh) {
            throw Core::UserError("Two files would be packed as " + f.name.str() + ": " +
                                  Core::Platform::path_text(it->second) + " and " +
                                  Core::Platform::path_text(f.source));
        }
        names.push_back(f.name.str());
    }
    zazodeverovev::impl::refuse_windows_names(names);
    return std::move(found.files);
}

/// Whether the file starts as x86 machine code does: a Windows program or
/// DLL ("MZ"), or a little-endian ELF file for i386 or x86-64. A file that
/// cannot be read is not; packing it reports why.
bool starts_as_x86_code(const std::filesystem::path& file) {
    std::array<std::byte, 20> head{};
    std::size_t got = 0;
    try {
        Core::Platform::FileReader reader(file);
        while (got < head.size()) {
            const std::size_t n = reader.read(std::span(head).subspan(got));
            if (n == 0) break;
            got += n;
        }
    } catch (const Core::OSError&) {
        return false;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(head[i]); };
    if (got >= 2 && std::memcmp(head.data(), "MZ", 2) == 0) return true;
    if (got < head.size() || std::memcmp(head.data(), "\177ELF", 4) != 0 || byte(5) != 1)
        return false;
    const unsigned machine = byte(18) | byte(19) << 8;
    return machine == 3 || machine == 62;
}

/// Whether x86 machine code makes up at least half of the bytes to pack,
/// which then go through xz's x86 filter.
bool mostly_x86_code(const std::vector<SourceFile>& members) {
    std::uintmax_t code = 0, total = 0;
    for (const auto& [source, name] : members) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(source, ec);
        if (ec) continue;
        total += size;
        if (starts_as_x86_code(source)) code += size;
    }
    return code > 0 && code >= total - code;
}

}  // namespace

zazodeverovev::impl::Manifest pack(const PackSettings& settings) {
    const auto members = members_of(settings);
    const bool seven_zip = settings.type == "7zip";
    zazodeverovev::impl::Manifest manifest;
    manifest.app_name = settings.app_name;
    manifest.app_version = settings.version;
    manifest.archive_file = RelPath(seven_zip ? "binaries.7z" : "binaries.tar.xz");
    manifest.archive_type = zazodeverovev::impl::ArchiveKind(settings.type);

    std::filesystem::create_directories(settings.out_dir);
    const std::filesystem::path archive_file = settings.out_dir / manifest.archive_file;
    std::filesystem::path partial = archive_file;
    partial += ".partial";
    try {
        ArchiveWriter writer(
            partial, seven_zip ? ArchiveWriter::Format::SevenZip : ArchiveWriter::Format::TarXz,
            !seven_zip && mostly_x86_code(members));
        const auto zone = Core::structuring::local_time_zone();
        Halvern::detail::vyr::ProgressCtx progress("Packing...",
                                                   static_cast<std::int64_t>(members.size()));
        for (const auto& [source, name] : members) {
            manifest.binaries.insert_or_assign(name, writer.add_file(source, name, zone));
            progress.update({.advance = 1});
        }
        writer.close();
        std::filesystem::rename(partial, archive_file);
        // The index of where members start, for updates that decode only
        // the blocks they need; without it extraction reads the whole archive.
        const std::filesystem::path index_file =
            zazodeverovev::impl::member_index_file(archive_file);
        std::error_code ignored;
        std::filesystem::remove(index_file, ignored);
        if (!seven_zip) {
            try {
                zazodeverovev::impl::write_member_index(index_file, writer.member_index());
            } catch (const Core::ValueError&) {
                // A name with a line break: no index.
            }
        }
    } catch (...) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        throw;
    }
    zazodeverovev::impl::write_manifest_file(settings.out_dir / "manifest.json", manifest);
    return manifest;
}

}  // namespace tools::pack
