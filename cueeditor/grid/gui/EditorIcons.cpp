#include "cueeditor/grid/gui/EditorIcons.h"

#include "controls/gui/ControlHooks.h"
#include "platform/gui/PngImage.h"
#include "resources/icons/BuiltInIcons.h"

#include <map>

// Decoded once: the box and its pages ask for the same icons again and again.
wxBitmapBundle LoadEditorIcon(int id)
{
    static std::map<int, wxBitmapBundle> icons;
    const auto found = icons.find(id);
    if (found != icons.end())
        return found->second;
    wxImage image = ImageFromPng(GetBuiltInIconStripPng(id));
    if (!image.IsOk())
        return wxBitmapBundle();
    const int size = ScaleByDpi(16);
    if (image.GetWidth() != size)
        image.Rescale(size, size, wxIMAGE_QUALITY_HIGH);
    return icons[id] = wxBitmapBundle(wxBitmap(image));
}
