/*
 * Holds the web deck's decisions on plain strings and numbers, with the profile as the only
 * outside store. The bookmark list is the one object with state: Load replaces it, Add and
 * RemoveAt change it in memory, and nothing reaches the profile until Save.
 */
#include "decks/WebDeckRules.h"

#include "model/MediaLocation.h"
#include "platform/Profile.h"

#include <algorithm>

void AddUrlToList(std::vector<wxString>& entries, const wxString& address)
{
    // Room is made before the search: 21 entries drop to 20, so an insertion ends at 21 again. An
    // address that stood at index 20 is removed here and then returns on top.
    if (entries.size() > size_t(kUrlComboMax - 1))
        entries.erase(entries.begin() + (kUrlComboMax - 1));
    if (std::find(entries.begin(), entries.end(), address) == entries.end())
        entries.insert(entries.begin(), address);
}

bool CanHistoryBack(int position, int historyCount)
{
    // With three pages, positions 0 and 1 can go back and 2, the oldest, cannot.
    return position >= -1 && position < historyCount - 1;
}

bool CanHistoryForward(int position)
{
    return position > 0;
}

void CBookmarkList::Load(IProfileValues& profile)
{
    m_items.clear();
    for (int i = 0;; ++i) {
        const wxString item = profile.GetProfileString(kWebFavoriteSection, wxString::Format("Item%d", i));
        if (item.empty())
            break;
        m_items.push_back(item);
    }
}

void CBookmarkList::Save(IProfileValues& profile) const
{
    int n = 0;
    for (const wxString& item : m_items)
        profile.WriteProfileString(kWebFavoriteSection, wxString::Format("Item%d", n++), item);
    // The empty entry ends the list for Load. After shrinking from five bookmarks to three, Item4
    // may still be stored, but Load stops at Item3.
    profile.WriteProfileString(kWebFavoriteSection, wxString::Format("Item%d", n), wxString());
}

void CBookmarkList::Add(const wxString& address)
{
    // An empty bookmark would end the stored list and lose every bookmark after it.
    if (address.empty())
        return;
    std::erase_if(m_items, [&](const wxString& item) { return item.IsSameAs(address, false); });
    m_items.insert(m_items.begin(), address);
}

void CBookmarkList::RemoveAt(int index)
{
    if (index >= 0 && index < int(m_items.size()))
        m_items.erase(m_items.begin() + index);
}

bool CBookmarkList::Contains(const wxString& address) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const wxString& item) { return item.IsSameAs(address, false); });
}

bool IsBookmarkPageEnabled(const CBookmarkList& bookmarks, const wxString& address)
{
    return address.empty() || address == "http:///" || !bookmarks.Contains(address);
}

wxString AddressOrBlank(const wxString& address)
{
    return address.empty() ? wxString(kBlankAddress) : address;
}

int EncodeWebBarState(bool webBar, bool sourceBar, bool third)
{
    // Web bar and third flag set, Source bar clear: 121.
    return (webBar ? 1 : 2) * 100 + (sourceBar ? 1 : 2) * 10 + (third ? 1 : 2);
}

void DecodeWebBarState(int value, bool& webBar, bool& sourceBar, bool& third)
{
    const wxString digits = wxString::Format("%d", value);
    auto digit = [&](size_t i) { return digits.length() > i && digits[i] == '1'; };
    webBar = digit(0);
    sourceBar = digit(1);
    third = digit(2);
}

WebDragContent WebDragContentFor(const wxString& address)
{
    if (IsFileUrl(address))
        return {FileUrlToPath(address), 0};
    return {address, 4};
}
