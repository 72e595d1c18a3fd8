/*
 * Shows the song groups as a checkable list and keeps a lyric cue's Groups in step with the ticks.
 * CreateOver makes and fills the list, SetItem ticks the rows for a cue, and OnCheck writes the
 * ticks back and notifies the enclosing top-level window.
 */
#include "cueeditor/box/gui/DataPropertiesWnd.h"

#include "base/GlobalHelpers.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "library/gui/SongGroupsList.h"
#include "model/LyricItem.h"

#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {
constexpr unsigned kSongGroupsTip = 41899;
} // namespace

bool CDataPropertiesWnd::CreateOver(const wxRect& rect, wxWindow* parent)
{
    if (m_list || !parent || !Create(parent, IDD, rect.GetPosition(), rect.GetSize()))
        return false;
    m_list = new wxListCtrl(this, IDC_LIST, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_THEME);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    SetSizer(sizer);
    Layout();
    m_list->EnableCheckBoxes(true);
    // Room is left for a vertical scroll bar, so that its appearance does not force a horizontal
    // one.
    const int width = m_list->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_list);
    m_list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, std::max(width, 40));
    m_list->SetToolTip(LoadResString(kSongGroupsTip));
    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, &CDataPropertiesWnd::OnCheck, this);
    m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CDataPropertiesWnd::OnCheck, this);
    FillSongGroupsList(m_list);
    return true;
}

void CDataPropertiesWnd::FillGroups()
{
    if (m_list)
        FillSongGroupsList(m_list);
}

void CDataPropertiesWnd::SetItem(CLyricItem* cue)
{
    m_cue = cue;
    if (!m_list)
        return;
    // CheckItem raises the same events as a user's click. Unguarded, OnCheck would rewrite Groups
    // while the loop reads it: with groups A and B, ticking row A first would leave only A.
    m_updating = true;
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        bool member = false;
        // Names match regardless of case; a null cue leaves every row unticked.
        if (cue)
            for (const wxString& name : cue->Groups)
                member = member || name.CmpNoCase(m_list->GetItemText(row)) == 0;
        m_list->CheckItem(row, member);
    }
    m_updating = false;
}

void CDataPropertiesWnd::OnCheck(wxListEvent& event)
{
    if (m_updating || !m_cue)
        return;
    std::vector<wxString> groups;
    for (long row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->IsItemChecked(row))
            groups.push_back(m_list->GetItemText(row));
    // Groups is replaced whole, in row order and with the rows' spelling.
    m_cue->Groups = std::move(groups);
    (void)event;
    wxWindow* box = wxGetTopLevelParent(this);
    if (box)
        PostCuePageNotify(box->GetEventHandler(), 0);
}
