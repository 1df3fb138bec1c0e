#pragma once
/// `Bz2FileStream`: a file of bzip2 data (compression level 9) written
/// through libbz2. Each opening writes one bzip2 stream: "w" replaces the
/// file, "x" creates a new one, "a" appends a further stream to what the
/// file holds, which readers of concatenated streams (`bzip2 -d`) read as
/// one.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Core/Logging/handler.hpp"

namespace Core::Logging {

class Bz2FileStream : public LogStream {
  public:
    /// Opens `filename` by its UTF-8 name with the mode "a", "w" or "x";
    /// fails with OSError, or ValueError for another mode.
    Bz2FileStream(std::string filename, std::string_view mode);
    /// Ends the stream and closes the file, if `close` has not.
    ~Bz2FileStream() override;
    Bz2FileStream(const Bz2FileStream&) = delete;
    Bz2FileStream& operator=(const Bz2FileStream&) = delete;

    /// Compresses `text`; fails with OSError.
    void write(std::string_view text) override;
    /// Hands the compressed blocks completed so far to the system; the block
    /// being filled stays in memory until it is full or the file is closed.
    void flush() override;
    /// Ends the bzip2 stream and closes the file; fails with OSError when the
    /// end cannot be written. Closing again does nothing.
    void close() override;
    std::string name() const override { return filename_; }

  private:
    std::string filename_;
    struct File;
    std::unique_ptr<File> file_;
};

}  // namespace Core::Logging
