#include "zazodeverovev/cli/main.hpp"

namespace zazodeverovev::cli {

int main(int, char**) { return 0; }

}  // namespace zazodeverovev::cli
