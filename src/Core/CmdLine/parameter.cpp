/*
 * Checks path arguments against the file system and passes them on as path values that keep the
 * text as typed. One converter class holds the placeholder and three flags; the shared constants
 * and path_type are differently configured instances of it. Conversion only queries the file
 * status, so it neither opens nor creates anything.
 */
#include "Core/CmdLine/parameter.hpp"

#include <filesystem>
#include <system_error>

namespace Core::CmdLine {

namespace {

class PathType : public toolkit::ParamType {
  public:
    PathType(std::string metavar, bool exists, bool file_okay, bool dir_okay)
        : metavar_(std::move(metavar)),
          exists_(exists),
          file_okay_(file_okay),
          dir_okay_(dir_okay) {}

    std::string name() const override { return "path"; }
    std::string metavar() const override { return metavar_; }

    Value convert(const Value& value, const toolkit::Parameter* param,
                  const toolkit::Context* ctx) const override {
        std::string text = value.is_path() ? value.as_path().text : to_string(value);
        // An empty text names no path; the file system functions fail on it.
        if (text.empty()) fail(kind() + " '' is an empty path.", param, ctx);
        std::error_code ec;
        // Given an error code, the query does not throw: a path that cannot be resolved simply
        // counts as not found below. Symbolic links are followed, so a link to a directory is
        // judged as a directory.
        std::filesystem::file_status status = std::filesystem::status(text, ec);
        bool found = std::filesystem::exists(status);
        if (!found) {
            // A missing path passes unless existence is required, so FILE accepts the name of a
            // file that is yet to be created.
            if (exists_) fail(kind() + " " + repr(text) + " does not exist.", param, ctx);
        } else {
            // Whatever exists and is not a directory counts as a file here, devices and pipes
            // included.
            if (!file_okay_ && !std::filesystem::is_directory(status)) {
                fail(kind() + " " + repr(text) + " is a file.", param, ctx);
            }
            if (!dir_okay_ && std::filesystem::is_directory(status)) {
                fail(kind() + " " + repr(text) + " is a directory.", param, ctx);
            }
        }
#ifdef _WIN32
        return PathValue{text, PathFlavour::Windows};
#else
        return PathValue{text, PathFlavour::Posix};
#endif
    }

  private:
    // How failures name the path: "File", "Directory" or "Path".
    std::string kind() const {
        if (file_okay_ && !dir_okay_) return "File";
        if (dir_okay_ && !file_okay_) return "Directory";
        return "Path";
    }

    std::string metavar_;
    bool exists_;
    bool file_okay_;
    bool dir_okay_;
};

}  // namespace

toolkit::ParamTypePtr path_type(std::string metavar, bool exists, bool file_okay, bool dir_okay) {
    return std::make_shared<PathType>(std::move(metavar), exists, file_okay, dir_okay);
}

const toolkit::ParamTypePtr FILE = std::make_shared<PathType>("FILE", false, true, false);
const toolkit::ParamTypePtr DIR = std::make_shared<PathType>("DIR", false, false, true);
const toolkit::ParamTypePtr EXISTING_FILE = std::make_shared<PathType>("FILE", true, true, false);
const toolkit::ParamTypePtr EXISTING_DIR = std::make_shared<PathType>("DIR", true, false, true);
const toolkit::ParamTypePtr EXISTING_PATH = std::make_shared<PathType>("PATH", true, true, true);

}  // namespace Core::CmdLine
