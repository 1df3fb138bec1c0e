// Decoding of user text files: any bytes under any of the suffixes that
// choose an encoding are decoded or refused with a failure of the
// framework; decoded text is valid UTF-8 with LF line ends (a CR after an
// LF is of no line-end kind and stays as it is).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Core/App/decode_user_input_file_contents.hpp"
#include "Core/TextTools/utf8.hpp"
#include "Core/error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the file's suffix and the system encoding.
    static constexpr std::array<std::string_view, 4> kNames = {"a.txt", "a.xml", "a.yaml",
                                                               "a.json"};
    static constexpr std::array<std::string_view, 3> kSystem = {"utf-8", "cp1250", "latin-1"};
    const std::string_view name = kNames[data[0] % kNames.size()];
    const std::string_view system = kSystem[(data[0] / kNames.size()) % kSystem.size()];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string text;
    try {
        text = Core::App::decode_user_input_file_contents(std::string(name), bytes, {}, system);
    } catch (const Core::BaseError&) {
        return 0;
    }
    // CR LF and CR line ends become LF; only a CR after an LF (a pair of no
    // line-end kind) may stay.
    if (text.find('\r') != std::string::npos && text.find("\n\r") == std::string::npos) {
        std::abort();
    }
    for (std::size_t i = 0; i < text.size();) {
        const auto decoded = Core::TextTools::decode_utf8(text, i);
        if (decoded.code_point < 0) std::abort();
        i += decoded.length;
    }
    return 0;
}
