/*
 * Looks up a built-in PNG by id and decodes it from memory; unknown ids give false.
 */
#include "media/PlaceholderPictures.h"

#include "media/PictureFile.h"
#include "resources/pictures/BuiltInPictures.h"

bool LoadPlaceholderPicture(int id, CRgbaPicture& picture)
{
    const std::span<const unsigned char> png = GetBuiltInPicturePng(id);
    if (png.empty())
        return false;
    return DecodePictureBytes(png, picture) == PICTURE_FILE_OK;
}
