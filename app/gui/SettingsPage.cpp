/*
 * Gives settings pages their default behaviour: applying only clears the modified mark, and a
 * category without settings shows a line of text saying so.
 */
#include "app/gui/SettingsPage.h"

#include "app/gui/SettingsStrings.h"
#include "base/GlobalHelpers.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

wxDEFINE_EVENT(EVT_RESTORE_DEFAULTS, wxCommandEvent);
wxDEFINE_EVENT(EVT_CHOOSE_BIBLE_FOLDER, wxCommandEvent);
wxDEFINE_EVENT(EVT_CHOOSE_BOOKBACK_FOLDER, wxCommandEvent);
wxDEFINE_EVENT(EVT_REFRESH_BIBLE_LIST, wxCommandEvent);

CSettingsPage::CSettingsPage(unsigned templateId, wxWindow* parent, wxWindowID id) : CBasePage(templateId, parent, id)
{
}

bool CSettingsPage::OnApply()
{
    SetModified(false);
    return true;
}

CUnavailableSettingsPage::CUnavailableSettingsPage(unsigned templateId, wxWindow* parent, const wxString& category)
    : CSettingsPage(templateId, parent)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY, FormatResString(IDS_SETTINGS_PAGE_NOT_AVAILABLE, {category}));
    sizer->Add(text, wxSizerFlags().Border(wxALL, FromDIP(12)));
    SetSizer(sizer);
}

// A null target is ignored. wxQueueEvent takes ownership of the heap event and delivers it later
// from the event loop, so the handler has not yet run when this returns.
void PostMessageEvent(wxWindow* target, wxEventType type, int messageId, int value)
{
    if (!target)
        return;
    auto* event = new wxCommandEvent(type, messageId);
    event->SetInt(value);
    wxQueueEvent(target->GetEventHandler(), event);
}
