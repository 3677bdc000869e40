#include "generators.h"

namespace art {

bool GenerateLogos(const Output&) { return true; }

}  // namespace art
