#pragma once
// The process's recorded command line, put back when a test that changes it
// ends.

#include <string>
#include <vector>

#include "Core/process_arguments.hpp"

namespace test_support {

/// Puts the recorded command line back when it goes.
class KeepProcessArguments {
  public:
    KeepProcessArguments() : words_{Core::process_program_path()} {
        words_.insert(words_.end(), Core::process_arguments().begin(),
                      Core::process_arguments().end());
    }
    ~KeepProcessArguments() {
        std::vector<const char*> argv;
        for (const auto& w : words_) argv.push_back(w.c_str());
        Core::set_process_arguments(static_cast<int>(argv.size()), argv.data());
    }
    KeepProcessArguments(const KeepProcessArguments&) = delete;
    KeepProcessArguments& operator=(const KeepProcessArguments&) = delete;

  private:
    std::vector<std::string> words_;
};

}  // namespace test_support
