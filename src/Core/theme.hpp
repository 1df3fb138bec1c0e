#pragma once
/// A theme: style names mapped to style definitions, as console markup uses
/// them ("error" -> "bold red").

#include <map>
#include <string>

namespace Core {

using Theme = std::map<std::string, std::string, std::less<>>;

}  // namespace Core
