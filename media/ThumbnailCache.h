// The thumbnail cache on disk: one folder per media source under the thumbnail root,
// holding pictures of frames, slides or pages named by a key ("@<key>") and one
// information record ("@.@"). Both the user-interface thread and the thumbnail thread
// read and write it; every file is written to a temporary name and renamed, so a reader
// never sees half a file.
#pragma once

#include "media/RgbaPicture.h"
#include "platform/Archive.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>

class CMediaData;

// The thumbnail root ("V4/Thumbnails" in the user data folder); the application sets it
// at start-up. Without one no media folder can be named.
void SetThumbnailRootFolder(const wxString& folder);
wxString GetThumbnailRootFolder();

// The folder of a media source; empty when it has none (a local file whose status cannot
// be read, or no root). The root is created when missing.
//  - a live input: "<root>/<device>!" with the device made safe for file names;
//  - a DVD path: "<root>/@_<label>!" with the volume label made safe the same way;
//  - any other name that is no local path: "<root>/<name>!" made safe;
//  - a local file (a "file:///" address first becomes its path):
//    "<root>/@<name with every '.' as '_'>_<size>_<modification time>".
wxString GetMediaThumbnailFolder(const wxString& source);
bool CreateMediaThumbnailFolder(const wxString& source);
wxString GetThumbnailInfoPath(const wxString& source);
wxString GetThumbnailFilePath(const wxString& source, const wxString& key);

// Writes the picture as "@<key>" (JPEG). On failure shows why (for a folder that cannot
// be made only when reportFolderError) and answers false.
bool SaveThumbnailImage(const wxString& source, const wxString& key, const CRgbaPicture& picture,
                        bool reportFolderError);
bool ThumbnailFileExists(const wxString& source, const wxString& key);
bool LoadThumbnailImage(const wxString& source, const wxString& key, CRgbaPicture& picture);

// The information record of a media folder: version, page count and one more index,
// three 32-bit values in this order.
class CThumbInfo : public CObject {
public:
    CThumbInfo() = default;
    void Serialize(CArchive& ar) override;
    // A copy of the same class and the assignment from one, so a reader fills every
    // field of a derived record (its texts, its words) and not only the common three.
    virtual std::unique_ptr<CThumbInfo> CloneInfo() const { return std::make_unique<CThumbInfo>(*this); }
    virtual void AssignInfo(const CThumbInfo& other) { CThumbInfo::operator=(other); }

    int32_t m_nVersion = 1;
    int32_t m_nPageCount = -1;
    int32_t m_nIndex = -1;
};

// Nonzero when the record was read, as the class of `info` reads it. A missing "@.@", a media file that does not exist
// (any source but a live input or a DVD, so a web address never has one) and an
// unreadable or damaged record all read as absent.
int LoadThumbnailInfo(CThumbInfo& info, const wxString& source);
int SaveThumbnailInfo(CThumbInfo& info, const wxString& source);
int HasThumbnailInfo(const wxString& source);

// The placeholder picture of a cue type; -1 for none.
int GetCueTypeBitmapId(int cueType);
constexpr int kThumbnailDrawingBitmapId = 1018;

// The fill colour behind a layer's thumbnail: 1 (almost black) without a source, else
// the background colour moved one step in one component so that it never equals it.
uint32_t GetTransparentColorKey(const CMediaData& data);

// Shows a message to the user from any thread (a worker's box is shown by the
// user-interface thread).
void ShowMediaMessage(const wxString& text);
void ShowMediaImageLoadError(const wxString& path, int code);
