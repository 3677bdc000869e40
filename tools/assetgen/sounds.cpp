#include "generators.h"

namespace art {

bool GenerateSounds(const Output&) { return true; }

}  // namespace art
