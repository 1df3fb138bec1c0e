#pragma once
/// `RichHelpFormatter`: the help formatter that lets help texts carry
/// console markup ("[b green]...[/]") and renders the help into styled text.

#include <optional>
#include <string>

#include "Core/CmdLine/toolkit/formatter.hpp"
#include "Core/theme.hpp"

namespace Core::CmdLine {

class RichHelpFormatter : public toolkit::HelpFormatter {
  public:
    explicit RichHelpFormatter(std::optional<Theme> theme = std::nullopt, int indent_increment = 2,
                               std::optional<int> width = std::nullopt,
                               std::optional<int> max_width = std::nullopt);

    /// Appends text; inside a rendering scope, renders it first and stores it
    /// wrapped in the scope's style.
    void write(std::string_view text) override;
    /// The first column is at most three eighths of the width; `col_max` is
    /// ignored.
    void write_dl(const toolkit::DefinitionRows& rows, int col_max = 30,
                  int col_spacing = 2) override;
    /// The heading line and an empty line after it.
    void write_heading(std::string_view heading) override;
    /// "Usage: " in the default colour and the command line in the
    /// "cmdline" style.
    void write_usage(std::string_view prog, std::string_view args,
                     std::string_view prefix = "Usage: ") override;
    /// The collected text rendered as markup with the theme.
    std::string getvalue() override;
    /// Markup tags take no columns: they are rendered away at the end.
    size_t (*measure() const)(std::string_view) override;

  private:
    std::optional<Theme> theme_;
    std::optional<std::string> scope_style_;
};

/// Makes every help formatter of the process a `RichHelpFormatter` with
/// `theme`.
void install_rich_help_formatter(std::optional<Theme> theme);

}  // namespace Core::CmdLine
