#pragma once
/// Turns the bytes of a text file that a person wrote, in whatever encoding
/// their editor used, into text with LF line ends, without asking for the
/// encoding.
///
///     decode_user_input_file_contents("a.yaml", "\xEF\xBB\xBFk: v\r\n");  // "k: v\n"
///     decode_user_input_file_contents("a.txt", "\xBF\xF3\xB3\xE6", {}, "cp1250");  // "żółć"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Core/UserError.hpp"

namespace Core::App {

/// The user named an encoding that the registry does not know.
class UserLookupError : public UserError {
  public:
    using UserError::UserError;
};

/// A user's file is not valid in the encoding it was decoded with.
class UserDecodeError : public UserError {
  public:
    using UserError::UserError;
};

/// Whether every byte is below 128 (true for no bytes).
bool is_ascii(std::string_view b) noexcept;

/// The encoding named in the XML declaration of `xml_bytes`, or absent when
/// there is no declaration or it names no encoding. The whole data is
/// parsed; data that is not well-formed XML fails with XmlParserError
/// ("{reason}: line {line}, column {column}").
std::optional<std::string> read_xml_encoding(std::string_view xml_bytes);

/// The text of `text_bytes` when a byte-order mark or the pattern of zero
/// bytes names a UTF encoding (decoded strictly, without the mark), else
/// absent. Invalid data fails with the codec's own CodecError.
std::optional<std::string> decode_if_utf_encoding(std::string_view text_bytes);

/// The text of a user's file with LF line ends; of `filename` only the
/// suffix counts. The encoding is, in this order: `encoding` when not empty
/// (failure: "while decoding with {encoding} encoding"); the one a
/// byte-order mark or zero bytes show; for ".xml" the one the XML
/// declaration names ("while decoding with encoding {encoding} from XML
/// header"); else found by trial ("while decoding with unknown encoding"):
/// ASCII, the suffix's default (UTF-8 for ".xml", ".yaml", ".json"), UTF-8,
/// on a "cp1250" system that code page (for Polish text), and at last the
/// system encoding ("while decoding with system default encoding {name}").
/// `system_encoding` defaults to the system's preferred encoding. Failures:
/// UserLookupError "unknown encoding: {encoding!r}", UserDecodeError
/// "missing expected BOM required by encoding {encoding!r}" or the codec's
/// description; mixed line ends fail with UnambiguousNewlines.
std::string decode_user_input_file_contents(const std::filesystem::path& filename,
                                            std::string_view byte_contents,
                                            std::string_view encoding = {},
                                            std::string_view system_encoding = {});

}  // namespace Core::App
