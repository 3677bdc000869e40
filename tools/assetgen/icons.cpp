#include "generators.h"

namespace art {

bool GenerateIcons(const Output&) { return true; }

}  // namespace art
