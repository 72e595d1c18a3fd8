// The web deck's rules: the address combo's entries, the position in the visited
// history that Back and Forward move, the bookmarks (kept in "WebFavoriteList"), the
// home page, the bars' state word and what an address dragged out of the deck carries.
#pragma once

#include <wx/string.h>

#include <vector>

class IProfileValues;

inline constexpr int kWebDeckOwner = 2006;
inline constexpr int kWebDeckPaneId = 5018;
inline constexpr int kUrlComboMax = 21;
inline constexpr const char* kBlankAddress = "about:blank";
inline constexpr const char* kWebHomeSection = "WebHomePage";
inline constexpr const char* kWebFavoriteSection = "WebFavoriteList";

// The address combo: the newest entry on top; an address already there is not added
// again; beyond 21 entries the one at index 20 goes first.
void AddUrlToList(std::vector<wxString>& entries, const wxString& address);

// The history position: -1 or 0 the newest; Back raises it, Forward lowers it.
bool CanHistoryBack(int position, int historyCount);
bool CanHistoryForward(int position);

class CBookmarkList {
public:
    void Load(IProfileValues& profile);
    // "Item0".."Item<n-1>" and an empty "Item<n>".
    void Save(IProfileValues& profile) const;
    // A bookmark of the same address in any letter case goes; the address goes on top.
    // An empty address is no bookmark.
    void Add(const wxString& address);
    void RemoveAt(int index);
    bool Contains(const wxString& address) const;
    const std::vector<wxString>& Items() const { return m_items; }
    void Clear() { m_items.clear(); }

private:
    std::vector<wxString> m_items;
};

// "Bookmark Page" is disabled for a real address that is already a bookmark.
bool IsBookmarkPageEnabled(const CBookmarkList& bookmarks, const wxString& address);

// An empty address is the blank page.
wxString AddressOrBlank(const wxString& address);

// Bar state word of message 0x7EB: three digits (Web bar, Source bar, third flag), "1"
// for set and "2" for clear.
int EncodeWebBarState(bool webBar, bool sourceBar, bool third);
void DecodeWebBarState(int value, bool& webBar, bool& sourceBar, bool& third);

// What a dragged address becomes: a "file:///" address a local file (kind 0), anything
// else a web address (kind 4).
struct WebDragContent {
    wxString content;
    int kind = 4;
};
WebDragContent WebDragContentFor(const wxString& address);
