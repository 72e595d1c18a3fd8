// Pictures of the media handle to and from the toolkit's images.
#pragma once

#include "media/DibPicture.h"

class wxImage;

// The picture as an image with alpha.
wxImage DibPictureToImage(const CDibPicture& picture);
// The image as a picture; alpha 255 where the image has none. An invalid image gives an
// empty picture.
CDibPicture ImageToDibPicture(const wxImage& image);
