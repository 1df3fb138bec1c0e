#pragma once
/// The colour functions under the command-line layer's name, for the
/// console output of commands; they live in `Core/TextTools/colored`, so
/// that logging and YAML styling below this layer use them too.
///
///     Core::CmdLine::yellow("warning");  // "\x1b[33;1mwarning\x1b[0m"

#include "Core/TextTools/colored.hpp"

namespace Core::CmdLine {

using TextTools::all_colors;
using TextTools::black;
using TextTools::blue;
using TextTools::bold;
using TextTools::Color;
using TextTools::color_name;
using TextTools::colored;
using TextTools::ColorFunction;
using TextTools::cyan;
using TextTools::dark_blue;
using TextTools::dark_cyan;
using TextTools::dark_gray;
using TextTools::dark_green;
using TextTools::dark_magenta;
using TextTools::dark_red;
using TextTools::dark_yellow;
using TextTools::display_all_colors;
using TextTools::gray;
using TextTools::green;
using TextTools::magenta;
using TextTools::red;
using TextTools::sgr_parameters;
using TextTools::white;
using TextTools::yellow;

}  // namespace Core::CmdLine
