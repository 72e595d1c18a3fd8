/*
 * Turns wxWidgets key events into KeyInput values and passes them to the application's key filter
 * or function-key translator. FilterEvent, TranslateFunctionKey and OnHotKeyEscape share
 * m_translator, and each fetches its parts anew through m_parts, so playback mode and the remote
 * state are those of the moment.
 */
#include "app/gui/AppKeyboard.h"

#include "base/CommandIds.h"

#include <wx/event.h>

KeyInput CAppKeyboard::ToKeyInput(const wxKeyEvent& event)
{
    KeyInput key;
    key.keyCode = event.GetKeyCode();
    key.keyDown = event.GetEventType() != wxEVT_KEY_UP;
    key.ctrl = event.RawControlDown();
    key.shift = event.ShiftDown();
    return key;
}

int CAppKeyboard::FilterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP)
        return Event_Skip;
    const KeyFilterParts parts = m_parts ? m_parts() : KeyFilterParts{};
    const bool taken = FilterAppKey(ToKeyInput(static_cast<wxKeyEvent&>(event)), false, parts, m_translator,
                                    CFunctionKeyTranslator::Clock::now());
    // Event_Processed stops the key before a window gets it; Event_Skip lets it go on its usual
    // way.
    return taken ? Event_Processed : Event_Skip;
}

bool CAppKeyboard::TranslateFunctionKey(const wxKeyEvent& event)
{
    const KeyFilterParts parts = m_parts ? m_parts() : KeyFilterParts{};
    int command = 0;
    const auto result = m_translator.Translate(ToKeyInput(event), parts.playbackMode, parts.remoteSet,
                                               parts.intervalMs, CFunctionKeyTranslator::Clock::now(), command);
    // A key can count as handled without a command being posted here; the caller gets true in both
    // cases.
    if (result == CFunctionKeyTranslator::Result::Posted && parts.postCommand)
        parts.postCommand(command);
    return result != CFunctionKeyTranslator::Result::NotHandled;
}

void CAppKeyboard::OnHotKeyEscape()
{
    const KeyFilterParts parts = m_parts ? m_parts() : KeyFilterParts{};
    KeyInput escape;
    escape.keyCode = WXK_ESCAPE;
    FilterAppKey(escape, true, parts, m_translator, CFunctionKeyTranslator::Clock::now());
}
