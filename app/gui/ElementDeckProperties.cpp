/*
 * Shows the element kinds as a check list and keeps the ticks in the profile. The constructor adds
 * one row per kind before it loads the ticks, and the OK handler saves them. Row number and kind
 * index are the same value throughout, so rows must be added in index order.
 */
#include "app/gui/ElementDeckProperties.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "decks/ElementDeck.h"
#include "dialogs/firing/CueTypeCheckListBox.h"
#include "platform/Profile.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace {
constexpr unsigned kPropertiesTitle = 65454;

wxString Text(unsigned id, const char* english)
{
    // The English text stands in when the string table gives nothing for the id.
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}
} // namespace

CAddSubCueType::CAddSubCueType(wxWindow* parent, IProfileValues* profile)
    : COwnerPlaced(parent, IDD, Text(kPropertiesTitle, "Elements Deck Properties"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_profile(profile)
{
    m_checks = new CCueTypeCheckListBox(this, IDC_CHECKS, wxDefaultPosition, wxSize(ScaleByDpi(190), ScaleByDpi(360)));
    for (int index = 0; index < kElementCount; ++index)
        m_checks->AddKind(index);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(m_checks, wxSizerFlags(1).Expand().Border(wxALL, 6));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK);
    buttons->Add(ok, wxSizerFlags().Border(wxALL, 4));
    buttons->Add(new wxButton(this, wxID_CANCEL), wxSizerFlags().Border(wxALL, 4));
    ok->SetDefault();
    column->Add(buttons, wxSizerFlags().Right());
    SetSizerAndFit(column);
    LoadChecks();
    // Skip passes the click on to the dialog's own OK handling; without it the dialog would save
    // but stay open.
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        SaveChecks();
        event.Skip();
    });
}

void CAddSubCueType::LoadChecks()
{
    for (int index = 0; index < kElementCount; ++index) {
        // Without a profile each kind reads as -1, so the list opens with nothing ticked.
        const int position =
            m_profile ? m_profile->GetProfileInt(kElementOrderSection, GetElementKind(index)->profileKey, -1) : -1;
        m_checks->Check(index, position >= 0);
    }
}

void CAddSubCueType::SaveChecks()
{
    if (!m_profile)
        return;
    // With rows 0 and 2 ticked, kinds 0, 1 and 2 are stored as 0, -1 and 2.
    for (int index = 0; index < kElementCount; ++index)
        m_profile->WriteProfileInt(kElementOrderSection, GetElementKind(index)->profileKey,
                                   m_checks->IsChecked(index) ? index : -1);
}
