#include "generators.h"

namespace art {

bool GenerateFontSheets(const Output&) { return true; }

}  // namespace art
