/*
 * Draws and runs a list of cue kinds with check boxes, and loads the icons it shows. The entries
 * live in one vector whose index is also the row number, and the painting code reads their state
 * from there. Mouse and keyboard input meet in Toggle, which changes the state through Check and
 * then tells the parent. Calls to Check from other code change the state without an event.
 */
#include "dialogs/firing/CueTypeCheckListBox.h"

#include "controls/gui/ControlHooks.h"
#include "firing/CueKinds.h"
#include "resources/icons/BuiltInIcons.h"

#include <wx/dc.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <map>

wxBitmap LoadAppIcon(int id)
{
    // Decoded once per id: the list draws its icons on every paint.
    static std::map<int, wxBitmap> cache;
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    const std::span<const unsigned char> png = GetBuiltInIconStripPng(id);
    wxBitmap bitmap;
    if (!png.empty()) {
        // The PNG handler is registered at most once; wxImage owns it from then on.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        wxMemoryInputStream stream(png.data(), png.size());
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (image.IsOk())
            bitmap = wxBitmap(image);
    }
    // A failed decode is stored too, as an invalid bitmap, so it isn't tried again on later
    // paints.
    cache.emplace(id, bitmap);
    return bitmap;
}

wxBitmap GetCueKindIcon(int index, bool disabled)
{
    // An id of 0 means there is no icon, and the caller gets an invalid bitmap.
    const int id = GetCueKindIconId(index, disabled);
    return id ? LoadAppIcon(id) : wxBitmap();
}

CCueTypeCheckListBox::CCueTypeCheckListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxVListBox(parent, id, pos, size, wxBORDER_THEME)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    Bind(wxEVT_LEFT_DOWN, &CCueTypeCheckListBox::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CCueTypeCheckListBox::OnKeyDown, this);
}

int CCueTypeCheckListBox::AddKind(int kind)
{
    // The entry starts unchecked and enabled. It is stored before the item count grows, so that a
    // row being drawn has its data.
    m_entries.push_back({kind, false, true});
    SetItemCount(m_entries.size());
    Refresh();
    return static_cast<int>(m_entries.size()) - 1;
}

// The index isn't checked here: it must be from 0 to GetEntryCount() - 1.
void CCueTypeCheckListBox::Check(int entry, bool check)
{
    m_entries[entry].checked = check;
    RefreshRow(entry);
}

void CCueTypeCheckListBox::EnableEntry(int entry, bool enable)
{
    m_entries[entry].enabled = enable;
    RefreshRow(entry);
}

int CCueTypeCheckListBox::IconOffset()
{
    return ScaleByDpi(10);
}

int CCueTypeCheckListBox::TextOffset()
{
    // The 45 is not scaled: the sum is 65 where ScaleByDpi(10) gives 10, and 85 where it gives 20.
    return ScaleByDpi(10) + 45 + ScaleByDpi(10);
}

wxCoord CCueTypeCheckListBox::OnMeasureItem(size_t) const
{
    // Each row gets the same height, taken from the icon of kind 0 or from the text if that is
    // taller. An icon 32 pixels high gives at least 36.
    const int icon = LoadAppIcon(GetCueKindIconId(0, false)).IsOk() ? LoadAppIcon(GetCueKindIconId(0, false)).GetHeight()
                                                                     : 32;
    return std::max(icon + 4, GetCharHeight() + 4);
}

void CCueTypeCheckListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    // A disabled row keeps the plain background even when selected, matching the text colour
    // chosen in OnDrawItem.
    const bool highlighted = IsSelected(n) && !IsEntryDisabled(static_cast<int>(n));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxSystemSettings::GetColour(highlighted ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW));
    dc.DrawRectangle(rect);
}

void CCueTypeCheckListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= m_entries.size())
        return;
    const Entry& entry = m_entries[n];
    const bool disabled = IsEntryDisabled(static_cast<int>(n));
    const bool highlighted = IsSelected(n) && !disabled;
    wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    if (disabled)
        text = wxColour(128, 128, 128);
    else if (highlighted)
        text = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);

    // The check box sits in the margin left of the icon.
    const int box = std::min(rect.height - 4, ScaleByDpi(13));
    wxRect boxRect(rect.x + 1, rect.y + (rect.height - box) / 2, box, box);
    int flags = entry.checked ? static_cast<int>(wxCONTROL_CHECKED) : 0;
    if (disabled)
        flags |= wxCONTROL_DISABLED;
    wxRendererNative::Get().DrawCheckBox(const_cast<CCueTypeCheckListBox*>(this), dc, boxRect, flags);

    const int textHeight = dc.GetCharHeight();
    const int line = rect.y + (rect.height - textHeight) / 2 - 1;
    const int left = rect.x + box + 2;
    const wxBitmap icon = GetCueKindIcon(entry.kind, disabled);
    if (icon.IsOk()) {
        // The icon starts 2 pixels below the text's top but moves up if it would pass the row's
        // bottom. For a row at 0 of height 36, text 16 and icon 32 high, line is 9, and the icon
        // goes to 4 instead of 11.
        const int top = std::max(rect.y, std::min(line + 2, rect.GetBottom() - icon.GetHeight() + 1));
        dc.DrawBitmap(icon, left + IconOffset(), top, true);
    }
    dc.SetTextForeground(text);
    dc.SetFont(GetFont());
    dc.DrawText(GetCueKindName(entry.kind), left + TextOffset(), line);
}

void CCueTypeCheckListBox::Toggle(int entry)
{
    if (entry < 0 || entry >= GetEntryCount() || IsEntryDisabled(entry))
        return;
    // The state changes before the event goes out, so a handler that calls IsChecked sees the new
    // value.
    Check(entry, !m_entries[entry].checked);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(entry);
    ProcessWindowEvent(event);
}

void CCueTypeCheckListBox::OnLeftDown(wxMouseEvent& event)
{
    const int entry = VirtualHitTest(event.GetPosition().y);
    // A click on the check box toggles; elsewhere the entry is only selected.
    if (entry != wxNOT_FOUND && event.GetPosition().x < ScaleByDpi(13) + 4)
        Toggle(entry);
    // The base class still needs the click to select the row.
    event.Skip();
}

void CCueTypeCheckListBox::OnKeyDown(wxKeyEvent& event)
{
    // Space is used up here when a row is selected; other keys go on to the base class.
    if (event.GetKeyCode() == WXK_SPACE && GetSelection() != wxNOT_FOUND) {
        Toggle(GetSelection());
        return;
    }
    event.Skip();
}
