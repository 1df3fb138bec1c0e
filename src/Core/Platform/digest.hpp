#pragma once
/// The standard message digests of the system's cryptographic library:
/// OpenSSL on POSIX systems, the Cryptography API: Next Generation (CNG) on
/// Windows.

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "Core/hashing.hpp"

namespace Core::hashing::detail {

/// The bytes as lower-case hexadecimal text.
std::string to_hex(const unsigned char* bytes, std::size_t size);

}  // namespace Core::hashing::detail

namespace Core::Platform {

/// A hash object for the digest with the usual lower-case name `algorithm`
/// ("sha256", "sha3_256", ...); null when the library has no such digest.
/// `usedforsecurity` false allows digests that a restricted library offers
/// for other uses only.
std::unique_ptr<hashing::HashObject> new_digest(std::string_view algorithm, bool usedforsecurity);

/// The usual names of every digest that `new_digest` makes.
std::set<std::string> digest_names();

}  // namespace Core::Platform
