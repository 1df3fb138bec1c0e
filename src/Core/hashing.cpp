/*
 * Creates hash objects by algorithm name and feeds them with bytes from streams and files. new_
 * first looks the name up in a table of xxHash variants, each wrapped by one class template
 * through a traits struct; a name not found there is lower-cased and passed to the platform's
 * digests. The stream and file functions differ just in how they read a block: they all end in
 * feed_through, which alternates reading and updating until a read gives zero bytes. The caller
 * then asks the object for its hexdigest.
 */
#include "Core/hashing.hpp"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "Core/Platform/digest.hpp"
#include "Core/Platform/file_reader.hpp"
#include "Core/error.hpp"

namespace Core::hashing {

namespace detail {

// Writes the high half of each byte before the low half, so byte 0x3f becomes "3f" and the text
// has twice as many characters as there are bytes.
std::string to_hex(const unsigned char* bytes, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace detail

namespace {

using detail::to_hex;

// ---- The XXH family ---------------------------------------------------------

struct Xxh32Traits {
    using State = XXH32_state_t;
    static State* create() { return XXH32_createState(); }
    static void free(State* s) { XXH32_freeState(s); }
    // This state takes a 32-bit seed. new_ refuses larger seeds before it makes the object, so the
    // cast drops no bits.
    static void reset(State* s, std::uint64_t seed) {
        XXH32_reset(s, static_cast<XXH32_hash_t>(seed));
    }
    static void update(State* s, const void* p, std::size_t n) { XXH32_update(s, p, n); }
    // The canonical form is big-endian on every machine, which keeps the text the same whatever
    // the processor's byte order. Taking the digest leaves the state unchanged, so more data can
    // be fed afterwards.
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

// XXH3 uses one state type for both widths, so the compiler would not notice a mix-up: reset,
// update and digest must all come from the 64-bit set here and from the 128-bit set in the next
// struct.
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

// The 128-bit result has 16 canonical bytes and therefore gives 32 hexadecimal digits.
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

// Owns one xxHash state from construction to destruction and reaches it through the static
// functions of Traits.
template <class Traits>
class XxhHash final : public HashObject {
  public:
    explicit XxhHash(std::uint64_t seed) : state_(Traits::create()) {
        // The destructor does not run when a constructor throws; at this point there is no state
        // to free.
        if (state_ == nullptr) throw std::bad_alloc();
        Traits::reset(state_, seed);
    }
    ~XxhHash() override { Traits::free(state_); }
    // A copy would hold the same raw pointer, and the state would be freed twice.
    XxhHash(const XxhHash&) = delete;
    XxhHash& operator=(const XxhHash&) = delete;

    using HashObject::update;
    // Overriding this overload would hide the base's string_view one; the using declaration above
    // keeps both callable.
    void update(std::span<const std::byte> data) override {
        Traits::update(state_, data.data(), data.size());
    }
    std::string hexdigest() const override { return Traits::hexdigest(state_); }

  private:
    typename Traits::State* state_;
};

// One row of the name table. The factory is a plain function pointer, so the table can be a
// compile-time constant.
struct XxhAlgorithm {
    std::string_view name;
    // The largest seed accepted, itself included.
    std::uint64_t max_seed;
    std::unique_ptr<HashObject> (*make)(std::uint64_t seed);
};

template <class Traits>
std::unique_ptr<HashObject> make_xxh(std::uint64_t seed) {
    return std::make_unique<XxhHash<Traits>>(seed);
}

// All 64 bits set, so the range check in new_ can never fail for these algorithms.
constexpr std::uint64_t ANY_SEED = ~std::uint64_t{0};
// The last two names share one factory and give equal digests for equal input and seed.
constexpr std::array<XxhAlgorithm, 5> XXH_ALGORITHMS{{
    {"xxh32", 0xffffffffu, &make_xxh<Xxh32Traits>},
    {"xxh64", ANY_SEED, &make_xxh<Xxh64Traits>},
    {"xxh3_64", ANY_SEED, &make_xxh<Xxh3_64Traits>},
    {"xxh3_128", ANY_SEED, &make_xxh<Xxh3_128Traits>},
    {"xxh128", ANY_SEED, &make_xxh<Xxh3_128Traits>},
}};

// The comparison is exact: "XXH64" is not found here and goes on to the platform's digests.
const XxhAlgorithm* find_xxh(std::string_view name) {
    for (const XxhAlgorithm& a : XXH_ALGORITHMS) {
        if (a.name == name) return &a;
    }
    return nullptr;
}

// ---- Feeding ----------------------------------------------------------------

/// Reads with `read` into `block` until it gives no bytes, feeding exactly
/// the bytes read.
template <class Read>
void feed_through(HashObject& hash_, std::span<std::byte> block, Read&& read) {
    for (;;) {
        const std::size_t n = read(block);
        // Only zero ends the loop; a short read does not. A file of 200000 bytes read through the
        // standard buffer gives 131072, then 68928, then 0.
        if (n == 0) break;
        // After a short read the rest of the block still holds bytes of the previous one, which
        // must not be hashed again.
        hash_.update(std::span<const std::byte>(block.data(), n));
    }
}

/// Reads with `read` into one reused buffer until it gives no bytes.
template <class Read>
void feed(HashObject& hash_, Read&& read) {
    // The buffer is left uninitialised, since feed_through passes on just the part that a read has
    // filled.
    auto buffer = std::make_unique_for_overwrite<std::byte[]>(READ_BUFFER_SIZE);
    feed_through(hash_, {buffer.get(), READ_BUFFER_SIZE}, std::forward<Read>(read));
}

}  // namespace

std::unique_ptr<HashObject> new_(std::string_view algorithm, std::string_view data,
                                 const HashSettings& settings) {
    std::unique_ptr<HashObject> hash;
    if (const XxhAlgorithm* xxh = find_xxh(algorithm)) {
        const std::uint64_t seed = settings.seed.value_or(0);
        // For xxh32, 4294967295 is the last seed accepted and 4294967296 fails.
        if (seed > xxh->max_seed) {
            throw ValueError("seed " + std::to_string(seed) + " is out of range for " +
                             std::string(algorithm));
        }
        hash = xxh->make(seed);
    } else {
        // Tests whether a seed was given, not its value, so an explicit 0 is refused too.
        if (settings.seed) {
            throw TypeError("'seed' is an invalid setting for " + std::string(algorithm));
        }
        std::string name(algorithm);
        // std::tolower is undefined for negative values other than EOF, hence the step through
        // unsigned char. The error below still shows the name as the caller spelled it.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        hash = Platform::new_digest(name, settings.usedforsecurity);
        if (!hash) throw ValueError("unsupported hash type " + std::string(algorithm));
    }
    if (!data.empty()) hash->update(data);
    return hash;
}

const std::set<std::string>& algorithms_available() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        for (const XxhAlgorithm& a : XXH_ALGORITHMS) all.emplace(a.name);
        all.merge(Platform::digest_names());
        return all;
    }();
    return names;
}

// The function's own name, turned into a string, is the algorithm name handed to new_.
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
    // With no room to read into, a read could give only zero bytes, which would look like the end
    // of the stream and leave the hash without the data.
    if (buffer.empty()) throw ValueError("the read buffer is empty");
    feed_through(hash_, buffer,
                 [&](std::span<std::byte> block) { return stream.read_into(block); });
}

void update_hash_with_stream(HashObject& hash_, std::istream& stream) {
    feed(hash_, [&](std::span<std::byte> block) {
        stream.read(reinterpret_cast<char*>(block.data()),
                    static_cast<std::streamsize>(block.size()));
        // Only bad() counts as a failure: the last, partly filled read also sets the fail and end
        // flags, yet its bytes are valid and counted by gcount(). The read after it extracts
        // nothing, gives 0 and ends the loop.
        if (stream.bad()) throw OSError("cannot read the stream");
        return static_cast<std::size_t>(stream.gcount());
    });
}

void update_hash_with_file(HashObject& hash_, const std::filesystem::path& filename) {
    Platform::FileReader file(filename);
    feed(hash_, [&](std::span<std::byte> block) { return file.read(block); });
}

}  // namespace Core::hashing
