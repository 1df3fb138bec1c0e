#include "zazodeverovev/impl/output_file.hpp"

namespace zazodeverovev::impl {

std::optional<Core::FileTools::RelPath> contained_path(const Core::FileTools::RelPath& rel) {
    std::vector<std::string> parts;
    for (const std::string& part : rel.parts()) {
        if (part != "..") {
            parts.push_back(part);
        } else if (parts.empty()) {
            return std::nullopt;
        } else {
            parts.pop_back();
        }
    }
    if (parts.size() == rel.parts().size()) return rel;
    Core::FileTools::RelPath result;
    for (const std::string& part : parts) result = result / Core::FileTools::PathPart(part);
    return result;
}

}  // namespace zazodeverovev::impl
