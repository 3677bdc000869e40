#include "generators.h"

namespace art {

bool GenerateEffects(const Output&) { return true; }

}  // namespace art
