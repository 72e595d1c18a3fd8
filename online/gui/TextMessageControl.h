// The "Messagebox" pane (5021): a station's short text messages with the Synchora
// controller. Incoming messages go to a log and open the pane; the operator's own go out
// with Send or Enter and are logged as well.
#pragma once

#include "controls/MRUList.h"
#include "frame/gui/PaneBase.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>

class CEnterComboBox;
class CIconButton;
class CComboItemsAdapter;
class wxTextCtrl;

inline constexpr unsigned kTextMessageForm = 612;
inline constexpr int kTextMessageLog = 2117;
inline constexpr int kTextMessageSend = 2123;
inline constexpr int kTextMessageBox = 2124;

// What the pane needs of the station and the program.
struct TextMessageHooks {
    // Sends one message to the controller (22 with the bytes, 23 without).
    std::function<bool(int kind, const std::string& payload)> send;
    // The option "FlashWindowWhenMessageRecive".
    std::function<bool()> flashOnMessage;
    // Asks for the user's attention on the main window.
    std::function<void()> flash;
};
TextMessageHooks& GetTextMessageHooks();

class CTextMessageControl : public CPaneBase {
public:
    CTextMessageControl(wxWindow* parent, wxWindowID id);
    ~CTextMessageControl() override;

    // The pane while it exists (null before its first update and after it is gone).
    static CTextMessageControl* Current();

    void OnInitialUpdate() override;
    // The Send button and Enter in the message box.
    void SendText();
    // A message of the controller: the pane is made and opened, the message logged
    // unless it repeats the last one or echoes an own one.
    void ShowIncoming(const wxString& message);
    void ClearLog();

    wxString GetLogText() const;
    CEnterComboBox* GetMessageBox() const { return m_messageBox; }
    CIconButton* GetSendButton() const { return m_sendButton; }

private:
    void AppendLine(const wxString& line);

    CEnterComboBox* m_messageBox = nullptr;
    std::unique_ptr<CComboItemsAdapter> m_historyItems;
    CComboHistory m_history;
    CIconButton* m_sendButton = nullptr;
    wxString m_lastIncoming;
    wxString m_lastOwn;
    // A message opened the pane: the first update no longer closes it.
    bool m_opened = false;
    wxTextCtrl* m_log = nullptr;
};

class CMainFrame;
class wxAuiPaneInfo;
// The docking pane of the message box (5021) beside the Quiver pane; null when it exists
// already or the pane class is not registered.
wxAuiPaneInfo* CreateQuiverPane(CMainFrame& frame);
// Makes pane 5021 when the main window has none, and opens it.
void OpenTextMessagePane();
// Registers the pane's class with the main window.
void RegisterTextMessagePane();
