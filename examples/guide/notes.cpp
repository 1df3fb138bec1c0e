// notes: keeps short notes in a text file (the tool of docs/guide.md).
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "Core/App/config.hpp"
#include "Core/App/operation_context.hpp"
#include "Core/App/read_user_text_file.hpp"
#include "Core/CmdLine/cli_main.hpp"
#include "Core/CmdLine/group.hpp"
#include "Core/CmdLine/option.hpp"
#include "Core/CmdLine/parameter.hpp"
#include "Core/Logging/Logging.hpp"
#include "Core/Logging/configure_logging.hpp"
#include "Core/UserError.hpp"
#include "Core/process_arguments.hpp"
#include "Core/run_main.hpp"
#include "Core/user_break.hpp"
#include "Halvern/detail/vyr/utils.hpp"

using namespace Core;
using namespace Core::CmdLine;
namespace vyr = Halvern::detail::vyr;

// notes.yaml from the standard places, the later ones winning, with ${HOME}
// and the other names of logging documents replaced. Its failures are the
// user's to fix.
Value configuration() {
    // The inner wrapper turns a failure into a user error before the outer one sees it with the
    // description of the operation. Both loading and substitution run inside, so bad placeholders
    // are covered like unreadable files.
    return App::operation_context("reading the configuration", [] {
        return exception_as_user_error([] {
            const Value cfg =
                App::get_config(App::default_config_file_search_order("notes.yaml", "notes"));
            // The predicate accepts each path and value, so placeholders are replaced throughout
            // the document and not just under chosen keys.
            return App::resolve_config_values(cfg, Logging::logging_substitutions("notes"),
                                              [](const auto&, const auto&) { return true; });
        });
    });
}

// --notebook, else `notebook` of notes.yaml; the log says which.
std::string notebook(toolkit::Context& ctx) {
    // The option is declared on the group, so its value sits in the root context and not in that
    // of the command being run. It is null when no notebook was given.
    const Value& given = ctx.find_root().params.at(key("notebook"));
    if (!given.is_null()) return to_string(given);
    // Reached only without --notebook, so a broken or missing notes.yaml does not stop a command
    // that names its file.
    const Value cfg = configuration();
    if (!cfg.as_mapping().contains(key("notebook")))
        throw UserError("No notebook: set 'notebook' in notes.yaml or give --notebook FILE.");
    const std::string file = to_string(cfg.as_mapping().at(key("notebook")));
    const App::ConfigSourcePtr source = *App::config_source(cfg)->lookup({"notebook"});
    Logging::getLogger("notes").info("Notebook " + file + " (" + App::to_string(*source) + ")");
    return file;
}

// Append mode creates a missing notebook and keeps existing notes. Each note becomes one line:
// text "buy milk" with tag "home" is stored as "[home] buy milk", and with no tag given as "[note]
// buy milk".
Value add_note(toolkit::Context& ctx, Mapping& args) {
    const std::string file = notebook(ctx);
    std::ofstream out(file, std::ios::app);
    out << "[" << to_string(args.at(key("tag"))) << "] " << to_string(args.at(key("text"))) << "\n";
    // Output is buffered, so a full disk may show only at the flush. A stream that failed to open
    // stays failed, so this one check covers opening, writing and flushing, and the success line
    // is echoed only after it.
    if (!out.flush()) throw UserError("Cannot write to " + file + ".");
    vyr::echo("Added to", file);
    return {};
}

Value list_notes(toolkit::Context& ctx, Mapping&) {
    const std::string file = notebook(ctx);
    const std::string text = App::operation_context("reading notebook " + file,
                                                    [&] { return App::read_user_text_file(file); });
    vyr::echo("Notes in", file);
    // The indentation lasts as long as this object. It needs a name, because an unnamed temporary
    // would end the scope at once.
    auto nested = vyr::echo_indent.scope();
    // The total is the number of line ends. As add_note ends each note with one, three added notes
    // give a total of 3 and three passes of the loop.
    vyr::ProgressCtx bar("Listing...", std::count(text.begin(), text.end(), '\n'));
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line); bar.update({.advance = 1})) {
        // Lets Ctrl-C end a long listing between two lines.
        check_user_break();
        vyr::echo(line, vyr::EchoOptions{.style = CmdLine::green});
    }
    return {};
}

Value clear_notes(toolkit::Context& ctx, Mapping&) {
    const std::string file = notebook(ctx);
    if (vyr::ask_user("Delete every note in " + file + "?", false)) {
        // The temporary stream empties the file as it opens and closes it at the end of the
        // statement. The notebook itself remains, with a length of zero, so later commands still
        // find it.
        std::ofstream(file, std::ios::trunc);
        vyr::echo("Cleared", file);
    }
    return {};
}

// Prints the configuration after substitution. It does not go through notebook(), so a --notebook
// on the command line has no effect on what is shown.
Value show_config(toolkit::Context&, Mapping&) {
    vyr::echo(App::format_config(configuration()), vyr::EchoOptions{.style = vyr::no_style});
    return {};
}

// A logging document of the user's beats the one shipped beside the program.
std::optional<std::string> users_logging_document(const std::string& app,
                                                  const std::optional<std::string>&,
                                                  const std::optional<std::string>&) {
    auto places = App::default_config_file_search_order(app + "-logging.yaml", app);
    // The entry is found by its label, which must stay equal to the one that
    // default_config_file_search_order uses. Otherwise the document beside the program would be
    // taken for one of the user's.
    std::erase_if(places, [](const auto& place) {
        return place.first == "application executable directory";
    });
    const auto found = App::find_config_files(places);
    if (found.empty()) return std::nullopt;
    // Later places win, as for notes.yaml, but here one whole document is chosen and nothing is
    // merged. With no file found, nullopt above reports that the user has none.
    return found.back().string();
}

int main(int argc, char** argv) {
    // The arguments are stored and the handlers installed before run_main, because the lambda
    // reads the arguments back and the commands rely on the break handler.
    set_process_arguments(argc, argv);
    install_user_break_handler();
    vyr::install_env_options();
    vyr::install_show_warning();
    return run_main([] {
        // FILE is qualified because the C library has a type of the same name at global scope. The
        // long name gives the key "notebook" that notebook() looks up.
        auto notebook_option = Option::value({"--notebook"}, CmdLine::FILE,
                                             "Keep the notes in FILE, not in the configured one.");
        notebook_option->advanced = true;
        // The group is local to this lambda, so commands must be added and main() run before it
        // returns.
        Group notes(
            {.names = {"notes"},
             .params = {notebook_option},
             .help = "Keeps short notes in a text file.",
             .epilog = "Use 'notes COMMAND -h' to get help for COMMAND.",
             .context_settings = {.help_option_names = std::vector<std::string>{"-h", "--help"}},
             .on_exception = standard_handler(&Logging::get_logger("notes")),
             .get_logging_cfg = users_logging_document});

        auto tag =
            Option::value({"--tag", "-t"}, toolkit::string_type(), "Mark the note with TAG.");
        // With a default in place, add_note can read "tag" without testing whether the option was
        // given.
        tag->default_value = "note";
        notes.command(
            {.names = {"add"},
             .params = {std::make_shared<toolkit::Argument>("text", toolkit::string_type()), tag},
             .help = "Add TEXT to the notebook."})(add_note);
        notes.command({.names = {"list"}, .help = "List the notes."})(list_notes);
        notes.command({.names = {"clear"}, .help = "Delete every note, after asking."})(
            clear_notes);
        notes.command({.names = {"config"},
                       .help = "Show the configuration and where each value comes from.",
                       .advanced = true})(show_config);
        // Capturing by reference is enough, since the trailing () runs the wrapped lambda while
        // the group still exists.
        cli_main([&] {
            return notes.main(
                process_arguments(),
                {.prog_name = "notes", .auto_envvar_prefix = "NOTES", .standalone_mode = false});
        })();
    });
}
