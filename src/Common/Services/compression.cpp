/*
 * Moves finished files to a new name, either by a plain rename or by copying their contents
 * through a line processor into an appending output stream. The caller gets a constructor function
 * for the chosen compression, and the compressor it makes hands its output stream to a shared copy
 * routine. That routine asks the line processor whether lines stay unchanged, and splits the text
 * into lines only when they do not. The source is removed as the last step.
 */
#include "Common/Services/compression.hpp"

#include <array>
#include <cstddef>

#include "Core/Logging/bz2_file_stream.hpp"
#include "Core/Logging/handler.hpp"
#include "Core/Logging/log_files.hpp"
#include "Core/Platform/file_reader.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/error.hpp"
#include "Core/value.hpp"

namespace Common::Services {

namespace {

namespace files = Core::Logging::detail;

class UnchangedLines : public LineProcessor {
  public:
    std::string process(std::string_view line) const override { return std::string(line); }
    bool leaves_lines_unchanged() const override { return true; }
};

/// Hands what `reader` reads to `take`: each line with its line end or,
/// with `whole_lines` false, pieces as they are read.
template <class Take>
void for_each_piece(Core::Platform::FileReader& reader, bool whole_lines, Take take) {
    std::array<std::byte, 64 * 1024> buffer;
    std::string pending;
    // A read of zero bytes ends the loop, so an empty file hands over nothing at all.
    while (std::size_t n = reader.read(buffer)) {
        std::string_view piece(reinterpret_cast<const char*>(buffer.data()), n);
        if (!whole_lines) {
            take(piece);
            continue;
        }
        // A line may span several reads, so its unfinished end stays in `pending`. Reading
        // "ab\ncd" and then "e\n" hands over "ab\n" first, keeps "cd", and then hands over
        // "cde\n".
        pending.append(piece);
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos;
             start = end + 1)
            take(std::string_view(pending).substr(start, end + 1 - start));
        // Handed-over lines are dropped once per read, after the search, because `start` and the
        // views count from the front of `pending`.
        pending.erase(0, start);
    }
    // What is left is a last line without a line end.
    if (!pending.empty()) take(std::string_view(pending));
}

/// Writes the contents of `source` through the processor into the stream
/// that `open_output` opens, closes that and removes `source`. The source is
/// opened first, so a missing one leaves no output behind.
template <class OpenOutput>
void copy_lines(const std::string& source, const LineProcessor& lines, OpenOutput open_output) {
    Core::Platform::FileReader reader(Core::Platform::path_from_text(source));
    auto out = open_output();
    if (lines.leaves_lines_unchanged()) {
        for_each_piece(reader, false, [&](std::string_view piece) { out->write(piece); });
    } else {
        for_each_piece(reader, true,
                       [&](std::string_view line) { out->write(lines.process(line)); });
    }
    out->close();
    // Removal must stay last: an exception while reading, processing or writing then leaves the
    // source in place.
    files::remove_file(source);
}

class NoCompression : public Compressor {
  public:
    std::string ext() const override { return ""; }
    void compress(const std::string& source, const std::string& dest,
                  const LineProcessor& lines) const override {
        // A rename keeps the bytes as they are and cannot add to a file, so it serves only when no
        // line changes and `dest` does not exist yet. Otherwise the contents are appended.
        if (lines.leaves_lines_unchanged() && !files::file_exists(dest)) {
            files::rename_file(source, dest);
            return;
        }
        copy_lines(source, lines,
                   [&] { return std::make_unique<Core::Logging::FileStream>(dest, "a"); });
    }
};

class Bzip2Compression : public Compressor {
  public:
    std::string ext() const override { return ".bz2"; }
    void compress(const std::string& source, const std::string& dest,
                  const LineProcessor& lines) const override {
        // Appending adds a stream of its own to an existing file.
        copy_lines(source, lines, [&] {
            return std::make_unique<Core::Logging::Bz2FileStream>(dest + ext(), "a");
        });
    }
};

}  // namespace

LineProcessor::~LineProcessor() = default;

Compressor::~Compressor() = default;

// The processor has no state, so one object, made on the first call, serves every caller.
std::shared_ptr<const LineProcessor> unchanged_lines() {
    static const auto processor = std::make_shared<const UnchangedLines>();
    return processor;
}

// The name is checked here, not when the returned constructor is called. An empty text is not the
// same as an absent one and fails as unknown.
CompressorConstructor compressor_creator(const std::optional<std::string>& compression) {
    if (!compression) return [] { return std::make_unique<NoCompression>(); };
    if (*compression == "bz2" || *compression == "bzip2")
        return [] { return std::make_unique<Bzip2Compression>(); };
    throw Core::ValueError("Unknown compression: " + Core::repr(*compression));
}

}  // namespace Common::Services
