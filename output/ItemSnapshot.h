// Slide thumbnails of media cues: the self-contained copy of a cue that the thumbnail
// thread draws from, the drawing itself, the per-cue thumbnail slots and the cue preview
// pictures of the remote-control interface.
#pragma once

#include "media/MediaData.h"
#include "media/RgbaPicture.h"
#include "model/TextLayout.h"

#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

class CDibPicture;
class CMainItem;
class CMediaItem;

// A deep copy of what drawing one slide of a cue needs, taken on the user-interface
// thread, so the thumbnail thread never touches the live cue (which may change or go
// away meanwhile). The soundtrack stays empty.
class CItemSnapshot : public CCueData {
public:
    // Raises the invalid-argument exception for a current page past the slides.
    explicit CItemSnapshot(const CMediaItem& item);
    ~CItemSnapshot() override;
    CItemSnapshot(const CItemSnapshot&) = delete;
    CItemSnapshot& operator=(const CItemSnapshot&) = delete;

    CMediaDataFG m_Foreground;
    CMediaDataBG m_Background;     // the one in effect for the slide; accompaniment resolved to its file
    TextFormat m_TextLayout;
    int m_nSlide = 0;
    int32_t m_nUniqueNumber = 0;
    int64_t m_nModificationTime = 0;
    wxString m_strHeader, m_strFooter, m_strBody, m_strTitle;
    bool m_bShowPart[2] = {false, false};
    bool m_bMovingBackground = false;
    bool m_bVideoBackground = false;
    int m_nCueType = 0;
    // The cue as it was, whose text is laid out by the drawing thread's own text control.
    std::unique_ptr<CMainItem> m_pItem;
};

// Draws a snapshot's slide (the thumbnail thread passes the snapshot's slide, true, true,
// -1, 0, 0). On the calling thread, with a text control of that thread's own.
void RenderItemSnapshot(CItemSnapshot& snapshot, CRgbaPicture& target, int slide, bool drawBackground,
                        bool drawForeground, int excludedPart, int argument, uint32_t flags, int unused = 0);
// A still of a layer's medium fitted into the target.
void RenderLayerMedia(CMediaData& data, CRgbaPicture& target, int cueType, int page, bool keepTargetSize, bool quick);
// A layer's picture file with its layout.
void RenderLayerPicture(CMediaData& data, CRgbaPicture& target, uint32_t fillColour);
void DrawSnapshotText(CRgbaPicture& target, CItemSnapshot& snapshot, int excludedPart, bool movingBackground,
                      int argument);

// ---------------------------------------------------------------- thumbnail requests

// A request to write the remote interface's preview picture of a cue page.
struct CThumbFileRequest {
    int32_t m_nUniqueNumber = 0;
    int m_nSlide = 0;
    wxString m_strPath;
    int m_nDone = 0;
};

// What the thumbnail thread posts to the window that asked: the cue by unique number and
// modification time (so a stale answer can be dropped), the slide and the picture.
struct CThumbnailReply {
    int32_t uniqueNumber = 0;
    int64_t modificationTime = 0;
    int slide = 0;
    CRgbaPicture picture;
};
// A wxThreadEvent whose payload is a CThumbnailReply.
wxDECLARE_EVENT(EVT_THUMBNAIL_READY, wxThreadEvent);

// The thumbnail thread's queue. Without one, requests are drawn at once on the caller's
// thread.
class IThumbnailPoster {
public:
    // window: where the reply goes (null for a file request only).
    virtual void PostRequest(std::unique_ptr<CItemSnapshot> snapshot, wxEvtHandler* window, int width, int height,
                             int slide, std::unique_ptr<CThumbFileRequest> file) = 0;

protected:
    ~IThumbnailPoster() = default;
};
void SetThumbnailPoster(IThumbnailPoster* poster);
IThumbnailPoster* GetThumbnailPoster();
// Draws a request where it is: a reply picture for the window and the preview file.
// The thumbnail thread calls it for each request it takes.
CThumbnailReply DrawThumbnailRequest(CItemSnapshot& snapshot, int width, int height, int slide,
                                     CThumbFileRequest* file);

// The remote-control interface: on ("ServerOn") and the folder it serves pictures from.
void SetCuePreviewSettings(bool serverOn, const wxString& serverFolder);
bool IsCuePreviewServerOn();
// The server folder + "<cue>_<page>.jpg".
wxString GetCuePreviewImagePath(int cueNumber, int pageNumber);

// The window colour behind a thumbnail smaller than its slot (the application sets the
// system's; white until then), as 0x00BBGGRR.
void SetThumbnailWindowColour(uint32_t colour);

// ---------------------------------------------------------------- a cue's thumbnails

// The picture of a slide, owned by the cue (its Thumbnails slot), made on first use: drawn
// at once when synchronous, else the drawing placeholder until the thumbnail thread
// answers. force draws an existing slot again. A negative slide raises the
// invalid-argument exception. window: where the thread's answer goes.
CDibPicture* GetVerseThumbnail(CMediaItem& item, wxEvtHandler* window, int width, int height, int slide,
                               bool synchronous, bool force);
// Stores a delivered picture in an allocated slot: copied at equal size, else centred on
// the window colour. The caller keeps the picture.
void SetVerseThumbnailCentered(CMediaItem& item, int slide, const CRgbaPicture& picture);
