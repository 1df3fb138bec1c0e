/*
 * Reads a regular file into memory in chunks, up to a size limit, and decodes the bytes; a failure
 * while reading, the size refusal included, becomes the cause of one general error.
 */
#include "Core/App/read_user_text_file.hpp"

#include <cstddef>
#include <system_error>
#include <vector>

#include "Core/App/decode_user_input_file_contents.hpp"
#include "Core/App/operation_context.hpp"
#include "Core/Platform/file_reader.hpp"

namespace Core::App {

namespace {

constexpr std::size_t CHUNK_SIZE = std::size_t{1} << 16;

[[noreturn]] void too_large() { throw UserError("file larger than 64 MiB"); }

std::string read_bytes(const std::filesystem::path& filename) {
    Platform::FileReader reader(filename);
    std::string bytes;
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(filename, error);
    // The size serves for an early refusal and a single allocation; if it can't be had, reading
    // goes on and the loop enforces the limit.
    if (!error) {
        if (size > MAX_USER_TEXT_FILE_SIZE) too_large();
        bytes.reserve(static_cast<std::size_t>(size));
    }
    // The file may grow while it is read, so the bound holds for what is read.
    std::vector<std::byte> chunk(CHUNK_SIZE);
    while (std::size_t n = reader.read(chunk)) {
        if (bytes.size() + n > MAX_USER_TEXT_FILE_SIZE) too_large();
        bytes.append(reinterpret_cast<const char*>(chunk.data()), n);
    }
    return bytes;
}

}  // namespace

std::string read_user_text_file(const std::filesystem::path& filename, std::string_view encoding) {
    std::error_code error;
    // With the error code form a failed status query gives false instead of throwing, so it is
    // reported as missing too.
    if (!std::filesystem::is_regular_file(filename, error)) throw UserError("missing file");
    std::string bytes =
        detail::failure_as<UserError>("error reading file", [&] { return read_bytes(filename); });
    return decode_user_input_file_contents(filename, bytes, encoding);
}

}  // namespace Core::App
