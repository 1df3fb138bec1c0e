#pragma once
/// Hash objects by algorithm name: the XXH family of xxHash ("xxh32",
/// "xxh64", "xxh3_64", "xxh3_128", "xxh128") and the standard message digests
/// of the cryptographic library ("sha256", "md5", "sha3_256", "blake2b", ...),
/// and feeding them from files and streams through one reused buffer.
///
///     auto h = hashing::new_("xxh64");
///     hashing::update_hash_with_file(*h, "setup.exe");
///     h->hexdigest();  // "ef46db3751d8e999" for an empty file

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace Core::hashing {

/// The size of the buffer that files and streams are read into.
inline constexpr std::size_t READ_BUFFER_SIZE = 131072;

/// A hash object: fed with bytes, gives the digest of all bytes fed so far.
class HashObject {
  public:
    virtual ~HashObject() = default;
    /// Feeds bytes.
    virtual void update(std::span<const std::byte> data) = 0;
    void update(std::string_view data) { update(std::as_bytes(std::span(data))); }
    /// The digest as lower-case hexadecimal text (the canonical big-endian
    /// form for the XXH family).
    virtual std::string hexdigest() const = 0;
};

/// Further settings of `new_`.
struct HashSettings {
    /// Seed of the XXH family (refused by the standard digests).
    std::optional<std::uint64_t> seed = std::nullopt;
    /// False marks a standard digest as not used for security purposes; the
    /// XXH family ignores it.
    bool usedforsecurity = true;
};

/// A hash object for `algorithm`, already fed with `data`. Fails with
/// ValueError "unsupported hash type {name}" for an unknown name.
std::unique_ptr<HashObject> new_(std::string_view algorithm, std::string_view data = {},
                                 const HashSettings& settings = {});

/// The names that `new_` accepts: the XXH family and the standard digests.
const std::set<std::string>& algorithms_available();

/// The standard digests under their usual names.
std::unique_ptr<HashObject> md5(std::string_view data = {}, const HashSettings& settings = {});
std::unique_ptr<HashObject> sha1(std::string_view data = {}, const HashSettings& settings = {});
std::unique_ptr<HashObject> sha224(std::string_view data = {}, const HashSettings& settings = {});
std::unique_ptr<HashObject> sha256(std::string_view data = {}, const HashSettings& settings = {});
std::unique_ptr<HashObject> sha384(std::string_view data = {}, const HashSettings& settings = {});
std::unique_ptr<HashObject> sha512(std::string_view data = {}, const HashSettings& settings = {});

/// A source of bytes read block by block.
class ByteStream {
  public:
    virtual ~ByteStream() = default;
    /// Reads up to `buffer.size()` bytes into `buffer` and gives how many
    /// were read; 0 at the end of the stream.
    virtual std::size_t read_into(std::span<std::byte> buffer) = 0;
};

/// Feeds everything that can still be read from `stream` into `hash_`, read
/// into one buffer of READ_BUFFER_SIZE bytes that is reused for every read.
void update_hash_with_stream(HashObject& hash_, ByteStream& stream);
/// The same, read into the caller's `buffer` (which must not be empty), so
/// that one buffer serves many files.
void update_hash_with_stream(HashObject& hash_, ByteStream& stream, std::span<std::byte> buffer);
void update_hash_with_stream(HashObject& hash_, std::istream& stream);

/// Feeds the whole content of the file into `hash_`. Fails with OSError
/// naming the file when it cannot be opened or read; the file is closed in
/// every case.
void update_hash_with_file(HashObject& hash_, const std::filesystem::path& filename);

}  // namespace Core::hashing
