#pragma once
/// The manifest converter: records to plain JSON data and back. Extra keys
/// are refused at every level; relative paths are their "/" text;
/// date-times are "YYYY-MM-DD HH:MM:SS[.fraction][offset]".

#include "Core/structuring/converter.hpp"

namespace zazodeverovev::impl {

/// The one manifest converter of the process.
const Core::structuring::Converter& converter();

}  // namespace zazodeverovev::impl
