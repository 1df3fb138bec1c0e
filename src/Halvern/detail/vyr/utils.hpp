#pragma once
/// The console front end of a tool in one include: the set-up a program
/// does first (`install_env_options`, `install_show_warning`), echo and
/// indentation, progress, command lines, environment changes, file writes
/// and directory scopes in the transcript, output that rewrites its line,
/// questions to the user, logged failures and warnings, and small data and
/// name tools.

#include "Halvern/detail/vyr/cmdline_echo.hpp"
#include "Halvern/detail/vyr/data_text.hpp"
#include "Halvern/detail/vyr/echo.hpp"
#include "Halvern/detail/vyr/echo_indent.hpp"
#include "Halvern/detail/vyr/echo_state.hpp"
#include "Halvern/detail/vyr/elide_middle.hpp"
#include "Halvern/detail/vyr/env_changes.hpp"
#include "Halvern/detail/vyr/env_options.hpp"
#include "Halvern/detail/vyr/file_echo.hpp"
#include "Halvern/detail/vyr/line_rewriting.hpp"
#include "Halvern/detail/vyr/log_function.hpp"
#include "Halvern/detail/vyr/logged_error.hpp"
#include "Halvern/detail/vyr/progress.hpp"
#include "Halvern/detail/vyr/show_warning.hpp"
#include "Halvern/detail/vyr/user_input.hpp"
