#include "generators.h"

namespace art {

bool GenerateHero(const Output&) { return true; }

}  // namespace art
