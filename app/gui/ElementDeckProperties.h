// "Elements Deck Properties": the operator ticks the cue kinds the element deck shows.
// OK stores each ticked kind at its own index and the others at -1.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

class CCueTypeCheckListBox;
class IProfileValues;

class CAddSubCueType : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 309, IDC_CHECKS = 1105 };
    CAddSubCueType(wxWindow* parent, IProfileValues* profile);
    // A kind is ticked when its stored position is 0 or more (none stored: unticked).
    void LoadChecks();
    void SaveChecks();
    CCueTypeCheckListBox* GetChecks() const { return m_checks; }

private:
    IProfileValues* m_profile;
    CCueTypeCheckListBox* m_checks = nullptr;
};
