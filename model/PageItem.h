// Rows of the script view that exist only on screen: one page row per slide of a
// multi-page cue. They are never stored and answer through the cue they belong to.
#pragma once

#include "model/Item.h"

#include <functional>

class CMediaItem;
class wxBitmap;
class wxWindow;

// Makes or finds the thumbnail of one slide of a cue (kept by the cue); synchronous draws
// it at once, otherwise it is requested and what the cue has meanwhile is returned. The
// picture cache installs it; without one there are no thumbnails.
using VerseThumbnailProvider = std::function<const wxBitmap*(CMediaItem& cue, wxWindow* window, int width,
                                                             int height, int slide, bool synchronous, bool force)>;
void SetVerseThumbnailProvider(VerseThumbnailProvider provider);

class CPageItem : public CItem {
public:
    // Index: the page (0-based slide index); Parent: the cue whose page it shows.
    CPageItem(CMainItem* cue, int32_t page);

    int GetCueType() const override { return CueTypePageRow; }
    bool CanFire() const override;
    bool HasThumbnail() const override { return true; }
    COLORREF GetStateColor() const override;
    COLORREF GetTypeColor() const override;
    // The text of the row: the cue's page title.
    virtual wxString GetCaption() const;
    // The thumbnail of the cue's slide `Index` (the script view asks for 240 by 180);
    // null for a cue without slides of its own or while no picture cache is installed.
    const wxBitmap* GetThumbnail(wxWindow* window, int width, int height, bool synchronous) const;
};
