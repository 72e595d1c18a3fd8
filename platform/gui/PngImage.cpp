/*
 * Decodes PNG bytes from memory, registering the toolkit's PNG handler if it is missing; wxImage
 * owns the handler from then on.
 */
#include "platform/gui/PngImage.h"

#include <wx/imagpng.h>
#include <wx/mstream.h>

wxImage ImageFromPng(std::span<const unsigned char> png)
{
    if (png.empty())
        return wxImage();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(png.data(), png.size());
    return wxImage(stream, wxBITMAP_TYPE_PNG);
}
