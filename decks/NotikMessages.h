// The rules of the Quiver pane's keyed decks: the remembered message list and its file
// "NotikList.txt", the keyed state word, and the countdown clock's steps and text.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The remembered messages of the keyed-message deck, newest first.
class CNotikMessageList {
public:
    static constexpr size_t kMaxMessages = 20;

    const std::vector<wxString>& Entries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty(); }
    void Clear() { m_entries.clear(); }
    // A message keyed: one not in the list (compared exactly) goes in first, pushing the
    // oldest out once the list is full; one already there stays where it is.
    void Remember(const wxString& message);

    // The file's text: non-empty lines, at most 20 of them.
    void ReadText(const wxString& text);
    // The non-empty entries in order, separated by CR LF, without a break after the last.
    std::string FileBytes() const;

    // A missing or unreadable file leaves the list empty; a file with a UTF-16 mark is
    // read as UTF-16, one that is not UTF-8 as Windows-1252.
    void Load(const wxString& path);
    // Replaces the file at once (a temporary file renamed over it); false when it cannot.
    bool Save(const wxString& path) const;

private:
    std::vector<wxString> m_entries;
};

// The file's name in the per-user product folder.
inline constexpr const char* kNotikListFile = "NotikList.txt";

// The keyed state word: bit 0 while the message is keyed, bit 1 while the clock is.
enum NotikStateBit : uint32_t { NotikMessageBit = 1, NotikClockBit = 2 };
// The key item a deck keys: 3 the message, 2 the clock.
constexpr int NotikKeyIndex(bool clock) { return clock ? 2 : 3; }
constexpr uint32_t NotikBit(bool clock) { return clock ? NotikClockBit : NotikMessageBit; }
// The key item the output shows for a state: the message while it is keyed, the clock
// only when it alone is keyed; -1 for none.
constexpr int NotikShownKey(uint32_t state)
{
    return (state & NotikMessageBit) ? 3 : (state == NotikClockBit ? 2 : -1);
}

// The clock's text: minutes (without the hours) and seconds, "%02d:%02d".
wxString FormatNotikClock(int milliseconds);
// One second of the countdown: false (the time unchanged) when less than a second is
// left, which stops the clock; otherwise the time goes down by 1000 ms.
bool StepNotikCountdown(int& milliseconds);
