// The row that closes a section in the script view; never stored.
#pragma once

#include "model/PageItem.h"

class CEndSectionItem : public CPageItem {
public:
    explicit CEndSectionItem(CMainItem* section) : CPageItem(section, 0) {}

    int GetCueType() const override { return CueTypeEndSection; }
    bool HasThumbnail() const override { return false; }
    COLORREF GetStateColor() const override;
    COLORREF GetTypeColor() const override { return GetStateColor(); }
    // "End of Section: " followed by the section's name.
    wxString GetCaption() const override;
};
