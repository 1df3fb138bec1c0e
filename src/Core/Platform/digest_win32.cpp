// The standard digests of CNG. It offers the MD and SHA-1/SHA-2 digests
// everywhere and the SHA-3 ones on recent systems; each is probed when asked.
#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "Core/Platform/digest.hpp"
#include "Core/error.hpp"

namespace Core::Platform {

namespace {

/// Usual names and CNG's algorithm identifiers.
constexpr std::array<std::pair<std::string_view, const wchar_t*>, 10> CNG_NAMES{{
    {"md2", L"MD2"},
    {"md4", L"MD4"},
    {"md5", L"MD5"},
    {"sha1", L"SHA1"},
    {"sha256", L"SHA256"},
    {"sha384", L"SHA384"},
    {"sha512", L"SHA512"},
    {"sha3_256", L"SHA3-256"},
    {"sha3_384", L"SHA3-384"},
    {"sha3_512", L"SHA3-512"},
}};

// The cast shows the signed status as its unsigned bits, such as 0xc000000d: ten characters and
// the terminator, which fit in `code`.
[[noreturn]] void throw_cng_failure(std::string_view what, NTSTATUS status) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
    throw RuntimeError(std::string(what) + ": status " + code);
}

// CNG handles are plain `void*` values, so a `unique_ptr<void>` with its own deleter can own them.
struct AlgorithmClose {
    void operator()(BCRYPT_ALG_HANDLE a) const { BCryptCloseAlgorithmProvider(a, 0); }
};
using AlgorithmPtr = std::unique_ptr<void, AlgorithmClose>;

struct HashClose {
    void operator()(BCRYPT_HASH_HANDLE h) const { BCryptDestroyHash(h); }
};
using HashPtr = std::unique_ptr<void, HashClose>;

// A failure gives null instead of an exception, since both callers take it to mean that the system
// does not offer the digest.
AlgorithmPtr open_algorithm(const wchar_t* id) {
    BCRYPT_ALG_HANDLE handle = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&handle, id, nullptr, 0))) return nullptr;
    return AlgorithmPtr(handle);
}

class CngHash final : public hashing::HashObject {
  public:
    explicit CngHash(AlgorithmPtr algorithm) : algorithm_(std::move(algorithm)) {
        BCRYPT_HASH_HANDLE handle = nullptr;
        // With no buffer given for the hash object, CNG allocates one itself and frees it in
        // `BCryptDestroyHash`. The empty secret makes this a plain hash, not a keyed one.
        const NTSTATUS status =
            BCryptCreateHash(algorithm_.get(), &handle, nullptr, 0, nullptr, 0, 0);
        if (!BCRYPT_SUCCESS(status)) throw_cng_failure("cannot start the digest", status);
        // Owned before the next call that can fail, so a throw below still destroys the hash.
        hash_.reset(handle);
        // The digest's length in bytes, 32 for SHA-256; `hexdigest` sizes its output by it.
        DWORD size = 0;
        ULONG got = 0;
        const NTSTATUS length_status =
            BCryptGetProperty(algorithm_.get(), BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&size),
                              sizeof size, &got, 0);
        if (!BCRYPT_SUCCESS(length_status)) {
            throw_cng_failure("cannot start the digest", length_status);
        }
        size_ = size;
    }

    using hashing::HashObject::update;
    void update(std::span<const std::byte> data) override {
        // One call takes at most a ULONG's worth of bytes.
        while (!data.empty()) {
            // Pieces of at most 1 GiB keep the cast to ULONG exact: 2.5 GiB goes in as 1, 1 and
            // 0.5 GiB. Empty data makes no call at all.
            const std::size_t n = std::min<std::size_t>(data.size(), 1u << 30);
            // The parameter is not const, but CNG only reads the input, so casting the const away
            // changes nothing.
            auto* bytes = reinterpret_cast<PUCHAR>(const_cast<std::byte*>(data.data()));
            const NTSTATUS status = BCryptHashData(hash_.get(), bytes, static_cast<ULONG>(n), 0);
            if (!BCRYPT_SUCCESS(status)) throw_cng_failure("cannot feed the digest", status);
            data = data.subspan(n);
        }
    }

    std::string hexdigest() const override {
        // Finish a copy, so that the object can still be fed.
        BCRYPT_HASH_HANDLE copy = nullptr;
        NTSTATUS status = BCryptDuplicateHash(hash_.get(), &copy, nullptr, 0, 0);
        if (!BCRYPT_SUCCESS(status)) throw_cng_failure("cannot finish the digest", status);
        // Takes the copy over once it exists, so that it is destroyed on the normal return and on
        // the throw below alike.
        HashPtr owned(copy);
        std::string out(size_, '\0');
        // CNG wants the output size to equal the digest's length exactly, which is why `size_` was
        // asked of the provider.
        status = BCryptFinishHash(copy, reinterpret_cast<PUCHAR>(out.data()),
                                  static_cast<ULONG>(size_), 0);
        if (!BCRYPT_SUCCESS(status)) throw_cng_failure("cannot finish the digest", status);
        return hashing::detail::to_hex(reinterpret_cast<const unsigned char*>(out.data()), size_);
    }

  private:
    // Declared before `hash_` so that it is destroyed after it: the hash must go before its
    // algorithm provider is closed.
    AlgorithmPtr algorithm_;
    HashPtr hash_;
    std::size_t size_ = 0;
};

}  // namespace

// The flag has no effect here. Names must match the table exactly, so "SHA256" gives null, as does
// a listed digest that the system cannot open.
std::unique_ptr<hashing::HashObject> new_digest(std::string_view algorithm, bool) {
    for (const auto& [usual, id] : CNG_NAMES) {
        if (usual != algorithm) continue;
        AlgorithmPtr handle = open_algorithm(id);
        if (!handle) return nullptr;
        return std::make_unique<CngHash>(std::move(handle));
    }
    return nullptr;
}

std::set<std::string> digest_names() {
    std::set<std::string> names;
    for (const auto& [usual, id] : CNG_NAMES) {
        // Opening is the probe: the temporary handle is closed again at once, and only names that
        // opened are listed.
        if (open_algorithm(id)) names.emplace(usual);
    }
    return names;
}

}  // namespace Core::Platform
