#include "fileio/FileIO.h"

namespace tsr2 {

static_assert(sizeof(float) == 4 && sizeof(double) == 8, "IEEE single and double expected");

}  // namespace tsr2
