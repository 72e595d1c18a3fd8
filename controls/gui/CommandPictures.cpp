/*
 * Builds a command's picture from its built-in PNG and remembers the result, so a repeated request
 * for the same command and size decodes nothing.
 */
#include "controls/gui/CommandPictures.h"

#include "platform/gui/PngImage.h"
#include "resources/icons/BuiltInIcons.h"

#include <wx/image.h>

#include <map>
#include <utility>

wxBitmapBundle GetCommandPicture(int command, int size)
{
    // Drawn at 32 pixels; every other size is scaled from that once.
    static std::map<std::pair<int, int>, wxBitmapBundle> made;
    const auto key = std::make_pair(command, size);
    if (const auto found = made.find(key); found != made.end())
        return found->second;
    wxBitmapBundle bundle;
    const wxImage drawn = ImageFromPng(GetBuiltInIconStripPng(command));
    // A picture that fails to decode or isn't 32 x 32 leaves the bundle empty, and that is
    // remembered too.
    if (drawn.IsOk() && drawn.GetWidth() == 32 && drawn.GetHeight() == 32) {
        wxVector<wxBitmap> bitmaps;
        // Size 16 gives bitmaps of 16 and 32 pixels.
        for (int scale : {1, 2}) {
            const int side = size * scale;
            bitmaps.push_back(wxBitmap(side == 32 ? drawn : drawn.Scale(side, side, wxIMAGE_QUALITY_HIGH)));
        }
        bundle = wxBitmapBundle::FromBitmaps(bitmaps);
    }
    made.emplace(key, bundle);
    return bundle;
}
