#pragma once
// Standard input read from a file of given bytes for a scope.

#include <fcntl.h>

#include <cstdio>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "support/temp_dir.hpp"

namespace test_support {

/// Makes descriptor 0 a file holding `input` (not a terminal); the
/// destructor puts the previous standard input back.
class StdinFrom {
  public:
    explicit StdinFrom(std::string_view input) {
        const auto file = dir_.write("stdin.txt", input);
#ifdef _WIN32
        int fd = ::_open(file.string().c_str(), _O_RDONLY | _O_BINARY);
        saved_ = ::_dup(0);
        ::_dup2(fd, 0);
        ::_close(fd);
#else
        int fd = ::open(file.c_str(), O_RDONLY);
        saved_ = ::dup(0);
        ::dup2(fd, 0);
        ::close(fd);
#endif
    }
    ~StdinFrom() {
#ifdef _WIN32
        ::_dup2(saved_, 0);
        ::_close(saved_);
#else
        ::dup2(saved_, 0);
        ::close(saved_);
#endif
    }
    StdinFrom(const StdinFrom&) = delete;
    StdinFrom& operator=(const StdinFrom&) = delete;

  private:
    TempDir dir_;
    int saved_ = -1;
};

}  // namespace test_support
