#include <dlfcn.h>

#include <string>

#include "Core/detail/digest_library.hpp"
#include "Core/error.hpp"

namespace Core::detail {

namespace {

#define CORE_DIGEST_LIBRARY_TEXT(x) #x
#define CORE_DIGEST_LIBRARY_VERSION_TEXT(x) CORE_DIGEST_LIBRARY_TEXT(x)
/// The shared library of the major version whose headers the program was
/// built with: its interface stays the same within a major version.
constexpr const char* LIBRARY_FILE =
    "libcrypto.so." CORE_DIGEST_LIBRARY_VERSION_TEXT(OPENSSL_VERSION_MAJOR);

[[noreturn]] void throw_load_failure(const std::string& what) {
    const char* reason = dlerror();
    throw RuntimeError("Cannot load the digest library " + std::string(LIBRARY_FILE) + ": " +
                       (reason != nullptr ? std::string(reason) : what));
}

template <class Function>
void resolve(void* handle, Function& function, const char* name) {
    dlerror();
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) {
        throw_load_failure(std::string("no function ") + name);
    }
    function = reinterpret_cast<Function>(symbol);
}

DigestLibrary load() {
    // Looked up as the dynamic loader looks up the libraries a program is
    // linked with; never unloaded, since digests may be in use until exit.
    void* handle = dlopen(LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw_load_failure("not found");
    DigestLibrary library;
    try {
#define CORE_DIGEST_LIBRARY_RESOLVE(name) resolve(handle, library.name, #name);
        CORE_DIGEST_LIBRARY_FUNCTIONS(CORE_DIGEST_LIBRARY_RESOLVE)
#undef CORE_DIGEST_LIBRARY_RESOLVE
    } catch (...) {
        dlclose(handle);
        throw;
    }
    return library;
}

}  // namespace

const DigestLibrary& digest_library() {
    static const DigestLibrary library = load();
    return library;
}

}  // namespace Core::detail
