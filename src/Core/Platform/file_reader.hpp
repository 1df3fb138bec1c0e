#pragma once
/// Reading a file's bytes straight into the caller's buffer, with no
/// buffering layer of its own.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace Core::Platform {

/// A file opened for reading bytes; closed when the reader is destroyed.
class FileReader {
  public:
    /// Opens the file; fails with OSError naming the file.
    explicit FileReader(const std::filesystem::path& filename);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    /// Reads up to `buffer.size()` bytes into `buffer` with one system read
    /// and gives how many were read; 0 at the end of the file. Fails with
    /// OSError naming the file.
    std::size_t read(std::span<std::byte> buffer);

  private:
    std::intptr_t handle_;
    std::string filename_;
};

}  // namespace Core::Platform
