// The application's keyboard: the filter that sees every key before the windows do (the
// overlay's keys and the remote's keys in mouse mode), the function keys that windows
// hand over, and the Escape hot key's press.
#pragma once

#include "app/AppCommands.h"
#include "base/CommandIds.h"

#include <wx/eventfilter.h>

#include <functional>

class wxKeyEvent;


class CAppKeyboard : public wxEventFilter {
public:
    // The state and targets of the moment, asked at every key.
    using PartsSource = std::function<KeyFilterParts()>;
    explicit CAppKeyboard(PartsSource parts) : m_parts(std::move(parts)) {}

    int FilterEvent(wxEvent& event) override;
    // F1 to F12, Ctrl+Shift+O and the remote keys; true when the key was taken.
    bool TranslateFunctionKey(const wxKeyEvent& event);
    // The Escape hot key was pressed.
    void OnHotKeyEscape();

    static KeyInput ToKeyInput(const wxKeyEvent& event);

private:
    PartsSource m_parts;
    CFunctionKeyTranslator m_translator;
};
