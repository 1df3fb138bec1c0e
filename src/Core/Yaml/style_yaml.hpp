#pragma once
/// `style_yaml`: YAML text coloured for a terminal with a dark background.
///
///     style_yaml("a: 1  # x");
///     // "\x1b[34;1ma\x1b[0m\x1b[37m:\x1b[0m \x1b[36;1m1\x1b[0m  \x1b[30;1m# x\x1b[0m"
///
/// The colours (SGR parameters; see Core/TextTools/colored):
///
/// | Token                                                  | Colour       |
/// |--------------------------------------------------------|--------------|
/// | mapping keys, plain or quoted                          | 34;1 blue    |
/// | quoted texts, block scalar lines                       | 33 yellow    |
/// | numbers (core schema integers and floats)              | 36;1 cyan    |
/// | true, false, null, ~ (core schema spellings)           | 35;1 magenta |
/// | comments                                               | 30;1 grey    |
/// | - ? : , [ ] { } | > --- ...                            | 37 white     |
/// | anchors, aliases, tags, directives                     | 32;1 green   |
///
/// Plain texts stay as they are. The lexer is our own and forgiving: any
/// text, valid YAML or not, gets coloured without failure, and removing the
/// colour sequences gives the text back without its trailing white space.

#include <string>
#include <string_view>

namespace Core::Yaml {

/// `code` with colour sequences added, trailing white space removed.
std::string style_yaml(std::string_view code);

}  // namespace Core::Yaml
