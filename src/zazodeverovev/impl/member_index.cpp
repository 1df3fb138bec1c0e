/*
 * Turns a member index into text and back. The writer builds the whole text before it opens the
 * file, so a rejected name leaves an existing file untouched. The reader expects the header, the
 * archive size, the tar size and then the members, and gives an absent result at the first line
 * that does not fit.
 */
#include "zazodeverovev/impl/member_index.hpp"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <system_error>

#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

namespace zazodeverovev::impl {

namespace {

constexpr std::string_view HEADER = "veruvizaver-member-index 1";

/// The whole number that `text` is, all of it.
std::optional<std::uint64_t> number(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing stops at the first non-digit without an error, so "12x" is caught by the end check;
    // a value too large for 64 bits sets ec.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

/// The number after `key` and a space on `line`.
std::optional<std::uint64_t> keyed(std::string_view line, std::string_view key) {
    // The length test comes first, so line[key.size()] is in range: "tar-size" alone is refused,
    // "tar-size 10240" gives 10240.
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ' ') {
        return std::nullopt;
    }
    return number(line.substr(key.size() + 1));
}

}  // namespace

std::filesystem::path member_index_file(const std::filesystem::path& archive_file) {
    std::filesystem::path file = archive_file;
    file += ".members";
    return file;
}

void write_member_index(const std::filesystem::path& file, const MemberIndex& index) {
    std::string text(HEADER);
    text += "\narchive-size " + std::to_string(index.archive_size) + "\ntar-size " +
            std::to_string(index.tar_size) + "\n";
    for (const MemberIndex::Member& m : index.members) {
        if (m.name.find_first_of("\r\n") != std::string::npos) {
            throw Core::ValueError("a member name has a line break: " + Core::repr(m.name));
        }
        text += std::to_string(m.offset) + " " + m.name + "\n";
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    // Checked after closing, as buffered bytes may fail only then; EIO stands in when errno is 0.
    if (!out) throw Core::OSError::from_errno(errno ? errno : EIO, Core::Platform::path_text(file));
}

std::optional<MemberIndex> read_member_index(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > MEMBER_INDEX_MAX_SIZE) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != HEADER) return std::nullopt;
    MemberIndex index;
    std::optional<std::uint64_t> value;
    if (!std::getline(in, line) || !(value = keyed(line, "archive-size"))) return std::nullopt;
    index.archive_size = *value;
    if (!std::getline(in, line) || !(value = keyed(line, "tar-size"))) return std::nullopt;
    index.tar_size = *value;
    while (std::getline(in, line)) {
        // Only the first space separates, so "512 a b.txt" gives offset 512 and the name "a
        // b.txt".
        const auto space = line.find(' ');
        if (space == std::string::npos) return std::nullopt;
        const auto offset = number(std::string_view(line).substr(0, space));
        if (!offset || *offset >= index.tar_size) return std::nullopt;
        // Strictly ascending: a repeated offset is refused too.
        if (!index.members.empty() && *offset <= index.members.back().offset) return std::nullopt;
        index.members.push_back({line.substr(space + 1), *offset});
    }
    // The loop ends alike at the end of the file and on a read error; only the latter sets bad.
    if (in.bad()) return std::nullopt;
    return index;
}

}  // namespace zazodeverovev::impl
