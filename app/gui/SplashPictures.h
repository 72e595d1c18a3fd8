// Pictures drawn by the program itself: the splash picture, the start page's banner,
// and the Logo, Black and Bars pictures of the built-in items that a new user data
// folder receives. None needs a display.
#pragma once

#include <wx/image.h>
#include <wx/string.h>

wxImage DrawSplashPicture(const wxSize& size);
wxImage DrawStartPageBanner(const wxSize& size);

wxImage DrawLogoPicture(const wxSize& size);
wxImage DrawBlackPicture(const wxSize& size);
wxImage DrawColorBarsPicture(const wxSize& size);
// Writes CVv4Logo.jpg, Black.jpg and ColorBar.jpg into the folder; a picture that is
// there already stays. False when one could not be written.
bool WriteBuiltInPictures(const wxString& graphicsFolder);
