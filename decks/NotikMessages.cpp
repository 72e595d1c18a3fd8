/*
 * Keeps a bounded list of messages and converts it to and from the text of a file, beside two
 * functions for a countdown held in milliseconds. Load decodes the file's bytes and passes them to
 * ReadText, which rebuilds the list in file order; Save writes what FileBytes joins.
 */
#include "decks/NotikMessages.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <wx/filename.h>

#include <algorithm>

void CNotikMessageList::Remember(const wxString& message)
{
    if (std::find(m_entries.begin(), m_entries.end(), message) != m_entries.end())
        return;
    while (m_entries.size() >= kMaxMessages)
        m_entries.pop_back();
    m_entries.insert(m_entries.begin(), message);
}

void CNotikMessageList::ReadText(const wxString& text)
{
    m_entries.clear();
    size_t start = 0;
    // A last line without a break ends at the length, so start becomes length + 1 and stops the
    // loop. Duplicate lines are kept, unlike in Remember.
    while (start <= text.length() && m_entries.size() < kMaxMessages) {
        size_t end = text.find('\n', start);
        if (end == wxString::npos)
            end = text.length();
        wxString line = text.Mid(start, end - start);
        if (!line.empty() && line.Last() == '\r')
            line.RemoveLast();
        if (!line.empty())
            m_entries.push_back(line);
        start = end + 1;
    }
}

std::string CNotikMessageList::FileBytes() const
{
    std::string bytes;
    for (const wxString& entry : m_entries) {
        if (entry.empty())
            continue;
        if (!bytes.empty())
            bytes += "\r\n";
        const wxScopedCharBuffer utf8 = entry.utf8_str();
        bytes.append(utf8.data(), utf8.length());
    }
    return bytes;
}

void CNotikMessageList::Load(const wxString& path)
{
    m_entries.clear();
    if (!wxFileName::FileExists(path))
        return;
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return;
    ReadText(DecodeTextFileBytes(bytes));
}

bool CNotikMessageList::Save(const wxString& path) const
{
    return WriteFileAtomically(path, FileBytes());
}

wxString FormatNotikClock(int milliseconds)
{
    // Negative times show as 00:00. 3725000 ms is 3725 s, or 62 minutes and 5 seconds, shown as
    // "02:05".
    const int seconds = std::max(0, milliseconds) / 1000;
    return wxString::Format("%02d:%02d", (seconds / 60) % 60, seconds % 60);
}

bool StepNotikCountdown(int& milliseconds)
{
    if (milliseconds < 1000)
        return false;
    milliseconds -= 1000;
    return true;
}
