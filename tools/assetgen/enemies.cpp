#include "generators.h"

namespace art {

bool GenerateEnemies(const Output&) { return true; }

}  // namespace art
