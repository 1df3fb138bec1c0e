#include "zazodeverovev/impl/output_file.hpp"

#include <system_error>

#include "Core/FileTools/file_time.hpp"
#include "Core/error.hpp"
#include "zazodeverovev/impl/output_file_platform.hpp"

namespace zazodeverovev::impl {

namespace {

/// `rel` with its ".." components resolved; fails with ValueError when
/// they climb above the root.
Core::FileTools::RelPath inside_root(const Core::FileTools::RelPath& rel) {
    auto inside = contained_path(rel);
    if (!inside) throw Core::ValueError(Core::repr(rel.str()) + " lies outside the destination directory");
    return std::move(*inside);
}

}  // namespace

std::optional<Core::FileTools::RelPath> contained_path(const Core::FileTools::RelPath& rel) {
    std::vector<std::string> parts;
    const std::vector<std::string> given = rel.parts();
    for (const std::string& part : given) {
        if (part != "..") {
            parts.push_back(part);
        } else if (parts.empty()) {
            return std::nullopt;
        } else {
            parts.pop_back();
        }
    }
    if (parts.size() == given.size()) return rel;
    Core::FileTools::RelPath result;
    for (const std::string& part : parts) result = result / Core::FileTools::PathPart(part);
    return result;
}

std::filesystem::path make_directories(const std::filesystem::path& root, const Core::FileTools::RelPath& rel) {
    const auto inside = inside_root(rel);
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) throw Core::OSError::from_errno(ec.default_error_condition().value(), root.string());
    std::filesystem::path dir = root;
    for (const std::string& part : inside.parts()) {
        dir /= part;
        detail::ensure_real_directory(dir);
    }
    return dir;
}

OutputFile::OutputFile(const std::filesystem::path& root, const Core::FileTools::RelPath& rel, unsigned mode) {
    const auto inside = inside_root(rel);
    if (inside.empty()) throw Core::ValueError(Core::repr(rel.str()) + " names no file");
    const std::filesystem::path dir = make_directories(root, inside.parent());
    final_ = dir / inside.name();
    open_temporary(dir, mode);
}

OutputFile::~OutputFile() { discard(); }

void OutputFile::commit(const std::optional<Core::DateTime>& mtime) {
    try {
        close_file();
        if (mtime) Core::FileTools::set_file_mtime(temporary_, *mtime);
        rename_into_place();
    } catch (const Core::OSError& e) {
        discard();
        throw Core::OSError::from_errno(e.error_number(), final_.string());
    } catch (...) {
        discard();
        throw;
    }
    temporary_.clear();
}

}  // namespace zazodeverovev::impl
