// The thumbnail cache of a media file: its information record ("@.@") read as each kind
// of cue reads it, and a thumbnail picture ("@<key>"). No crash or undefined behaviour; a
// record that reads is saved and reads again.
#include "fuzz/FuzzTarget.h"
#include "media/RgbaPicture.h"
#include "media/ThumbnailCache.h"
#include "media/office/PowerPointCues.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using namespace fuzztarget;
    static const wxString source = [] {
        SetThumbnailRootFolder(wxString::FromUTF8((ScratchFolder() / "thumbnails").string()));
        const auto media = WriteFile(ScratchFolder() / "slides.pptx", "not read");
        return wxString::FromUTF8(media.string());
    }();
    if (!CreateMediaThumbnailFolder(source))
        Finding("the thumbnail folder cannot be made");
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WriteFile(GetThumbnailInfoPath(source).utf8_string(), bytes);
    const std::unique_ptr<CThumbInfo> kinds[] = {std::make_unique<CThumbInfo>(), std::make_unique<CPPThumbInfo>(),
                                                 std::make_unique<CPPThumbInfo2>()};
    for (const auto& info : kinds) {
        WriteFile(GetThumbnailInfoPath(source).utf8_string(), bytes);
        if (!LoadThumbnailInfo(*info, source))
            continue;
        if (!SaveThumbnailInfo(*info, source))
            continue;
        const std::unique_ptr<CThumbInfo> again = info->CloneInfo();
        if (!LoadThumbnailInfo(*again, source))
            Finding("a saved thumbnail record does not read again");
    }
    WriteFile(GetThumbnailFilePath(source, "1").utf8_string(), bytes);
    CRgbaPicture picture;
    LoadThumbnailImage(source, "1", picture);
    return 0;
}
