#pragma once
/// `read_user_text_file`: the text of a file that a person wrote, decoded
/// by `decode_user_input_file_contents`.
///
///     std::string text = operation_context("reading configuration file " + name,
///                                          [&] { return read_user_text_file(name); });

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Core::App {

/// The largest file read: a text that a person wrote is far smaller, and a
/// larger file is refused before it fills memory.
inline constexpr std::uintmax_t MAX_USER_TEXT_FILE_SIZE = std::uintmax_t{64} << 20;

/// The decoded text of the file `filename` with LF line ends; `encoding`,
/// when not empty, is the encoding to use. Fails with UserError "missing
/// file" when `filename` is not an existing regular file, and with
/// UserError "error reading file" caused by the failure to read it (a file
/// larger than MAX_USER_TEXT_FILE_SIZE: UserError "file larger than 64
/// MiB"). The messages name no file; the caller's `operation_context` does.
std::string read_user_text_file(const std::filesystem::path& filename,
                                std::string_view encoding = {});

}  // namespace Core::App
