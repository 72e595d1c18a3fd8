// The program's own placeholder pictures, looked up by their resource id (the Flash,
// PDF, slide-show and web-page stand-ins, the cue-type pictures...).
#pragma once

#include "media/RgbaPicture.h"

// Fills picture with the placeholder of the id; false for an id without one.
bool LoadPlaceholderPicture(int id, CRgbaPicture& picture);
