#pragma once
/// The functions of OpenSSL's crypto library that the standard digests use
/// on POSIX systems, as one table. The shared library is loaded on the first
/// call, so that a command that computes no such digest does not pay for
/// loading and relocating it at every start.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

namespace Core::detail {

/// Calls `X(name)` for every function of the table.
// clang-format off
#define CORE_DIGEST_LIBRARY_FUNCTIONS(X) \
    X(ERR_get_error)                     \
    X(ERR_error_string_n)                \
    X(ERR_clear_error)                   \
    X(EVP_MD_fetch)                      \
    X(EVP_MD_free)                       \
    X(EVP_MD_get_type)                   \
    X(EVP_MD_do_all_provided)            \
    X(EVP_MD_CTX_new)                    \
    X(EVP_MD_CTX_free)                   \
    X(EVP_MD_CTX_copy_ex)                \
    X(EVP_DigestInit_ex)                 \
    X(EVP_DigestUpdate)                  \
    X(EVP_DigestFinal_ex)                \
    X(OBJ_nid2sn)
// clang-format on

/// Pointers to the library's functions, each under the function's name.
struct DigestLibrary {
#define CORE_DIGEST_LIBRARY_MEMBER(name) decltype(&::name) name;
    CORE_DIGEST_LIBRARY_FUNCTIONS(CORE_DIGEST_LIBRARY_MEMBER)
#undef CORE_DIGEST_LIBRARY_MEMBER
};

/// The table, filled on the first call; later calls give the same one. Fails
/// with RuntimeError naming the library when it cannot be loaded or lacks a
/// function (a later call tries again).
const DigestLibrary& digest_library();

}  // namespace Core::detail
