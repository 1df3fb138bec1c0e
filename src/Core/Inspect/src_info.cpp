#include "Core/Inspect/src_info.hpp"

#include <cstdio>

#include "Core/Inspect/function_symbol.hpp"
#include "Core/Inspect/qualified_name.hpp"
#include "Core/Platform/demangle.hpp"

namespace Core::Inspect {
namespace {

SrcInfo from_name(const QualifiedName& name) {
    SrcInfo info;
    info.func_name = name.name;
    if (!name.scope.empty()) info.module_name = name.scope;
    return info;
}

}  // namespace

std::string SrcInfo::str() const {
    std::string out;
    if (module_name && !module_name->empty()) out += *module_name + ".";
    out += func_name;
    if (filename && !filename->empty()) {
        out += " (" + *filename;
        if (line_no && *line_no != 0) out += ":" + std::to_string(*line_no);
        out += ")";
    }
    return out;
}

std::string to_string(const SrcInfo& info) { return info.str(); }

SrcInfo call_src_info(bool at_func_def, std::source_location where) {
    SrcInfo info = from_name(split_function_name(where.function_name()));
    if (*where.file_name() != '\0') info.filename = where.file_name();
    if (!at_func_def && where.line() != 0) info.line_no = where.line();
    return info;
}

namespace detail {

SrcInfo function_address_src_info(const void* address) {
    if (auto symbol = function_symbol(address)) return from_name(split_function_name(*symbol));
    // Without a symbol the function can only be told by its address.
    char text[32];
    std::snprintf(text, sizeof text, "<function at %p>", address);
    return SrcInfo{.func_name = text};
}

SrcInfo callable_type_src_info(const std::type_info& type) {
    return from_name(split_type_name(Platform::demangle(type.name())));
}

}  // namespace detail

}  // namespace Core::Inspect
