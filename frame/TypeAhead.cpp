/*
 * Turns key presses in the script view into a typed cue number, a selection, or playback requests.
 * OnTypeAheadKey collects digits and one point in m_typed and restarts a timer with each of them;
 * the timer or Enter then leads to GoToTypedNumber, which finds the cue by its index field, opens
 * collapsed rows and selects. Effects outside the view go through the hooks, and each hook is
 * tested before it is called. Keys must be passed through VirtualKeyFromToolkit first, because
 * toolkit codes and virtual codes overlap.
 */
#include "frame/TypeAhead.h"

#include "frame/ReportViewCore.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <wx/defs.h>

namespace {

// Leading digits as a number; 0 when there are none.
long LeadingNumber(const wxString& text)
{
    // Stops once the value passes 1000000, so the result always fits an int: "12345678" gives
    // 1234567.
    long value = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > 1000000)
            break;
    }
    return value;
}

CMainItem* CueOfEntry(CItem* entry)
{
    if (!entry)
        return nullptr;
    // An entry with a negative cue type is not a cue itself; its Parent is the cue it belongs to.
    if (entry->GetCueType() < 0)
        return entry->Parent;
    return static_cast<CMainItem*>(entry);
}

} // namespace

int VirtualKeyFromToolkit(int key)
{
    if (key >= '0' && key <= '9')
        return key;
    if (key >= 'A' && key <= 'Z')
        return key;
    // Lower-case letters must be folded, as their character codes are other keys here: 't' is
    // 0x74, the same as VkF5.
    if (key >= 'a' && key <= 'z')
        return key - 'a' + 'A';
    if (key >= WXK_NUMPAD0 && key <= WXK_NUMPAD9)
        return VkKeypad0 + (key - WXK_NUMPAD0);
    // F5 is the fourth key after F1, so it becomes 0x70 + 4 = 0x74, which is VkF5.
    if (key >= WXK_F1 && key <= WXK_F12)
        return 0x70 + (key - WXK_F1);
    switch (key) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: return VkEnter;
    case WXK_ESCAPE: return VkEscape;
    case WXK_SPACE:
    case WXK_NUMPAD_SPACE: return VkSpace;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP: return VkPageUp;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: return VkPageDown;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT: return VkLeft;
    case WXK_UP:
    case WXK_NUMPAD_UP: return VkUp;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT: return VkRight;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN: return VkDown;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE: return VkDelete;
    case WXK_NUMPAD_DECIMAL: return VkDecimal;
    // The character '.' has code 0x2E, which equals VkDelete. Passed on unchanged, a typed point
    // would delete the selection.
    case '.': return VkPeriod;
    default: return 0;
    }
}

RemoteKeyPair RemoteControlKeys(int device)
{
    static constexpr RemoteKeyPair kTable[] = {
        {VkPageUp, VkPageDown}, {VkUp, VkDown}, {'B', 'N'}, {VkLeft, VkRight}};
    // An unknown device number falls back to the first pair, Page Up and Page Down.
    if (device < 0 || device >= static_cast<int>(std::size(kTable)))
        device = 0;
    return kTable[device];
}

CTypeAhead::CTypeAhead(CReportViewCore& core) : m_core(core), m_clock([] { return std::chrono::steady_clock::now(); })
{
}

int CTypeAhead::CountCueNumbers() const
{
    const CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc)
        return 0;
    int count = 0;
    for (CItem* item : doc->Cues) {
        // A section counts itself and its direct children: three top-level cues, one of them a
        // section with four children, give 7.
        ++count;
        if (item->GetCueType() == CueTypeSection)
            count += static_cast<CSectionItem*>(item)->Children.GetSize();
    }
    return count;
}

CMainItem* CTypeAhead::FindCueByIndex(int index) const
{
    const CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc)
        return nullptr;
    for (CItem* item : doc->Cues) {
        if (item->Index == index)
            return static_cast<CMainItem*>(item);
        if (item->GetCueType() == CueTypeSection)
            for (CItem* child : static_cast<CSectionItem*>(item)->Children)
                if (child->Index == index)
                    return static_cast<CMainItem*>(child);
    }
    return nullptr;
}

// The address of last tells which key is meant, so Previous and Next are timed apart. A refused
// press does not move last: with DurationApart 500, presses at 0, 300 and 600 ms are accepted,
// refused and accepted.
bool CTypeAhead::AcceptRemotePress(std::chrono::steady_clock::time_point& last)
{
    const auto now = m_clock();
    // The flag lets the first press through whatever the clock reads, since last holds no real
    // time yet.
    const bool pressedBefore = &last == &m_lastPrevious ? m_pressedPrevious : m_pressedNext;
    if (pressedBefore && now - last < std::chrono::milliseconds(m_options.DurationApart))
        return false;
    last = now;
    (&last == &m_lastPrevious ? m_pressedPrevious : m_pressedNext) = true;
    return true;
}

bool CTypeAhead::OnTypeAheadKey(int key, bool shift)
{
    // Every key stops the timer and only digits and points start it again, so the jump waits for a
    // pause after the last of them.
    if (m_hooks.killTimer)
        m_hooks.killTimer();
    const bool editorVisible = m_hooks.isEditorVisible && m_hooks.isEditorVisible();
    const bool digit = (key >= '0' && key <= '9') || (key >= VkKeypad0 && key <= VkKeypad0 + 9);
    const bool point = key == VkDecimal || key == VkPeriod;
    if (digit || point) {
        if (digit)
            m_typed += static_cast<wxChar>('0' + (key >= VkKeypad0 ? key - VkKeypad0 : key - '0'));
        else if (m_typed.Find('.') == wxNOT_FOUND)
            m_typed += '.';
        if (m_hooks.startTimer)
            m_hooks.startTimer();
        return false;
    }
    if (key != VkEnter)
        m_typed.clear();

    switch (key) {
    case VkEnter: {
        if (editorVisible) {
            if (m_hooks.commitInPlaceEdit)
                m_hooks.commitInPlaceEdit();
            return true;
        }
        // Does nothing when no number was typed, so a plain Enter fires the row already selected.
        GoToTypedNumber();
        if ((m_core.GetSelectionState(false) & SelectionOne) && m_core.GetFocusedCue())
            m_core.FireItem(m_core.GetFocusedCue(), true);
        return true;
    }
    case VkSpace:
        if (!editorVisible) {
            if (m_hooks.postCommand)
                m_hooks.postCommand(shift ? kPlayPreviousCommand : kPlayNextCommand);
            return false;
        }
        break;
    case VkDelete: {
        const CMainScriptDoc* doc = m_core.GetDocument();
        if (doc && doc->Locked == 0 && !editorVisible) {
            if (m_hooks.deleteSelected)
                m_hooks.deleteSelected();
            return true;
        }
        break;
    }
    case VkEscape:
        if ((m_options.PlaybackMode == 5 || m_options.PlaybackMode == 7) && m_hooks.postLeavePlayback)
            m_hooks.postLeavePlayback();
        if (m_hooks.displayMode && m_hooks.displayMode() == 1 && m_hooks.setSingleDisplayMode)
            m_hooks.setSingleDisplayMode();
        break;
    default: break;
    }

    if (m_options.PlaybackMode != 5)
        return false;
    const RemoteKeyPair remote = RemoteControlKeys(m_options.RemoteControlDevice);
    const auto panic = [this](int id) {
        if (m_hooks.logoBlackBars)
            m_hooks.logoBlackBars(id);
        return false;
    };
    if (key == VkF5)
        return panic(226);
    if (key == VkF6)
        return panic(225);
    if (key == VkF7)
        return panic(224);
    if (key == VkF8) {
        if (m_hooks.stopAll)
            m_hooks.stopAll();
        return false;
    }
    if (key == VkF9 || key == remote.previous) {
        // A remote press that comes too soon returns true, which also keeps it from the default
        // handling. F9 itself is not subject to the time gap, nor is F10 below.
        if (key != VkF9 && !AcceptRemotePress(m_lastPrevious))
            return true;
        if (m_hooks.playPrevious)
            m_hooks.playPrevious();
        return false;
    }
    if (key == VkF10 || key == remote.next) {
        if (key != VkF10 && !AcceptRemotePress(m_lastNext))
            return true;
        if (m_hooks.playNext)
            m_hooks.playNext();
        return false;
    }
    return false;
}

void CTypeAhead::GoToTypedNumber()
{
    if (m_hooks.killTimer)
        m_hooks.killTimer();
    // Typed numbers start at 1 and index fields at 0: "7.3" gives number 6 and page 3, while ".3"
    // gives number -1 and page 3.
    int number = static_cast<int>(LeadingNumber(m_typed)) - 1;
    if (m_typed.empty())
        return;
    int page = 0;
    const int dot = m_typed.Find('.');
    if (dot != wxNOT_FOUND && dot + 1 < static_cast<int>(m_typed.length()))
        page = static_cast<int>(LeadingNumber(m_typed.Mid(static_cast<size_t>(dot) + 1)));
    if (page <= 0 && number < 0) {
        m_typed.clear();
        return;
    }
    const int count = CountCueNumbers();
    // A missing or too large number falls back to the focused cue, so ".3" means page 3 of that
    // cue.
    if (number >= count || number < 0)
        if (CMainItem* focused = CueOfEntry(m_core.GetFocusedCue()))
            number = focused->Index;
    if (number >= count) {
        m_typed.clear();
        return;
    }
    CMainItem* cue = FindCueByIndex(number);
    if (!cue)
        return;
    // A cue inside a collapsed section has no row to select until the section is opened.
    if (cue->Parent && cue->Parent->Expanded == 0)
        m_core.ToggleExpand(cue->Parent);
    if (number < 0) {
        m_typed.clear();
        return;
    }
    const int pages = cue->GetPageCount();
    if (page > pages) {
        m_typed.clear();
        return;
    }
    int offset = 0;
    if (cue->HasSubItems()) {
        // Opened only when a page was asked for and there are several. Expanded is read again
        // afterwards; if the cue is still closed, offset stays 0 and its own row is selected.
        if (cue->Expanded == 0 && page > 0 && pages > 1)
            m_core.ToggleExpand(cue);
        if (cue->Expanded != 0)
            offset = std::min(page, pages);
    }
    m_core.Rows().ClearSelection();
    if (m_hooks.updateWindow)
        m_hooks.updateWindow();
    m_core.SelectCueRow(cue, page > 0 ? offset : 0, true);
    if (m_hooks.restartLiveTimer)
        m_hooks.restartLiveTimer();
    m_typed.clear();
}
