/*
 * Turns the command line into a `PackSettings`, calls `pack` and prints a one-line summary. `main`
 * sets up process-wide state first, then `run` declares the parameters and starts the command,
 * whose callback is `pack_command`. The parameter types here turn argument text into checked
 * values, and `pack_command` looks these up by name, so its keys must match the declarations in
 * `run`. A bad value ends in `fail` inside the parameter type, before any packing starts.
 */
#include "tools/pack/command.hpp"

#include <cstdlib>
#include <memory>

#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/command.hpp"
#include "Core/CmdLine/exception_handler.hpp"
#include "Core/CmdLine/option.hpp"
#include "Core/CmdLine/parameter.hpp"
#include "Core/CmdLine/toolkit/parameter.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/Platform/path_text.hpp"
#include "Core/process_arguments.hpp"
#include "Core/run_main.hpp"
#include "Core/user_break.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "tools/pack/pack.hpp"
#include "zazodeverovev/impl/archive_reader.hpp"

namespace tools::pack {

namespace {

using namespace Core::CmdLine;

/// One of a fixed set of words.
class ChoiceType : public toolkit::ParamType {
  public:
    explicit ChoiceType(std::vector<std::string> choices) : choices_(std::move(choices)) {}
    std::string name() const override { return "choice"; }
    std::string metavar() const override {
        std::string text;
        // The separator goes before each word but the first, as `text` is still empty there:
        // "lzma" and "7zip" give "[lzma|7zip]".
        for (const auto& c : choices_) text += (text.empty() ? "" : "|") + c;
        return "[" + text + "]";
    }
    Core::Value convert(const Core::Value& value, const toolkit::Parameter* param,
                        const toolkit::Context* ctx) const override {
        const std::string text = Core::to_string(value);
        // The match is exact, so "LZMA" is refused. The word reaches `PackSettings::type`
        // unchanged, and `pack` picks the format by testing for "7zip" alone, so a new choice
        // needs its own case there.
        for (const auto& c : choices_) {
            if (text == c) return Core::Value(text);
        }
        std::string allowed;
        for (const auto& c : choices_) allowed += (allowed.empty() ? "" : ", ") + Core::repr(c);
        // No return follows, so this relies on `fail` throwing.
        fail(Core::repr(text) + " is not one of " + allowed + ".", param, ctx);
    }

  private:
    std::vector<std::string> choices_;
};

/// "MAJOR.MINOR", two whole numbers.
class VersionType : public toolkit::ParamType {
  public:
    std::string name() const override { return "version"; }
    std::string metavar() const override { return "MAJOR.MINOR"; }
    // Splits at the first dot and gives a sequence of two integers, major first, which
    // `pack_command` reads by position. "1.2.3" is refused because its second part, "2.3", still
    // holds a dot.
    Core::Value convert(const Core::Value& value, const toolkit::Parameter* param,
                        const toolkit::Context* ctx) const override {
        const std::string text = Core::to_string(value);
        const auto dot = text.find('.');
        auto number = [](std::string_view digits) -> std::optional<std::int64_t> {
            // Nine digits at most keep the value within 999999999, so `stoll` cannot overflow.
            // Testing for digits first also refuses signs and leading spaces, which `stoll` would
            // accept; leading zeros pass, so "01.0" gives 1 and 0.
            if (digits.empty() || digits.size() > 9 ||
                digits.find_first_not_of("0123456789") != std::string_view::npos) {
                return std::nullopt;
            }
            return std::stoll(std::string(digits));
        };
        if (dot != std::string::npos) {
            const auto major = number(std::string_view(text).substr(0, dot));
            // For "3." the start equals the text's length, which `substr` allows; the empty part
            // is then refused by `number`.
            const auto minor = number(std::string_view(text).substr(dot + 1));
            if (major && minor) return Core::Sequence{*major, *minor};
        }
        fail(Core::repr(text) + " is not a version of the form MAJOR.MINOR.", param, ctx);
    }
};

std::shared_ptr<Option> option(std::vector<std::string> decls, toolkit::ParamTypePtr type,
                               std::string help, std::optional<Core::Value> default_value) {
    auto opt = Option::value(std::move(decls), std::move(type), std::move(help));
    opt->default_value = std::move(default_value);
    return opt;
}

Core::Value pack_command(toolkit::Context&, Core::Mapping& kwargs) {
    auto text = [&](const char* key) {
        const Core::Value& v = kwargs.at(Core::key(key));
        return v.is_path() ? v.as_path().text : Core::to_string(v);
    };
    PackSettings settings;
    settings.source = text("source");
    settings.out_dir = text("out_dir");
    settings.type = text("type");
    settings.app_name = text("app_name");
    const Core::Sequence& version = kwargs.at(Core::key("version")).as_sequence();
    settings.version.major = version[0].as_int();
    settings.version.minor = version[1].as_int();
    // `--patch` is declared without a default, so a null here means it was not given, and the
    // version keeps its patch unset.
    if (const Core::Value& patch = kwargs.at(Core::key("patch")); !patch.is_null()) {
        settings.version.patch = Core::to_string(patch);
    }
    const zazodeverovev::impl::Manifest manifest = pack(settings);
    const std::int64_t bytes = zazodeverovev::impl::total_size(manifest.binaries);
    // Printed after `pack` has returned, so a failure leaves no success message. The count and
    // byte total come from the manifest's entries, not from the size of the archive file.
    Halvern::detail::vyr::echo("Packed " + std::to_string(manifest.binaries.size()) + " files (" +
                               std::to_string(bytes) + " bytes) into " +
                               Core::Platform::path_text(settings.out_dir / manifest.archive_file));
    return {};
}

Core::Value run() {
    // Static, because the handler gets the address of this logger and must not outlive it.
    static const Core::Logging::CallableMsgLoggerAdapter log =
        Core::Logging::getLogger("veruvizaver-pack");
    const ExceptionHandler handler = standard_handler(&log.logger());
    DeclSettings settings;
    settings.names = {PACK_PROG_NAME};
    settings.callback = pack_command;
    settings.help =
        "Pack the files of SOURCE into OUT_DIR as the archive and manifest.json that 'veruvizaver "
        "extract' installs. SOURCE is a directory (every file below it, by its path relative to "
        "it) or a JSON list of [file, directory] pairs.\n\n"
        "In a directory, a symbolic link to a file inside it is packed as a plain file with that "
        "file's content; links to directories, dangling links, named pipes, sockets, devices and "
        "OUT_DIR (when it lies inside) are left out, counted on the console (-v lists each and "
        "why). A link that leads outside the directory, a name that Windows cannot take as a "
        "file, and a list entry whose directory climbs out of the package are refused before "
        "anything is written.";
    // The defaults for type, application name and version repeat those in `PackSettings` and win
    // over them, since `pack_command` assigns these fields on each run. The version default is
    // text, while `pack_command` expects a sequence, so it too has to pass through `VersionType`.
    settings.params = {
        std::make_shared<toolkit::Argument>("source", EXISTING_PATH),
        std::make_shared<toolkit::Argument>("out_dir", DIR),
        option({"--type"}, std::make_shared<ChoiceType>(std::vector<std::string>{"lzma", "7zip"}),
               "Archive kind: lzma (tar compressed with xz in blocks, with xz's x86 filter when "
               "most of the bytes are x86 programs and libraries) or 7zip.",
               Core::Value("lzma")),
        option({"--app-name"}, toolkit::string_type(), "Application name in the manifest.",
               Core::Value("Tessel")),
        option({"--version"}, std::make_shared<VersionType>(),
               "Application version in the manifest.", Core::Value("1.0")),
        option({"--patch"}, toolkit::string_type(), "Patch label of the version.", std::nullopt),
    };
    settings.on_exception = handler;
    settings.app_name = PACK_PROG_NAME;
    // Static storage lets the lambda below use the command without capturing it. It is built on
    // the first call of `run`, and a later call would reuse it with its first settings.
    static Command command(std::move(settings));
    // `cli_main` gives back a callable, and the trailing parentheses run it. It shares its handler
    // with the command's `on_exception`, so failures are treated alike at both levels.
    return cli_main(
        [] {
            return command.main(Core::process_arguments(),
                                {.prog_name = PACK_PROG_NAME,
                                 .auto_envvar_prefix = "VERUVIZAVER_PACK",
                                 .standalone_mode = false});
        },
        handler)();
}

}  // namespace

// The character set comes first because libarchive converts member names through it, and adding a
// name outside ASCII would otherwise fail. The arguments must be stored before `run`, which reads
// them back through `Core::process_arguments`. The value of `run` is dropped; the exit code comes
// from `run_main`.
int main(int argc, char** argv) {
    zazodeverovev::impl::use_utf8_character_set();
    Core::set_process_arguments(argc, argv);
    Core::install_user_break_handler();
    return Core::run_main([] { run(); });
}

}  // namespace tools::pack
