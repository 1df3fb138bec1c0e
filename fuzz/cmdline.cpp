// The command-line parser of the program's group: the words of the input
// (separated by NUL bytes) parsed as the group's options, the command and
// its arguments, as a run would, without running anything.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Core/error.hpp"
#include "zazodeverovev/cli/commands.hpp"
#include "zazodeverovev/cli/zazodeverovev_group.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Help texts go nowhere.
    std::freopen("/dev/null", "w", stdout);
    zazodeverovev::cli::zazodeverovev();
    zazodeverovev::cli::register_nop();
    zazodeverovev::cli::register_force_error();
    zazodeverovev::cli::register_force_user_error();
    zazodeverovev::cli::register_raise_stop_and_explore();
    zazodeverovev::cli::register_extract();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (args.size() == 32) break;
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    auto& group = zazodeverovev::cli::zazodeverovev();
    try {
        const auto ctx = group.make_context("veruvizaver", args);
        std::vector<std::string> rest = ctx->protected_args;
        rest.insert(rest.end(), ctx->args.begin(), ctx->args.end());
        if (rest.empty()) return 0;
        const auto command = group.resolve_command(*ctx, rest);
        const auto sub =
            command->make_context(command->name(), {rest.begin() + 1, rest.end()}, ctx.get());
        command->get_help(*sub);
    } catch (const Core::BaseError&) {
    }
    return 0;
}
