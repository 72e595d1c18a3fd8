// The lock moved to base/ so that the online and frame folders share it; kept until the
// last include of this name is gone.
#pragma once

#include "base/ReaderWriterLock.h"
