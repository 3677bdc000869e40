#include "generators.h"

namespace art {

bool GeneratePickups(const Output&) { return true; }

}  // namespace art
