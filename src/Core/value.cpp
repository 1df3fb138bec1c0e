// Implementation in progress.
#include "Core/value.hpp"
