#include "Core/hashing.hpp"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "Core/Platform/file_reader.hpp"
#include "Core/detail/digest_library.hpp"
#include "Core/error.hpp"

namespace Core::hashing {

namespace {

std::string to_hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    return text;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// ---- The XXH family ---------------------------------------------------------

struct Xxh32Traits {
    using State = XXH32_state_t;
    static State* create() { return XXH32_createState(); }
    static void free(State* s) { XXH32_freeState(s); }
    static void reset(State* s, std::uint64_t seed) {
        XXH32_reset(s, static_cast<XXH32_hash_t>(seed));
    }
    static void update(State* s, const void* p, std::size_t n) { XXH32_update(s, p, n); }
    static std::string hexdigest(const State* s) {
        XXH32_canonical_t c;
        XXH32_canonicalFromHash(&c, XXH32_digest(s));
        return to_hex(c.digest, sizeof c.digest);
    }
};

struct Xxh64Traits {
    using State = XXH64_state_t;
    static State* create() { return XXH64_createState(); }
    static void free(State* s) { XXH64_freeState(s); }
    static void reset(State* s, std::uint64_t seed) { XXH64_reset(s, seed); }
    static void update(State* s, const void* p, std::size_t n) { XXH64_update(s, p, n); }
    static std::string hexdigest(const State* s) {
        XXH64_canonical_t c;
        XXH64_canonicalFromHash(&c, XXH64_digest(s));
        return to_hex(c.digest, sizeof c.digest);
    }
};

struct Xxh3_64Traits {
    using State = XXH3_state_t;
    static State* create() { return XXH3_createState(); }
    static void free(State* s) { XXH3_freeState(s); }
    static void reset(State* s, std::uint64_t seed) { XXH3_64bits_reset_withSeed(s, seed); }
    static void update(State* s, const void* p, std::size_t n) { XXH3_64bits_update(s, p, n); }
    static std::string hexdigest(const State* s) {
        XXH64_canonical_t c;
        XXH64_canonicalFromHash(&c, XXH3_64bits_digest(s));
        return to_hex(c.digest, sizeof c.digest);
    }
};

struct Xxh3_128Traits {
    using State = XXH3_state_t;
    static State* create() { return XXH3_createState(); }
    static void free(State* s) { XXH3_freeState(s); }
    static void reset(State* s, std::uint64_t seed) { XXH3_128bits_reset_withSeed(s, seed); }
    static void update(State* s, const void* p, std::size_t n) { XXH3_128bits_update(s, p, n); }
    static std::string hexdigest(const State* s) {
        XXH128_canonical_t c;
        XXH128_canonicalFromHash(&c, XXH3_128bits_digest(s));
        return to_hex(c.digest, sizeof c.digest);
    }
};

template <class Traits>
class XxhHash final : public HashObject {
  public:
    explicit XxhHash(std::uint64_t seed) : state_(Traits::create()) {
        if (state_ == nullptr) throw std::bad_alloc();
        Traits::reset(state_, seed);
    }
    ~XxhHash() override { Traits::free(state_); }
    XxhHash(const XxhHash&) = delete;
    XxhHash& operator=(const XxhHash&) = delete;

    using HashObject::update;
    void update(std::span<const std::byte> data) override {
        Traits::update(state_, data.data(), data.size());
    }
    std::string hexdigest() const override { return Traits::hexdigest(state_); }

  private:
    typename Traits::State* state_;
};

struct XxhAlgorithm {
    std::string_view name;
    std::uint64_t max_seed;
    std::unique_ptr<HashObject> (*make)(std::uint64_t seed);
};

template <class Traits>
std::unique_ptr<HashObject> make_xxh(std::uint64_t seed) {
    return std::make_unique<XxhHash<Traits>>(seed);
}

constexpr std::uint64_t ANY_SEED = ~std::uint64_t{0};
constexpr std::array<XxhAlgorithm, 5> XXH_ALGORITHMS{{
    {"xxh32", 0xffffffffu, &make_xxh<Xxh32Traits>},
    {"xxh64", ANY_SEED, &make_xxh<Xxh64Traits>},
    {"xxh3_64", ANY_SEED, &make_xxh<Xxh3_64Traits>},
    {"xxh3_128", ANY_SEED, &make_xxh<Xxh3_128Traits>},
    {"xxh128", ANY_SEED, &make_xxh<Xxh3_128Traits>},
}};

const XxhAlgorithm* find_xxh(std::string_view name) {
    for (const XxhAlgorithm& a : XXH_ALGORITHMS) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

// ---- The standard digests ---------------------------------------------------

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

std::string library_name(std::string_view usual) {
    std::string name = lower(usual);
    for (const auto& [u, l] : USUAL_NAMES) {
        if (u == name) return std::string(l);
    }
    return name;
}

std::string usual_name(std::string_view library) {
    std::string name = lower(library);
    for (const auto& [u, l] : USUAL_NAMES) {
        if (l == name) return std::string(u);
    }
    return name;
}

/// The cryptographic library, loaded when the first standard digest is made.
const detail::DigestLibrary& crypto() { return detail::digest_library(); }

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

class DigestHash final : public HashObject {
  public:
    explicit DigestHash(MdPtr md) : md_(std::move(md)), ctx_(crypto().EVP_MD_CTX_new()) {
        if (!ctx_ || crypto().EVP_DigestInit_ex(ctx_.get(), md_.get(), nullptr) != 1) {
            throw_crypto_failure("cannot start the digest");
        }
    }

    using HashObject::update;
    void update(std::span<const std::byte> data) override {
        if (crypto().EVP_DigestUpdate(ctx_.get(), data.data(), data.size()) != 1) {
            throw_crypto_failure("cannot feed the digest");
        }
    }

    std::string hexdigest() const override {
        // Finish a copy, so that the object can still be fed.
        MdCtxPtr copy(crypto().EVP_MD_CTX_new());
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!copy || crypto().EVP_MD_CTX_copy_ex(copy.get(), ctx_.get()) != 1 ||
            crypto().EVP_DigestFinal_ex(copy.get(), out, &size) != 1) {
            throw_crypto_failure("cannot finish the digest");
        }
        return to_hex(out, size);
    }

  private:
    MdPtr md_;
    MdCtxPtr ctx_;
};

std::unique_ptr<HashObject> make_digest(std::string_view algorithm, const HashSettings& settings) {
    if (settings.seed) {
        throw TypeError("'seed' is an invalid setting for " + std::string(algorithm));
    }
    const std::string name = library_name(algorithm);
    MdPtr md(
        crypto().EVP_MD_fetch(nullptr, name.c_str(), settings.usedforsecurity ? nullptr : "-fips"));
    if (!md) {
        crypto().ERR_clear_error();
        throw ValueError("unsupported hash type " + std::string(algorithm));
    }
    return std::make_unique<DigestHash>(std::move(md));
}

void collect_digest_name(EVP_MD* md, void* arg) {
    auto& names = *static_cast<std::set<std::string>*>(arg);
    // Digests without a registered identifier are internal ones (the null
    // digest, the KMAC building blocks), not offered by name.
    const int nid = crypto().EVP_MD_get_type(md);
    if (nid == NID_undef) return;
    if (const char* name = crypto().OBJ_nid2sn(nid)) names.insert(usual_name(name));
}

// ---- Feeding ----------------------------------------------------------------

/// Reads with `read` into `block` until it gives no bytes, feeding exactly
/// the bytes read.
template <class Read>
void feed_through(HashObject& hash_, std::span<std::byte> block, Read&& read) {
    for (;;) {
        const std::size_t n = read(block);
        if (n == 0) break;
        hash_.update(std::span<const std::byte>(block.data(), n));
    }
}

/// Reads with `read` into one reused buffer until it gives no bytes.
template <class Read>
void feed(HashObject& hash_, Read&& read) {
    auto buffer = std::make_unique_for_overwrite<std::byte[]>(READ_BUFFER_SIZE);
    feed_through(hash_, {buffer.get(), READ_BUFFER_SIZE}, std::forward<Read>(read));
}

}  // namespace

std::unique_ptr<HashObject> new_(std::string_view algorithm, std::string_view data,
                                 const HashSettings& settings) {
    std::unique_ptr<HashObject> hash;
    if (const XxhAlgorithm* xxh = find_xxh(algorithm)) {
        const std::uint64_t seed = settings.seed.value_or(0);
        if (seed > xxh->max_seed) {
            throw ValueError("seed " + std::to_string(seed) + " is out of range for " +
                             std::string(algorithm));
        }
        hash = xxh->make(seed);
    } else {
        hash = make_digest(algorithm, settings);
    }
    if (!data.empty()) hash->update(data);
    return hash;
}

const std::set<std::string>& algorithms_available() {
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        for (const XxhAlgorithm& a : XXH_ALGORITHMS) all.emplace(a.name);
        crypto().EVP_MD_do_all_provided(nullptr, &collect_digest_name, &all);
        return all;
    }();
    return names;
}

#define CORE_HASHING_NAMED_DIGEST(name)                                                     \
    std::unique_ptr<HashObject> name(std::string_view data, const HashSettings& settings) { \
        return new_(#name, data, settings);                                                 \
    }
CORE_HASHING_NAMED_DIGEST(md5)
CORE_HASHING_NAMED_DIGEST(sha1)
CORE_HASHING_NAMED_DIGEST(sha224)
CORE_HASHING_NAMED_DIGEST(sha256)
CORE_HASHING_NAMED_DIGEST(sha384)
CORE_HASHING_NAMED_DIGEST(sha512)
#undef CORE_HASHING_NAMED_DIGEST

void update_hash_with_stream(HashObject& hash_, ByteStream& stream) {
    feed(hash_, [&](std::span<std::byte> block) { return stream.read_into(block); });
}

void update_hash_with_stream(HashObject& hash_, ByteStream& stream, std::span<std::byte> buffer) {
    if (buffer.empty()) throw ValueError("the read buffer is empty");
    feed_through(hash_, buffer,
                 [&](std::span<std::byte> block) { return stream.read_into(block); });
}

void update_hash_with_stream(HashObject& hash_, std::istream& stream) {
    feed(hash_, [&](std::span<std::byte> block) {
        stream.read(reinterpret_cast<char*>(block.data()),
                    static_cast<std::streamsize>(block.size()));
        if (stream.bad()) throw OSError("cannot read the stream");
        return static_cast<std::size_t>(stream.gcount());
    });
}

void update_hash_with_file(HashObject& hash_, const std::filesystem::path& filename) {
    Platform::FileReader file(filename);
    feed(hash_, [&](std::span<std::byte> block) { return file.read(block); });
}

}  // namespace Core::hashing
