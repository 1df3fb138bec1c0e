#pragma once
// Runs a program as a child process and collects what it wrote.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct ProgramResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

struct RunOptions {
    /// Variables set (or, with an absent value, removed) in the child's
    /// environment on top of the current one.
    std::map<std::string, std::optional<std::string>> env;
    /// The child's working directory; empty keeps the current one.
    std::string cwd;
    /// Seconds before the child is killed (the result's code is then -9).
    int timeout_seconds = 60;
};

/// Runs `program` with `args`; its standard input is empty.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options = {});

/// Runs the built `veruvizaver` with `args`, with a clean colour policy
/// (NO_COLOR, FORCE_COLOR, VYR_* and VERUVIZAVER_* removed, COLUMNS=80).
ProgramResult run_veruvizaver(const std::vector<std::string>& args, RunOptions options = {});

}  // namespace test_support
