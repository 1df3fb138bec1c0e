/*
 * Makes hash objects from OpenSSL's digests, with the library's functions reached through
 * `crypto()`. A requested name is put into the library's spelling and fetched, and `DigestHash`
 * then owns the digest together with a running context, which `update` feeds and `hexdigest`
 * copies before finishing. Listing goes the other way, from the library's names back to the usual
 * ones. Library failures become exceptions, except a failed fetch, which gives null.
 */
#include <array>
#include <cctype>
#include <utility>

#include "Core/Platform/digest.hpp"
#include "Core/detail/digest_library.hpp"
#include "Core/error.hpp"

namespace Core::Platform {

namespace {

/// Usual names and the cryptographic library's names where they differ.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> USUAL_NAMES{{
    {"sha3_224", "sha3-224"},
    {"sha3_256", "sha3-256"},
    {"sha3_384", "sha3-384"},
    {"sha3_512", "sha3-512"},
    {"shake_128", "shake128"},
    {"shake_256", "shake256"},
    {"blake2b", "blake2b512"},
    {"blake2s", "blake2s256"},
    {"sha512_224", "sha512-224"},
    {"sha512_256", "sha512-256"},
}};

// A name outside the table passes through unchanged: "sha3_256" becomes "sha3-256", while "sha256"
// stays.
std::string library_name(std::string_view usual) {
    for (const auto& [u, l] : USUAL_NAMES) {
        if (u == usual) return std::string(l);
    }
    return std::string(usual);
}

// Lower case comes first because the table is in lower case: "SHA3-256" becomes "sha3-256", then
// "sha3_256".
std::string usual_name(std::string_view library) {
    std::string name(library);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [u, l] : USUAL_NAMES) {
        if (l == name) return std::string(u);
    }
    return name;
}

/// The cryptographic library, loaded when the first standard digest is made.
const Core::detail::DigestLibrary& crypto() { return Core::detail::digest_library(); }

// Reports the oldest error in OpenSSL's queue and empties the rest, so that a later failure does
// not report a stale one.
[[noreturn]] void throw_crypto_failure(std::string_view what) {
    char text[256] = "unknown failure";
    if (unsigned long code = crypto().ERR_get_error(); code != 0)
        crypto().ERR_error_string_n(code, text, sizeof text);
    crypto().ERR_clear_error();
    throw RuntimeError(std::string(what) + ": " + text);
}

struct MdFree {
    void operator()(EVP_MD* md) const { crypto().EVP_MD_free(md); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { crypto().EVP_MD_CTX_free(ctx); }
};
using MdPtr = std::unique_ptr<EVP_MD, MdFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

class DigestHash final : public hashing::HashObject {
  public:
    explicit DigestHash(MdPtr md) : md_(std::move(md)), ctx_(crypto().EVP_MD_CTX_new()) {
        // The members are already built here, so a throw still frees the context and the digest.
        if (!ctx_ || crypto().EVP_DigestInit_ex(ctx_.get(), md_.get(), nullptr) != 1) {
            throw_crypto_failure("cannot start the digest");
        }
    }

    using hashing::HashObject::update;
    void update(std::span<const std::byte> data) override {
        if (crypto().EVP_DigestUpdate(ctx_.get(), data.data(), data.size()) != 1) {
            throw_crypto_failure("cannot feed the digest");
        }
    }

    std::string hexdigest() const override {
        // Finish a copy, so that the object can still be fed.
        MdCtxPtr copy(crypto().EVP_MD_CTX_new());
        // Has room for the largest digest; `size` receives the real length, 32 for SHA-256, which
        // gives 64 hexadecimal digits.
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!copy || crypto().EVP_MD_CTX_copy_ex(copy.get(), ctx_.get()) != 1 ||
            crypto().EVP_DigestFinal_ex(copy.get(), out, &size) != 1) {
            throw_crypto_failure("cannot finish the digest");
        }
        return hashing::detail::to_hex(out, size);
    }

  private:
    // Members are destroyed in reverse order, so the context goes before the digest it was started
    // with.
    MdPtr md_;
    MdCtxPtr ctx_;
};

// Called by the library for each digest its providers offer; `arg` is the set from `digest_names`,
// which keeps a name met twice only once.
void collect_digest_name(EVP_MD* md, void* arg) {
    auto& names = *static_cast<std::set<std::string>*>(arg);
    // Digests without a registered identifier are internal ones (the null
    // digest, the KMAC building blocks), not offered by name.
    const int nid = crypto().EVP_MD_get_type(md);
    if (nid == NID_undef) return;
    if (const char* name = crypto().OBJ_nid2sn(nid)) names.insert(usual_name(name));
}

}  // namespace

std::unique_ptr<hashing::HashObject> new_digest(std::string_view algorithm, bool usedforsecurity) {
    const std::string name = library_name(algorithm);
    // The query "-fips" lifts a FIPS requirement set in the library's default properties; null
    // leaves those defaults in force.
    MdPtr md(crypto().EVP_MD_fetch(nullptr, name.c_str(), usedforsecurity ? nullptr : "-fips"));
    if (!md) {
        // The failed fetch leaves its errors queued, where `throw_crypto_failure` would later pick
        // them up for an unrelated failure.
        crypto().ERR_clear_error();
        return nullptr;
    }
    return std::make_unique<DigestHash>(std::move(md));
}

std::set<std::string> digest_names() {
    std::set<std::string> names;
    crypto().EVP_MD_do_all_provided(nullptr, &collect_digest_name, &names);
    return names;
}

}  // namespace Core::Platform
