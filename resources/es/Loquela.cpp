// The Spanish resource library: hands the program its Spanish string table.
#include "resources/ResourceModule.h"

#include <iterator>

namespace {
const CantivoStringEntry kStrings[] = {
#include "resources/es/StringsEs.inc"
};
} // namespace

extern "C" __attribute__((visibility("default"))) const CantivoStringEntry*
CantivoStringTable(unsigned int* count)
{
    if (count)
        *count = static_cast<unsigned int>(std::size(kStrings));
    return kStrings;
}
