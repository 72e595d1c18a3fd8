// The base of the Settings dialog's pages, the page of a category that has not joined
// the program yet, and the messages the pages and the dialog exchange.
#pragma once

#include "base/CommandIds.h"
#include "controls/gui/BaseDialog.h"
#include "frame/gui/SongViews.h"

#include <wx/event.h>

class CAppOptions;

// The window id of a control of the settings dialogs. The toolkit takes window ids below
// 32767 only; the controls of a dialog need to be unique within it alone, so the ids
// from 49151 up move down by 32768 (to 16383..32767, where the dialogs have no other
// controls), the rest as the command mapping has them.
constexpr int SettingsControlId(int id)
{
    return id > 49150 ? id - 32768 : MapCommandId(id);
}

// Restore-defaults notification to the Settings dialog: the event's int holds the group
// flags, its extra long 0, or 100 when only the library information is to be read again.
wxDECLARE_EVENT(EVT_RESTORE_DEFAULTS, wxCommandEvent);
inline constexpr int ID_RESTORE_DEFAULTS_MESSAGE = 0x8064;
// Requests of the Bible Library page to the Song Library page.
wxDECLARE_EVENT(EVT_CHOOSE_BIBLE_FOLDER, wxCommandEvent);
wxDECLARE_EVENT(EVT_CHOOSE_BOOKBACK_FOLDER, wxCommandEvent);
wxDECLARE_EVENT(EVT_REFRESH_BIBLE_LIST, wxCommandEvent);
inline constexpr int ID_CHOOSE_BIBLE_FOLDER_MESSAGE = 0x8006;
inline constexpr int ID_CHOOSE_BOOKBACK_FOLDER_MESSAGE = 0x8007;
inline constexpr int ID_REFRESH_BIBLE_LIST_MESSAGE = 0x8008;
// To the main window: the song library changed (int 2 after the settings switched it):
// EVT_SONG_LIBRARY_CHANGED of frame/gui/MainFrame.h.
// To the main window: lay the panes out again (after the user settings were reset):
// EVT_RELAYOUT_PANES of frame/gui/MainFrame.h.

// A page of the Settings dialog. It edits the dialog's working copy of the options and
// copies its groups into the live options on Apply.
class CSettingsPage : public CBasePage {
public:
    CSettingsPage(unsigned templateId, wxWindow* parent, wxWindowID id = wxID_ANY);

    void SetOptions(CAppOptions* options) { m_options = options; }
    CAppOptions* GetOptions() const { return m_options; }

    // Checks the controls' values before the page applies them; false after saying why.
    virtual bool ValidatePage() { return true; }
    // Copies the page's groups into the live options; false refuses.
    virtual bool OnApply();
    // Restores the page's defaults in the working copy and reloads the controls.
    virtual void RestoreDefaults() {}

protected:
    CAppOptions* m_options = nullptr;
};

// The page of a category whose settings are not part of the program yet: it says so,
// applies nothing and restores nothing.
class CUnavailableSettingsPage : public CSettingsPage {
public:
    CUnavailableSettingsPage(unsigned templateId, wxWindow* parent, const wxString& category);
};

// Posts an event of the type with the message's number as its id.
void PostMessageEvent(wxWindow* target, wxEventType type, int messageId, int value = 0);
