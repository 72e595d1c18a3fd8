// Rows of the script view that exist only on screen: one page row per slide of a
// multi-page cue. They are never stored and answer through the cue they belong to.
#pragma once

#include "model/Item.h"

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
};
