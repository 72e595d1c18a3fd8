#include "media/PlaceholderPictures.h"

bool LoadPlaceholderPicture(int /*id*/, CRgbaPicture& /*picture*/)
{
    // No placeholder pictures are built in yet.
    return false;
}
