/*
 * Builds a converter that refuses extra keys and has hooks both ways for relative paths and
 * date-times, then hands out that one instance by const reference.
 */
#include "zazodeverovev/impl/converter.hpp"

#include "Core/structuring/datetime.hpp"
#include "Core/structuring/rel_path.hpp"

namespace zazodeverovev::impl {

namespace {

Core::structuring::Converter make_converter() {
    using namespace Core::structuring;
    Converter c({.forbid_extra_keys = true});
    c.register_structure_hook<Core::FileTools::RelPath>(structure_rel_path);
    c.register_unstructure_hook<Core::FileTools::RelPath>(
        [](const Core::FileTools::RelPath& p) { return Core::Value(unstructure_rel_path(p)); });
    c.register_structure_hook<Core::DateTime>(
        [](const Core::Value& v) { return structure_datetime_from_iso(v); });
    c.register_unstructure_hook<Core::DateTime>(
        [](const Core::DateTime& dt) { return Core::Value(unstructure_datetime_as_iso(dt)); });
    return c;
}

}  // namespace

const Core::structuring::Converter& converter() {
    // Built on the first call, once even when several threads arrive together; the hooks are
    // registered before a caller can see it.
    static const Core::structuring::Converter instance = make_converter();
    return instance;
}

}  // namespace zazodeverovev::impl
