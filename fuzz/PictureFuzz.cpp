// Pictures as the media cues, backgrounds and thumbnails read them, from a file and from
// bytes: any bytes are decoded or refused without a crash, undefined behaviour or a long
// stall, and a decoded picture has the size its header gives.
#include "fuzz/FuzzTarget.h"
#include "media/PictureFile.h"
#include "media/RgbaPicture.h"

#include <wx/init.h>

#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using namespace fuzztarget;
    // Formats are told by their bytes, but for a few without a mark, by their extension.
    for (const char* name : {"picture.png", "picture.tga"}) {
        const wxString path = wxString::FromUTF8(WriteInput(name, data, size).string());
        CRgbaPicture picture;
        if (LoadPictureFile(path, picture) != PICTURE_FILE_OK)
            continue;
        int width = 0, height = 0;
        if (ReadPictureFileInfo(path, width, height) == PICTURE_FILE_OK &&
            (picture.GetWidth() != width || picture.GetHeight() != height))
            Finding(std::string("a decoded picture's size differs from its header's: ") + name);
    }
    CRgbaPicture bytes;
    DecodePictureBytes(std::span<const unsigned char>(data, size), bytes);
    return 0;
}
