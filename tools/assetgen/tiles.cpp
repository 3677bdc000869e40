#include "generators.h"

namespace art {

bool GenerateTiles(const Output&) { return true; }

}  // namespace art
