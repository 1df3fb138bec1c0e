#include "Core/detail/digest_library.hpp"

namespace Core::detail {

// Windows programs link the library statically: the table points at the
// linked functions.
const DigestLibrary& digest_library() {
#define CORE_DIGEST_LIBRARY_LINKED(name) &::name,
    static const DigestLibrary library{CORE_DIGEST_LIBRARY_FUNCTIONS(CORE_DIGEST_LIBRARY_LINKED)};
#undef CORE_DIGEST_LIBRARY_LINKED
    return library;
}

}  // namespace Core::detail
