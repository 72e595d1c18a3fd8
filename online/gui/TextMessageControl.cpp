#include "online/gui/TextMessageControl.h"

#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/IconButton.h"
#include "controls/gui/MRUComboBox.h"
#include "controls/gui/TooltipControls.h"
#include "controls/gui/CommandPictures.h"
#include "frame/gui/MainFrame.h"
#include "platform/CodePage.h"

#include <wx/app.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

// F1 on the pane opens its topic of the help book.
static_assert(helptopic::kPaneBase + kTextMessageForm == helptopic::kMessagePane);

namespace {

CTextMessageControl* g_pTextMessagePane = nullptr;

const char* const kHistorySection = "Synchora";
const char* const kHistoryPrefix = "SynchoraMessageMRU";
constexpr int kHistorySize = 10;
// Byte 1 of a message's header frames its length.
constexpr size_t kMaxMessageBytes = 255;
// "The message was cut to 255 characters."
constexpr unsigned kMessageCutId = 67300;
constexpr int kSendPicture = 984;

CMainFrame* MainFrame()
{
    return wxTheApp ? dynamic_cast<CMainFrame*>(wxTheApp->GetTopWindow()) : nullptr;
}

}   // namespace

TextMessageHooks& GetTextMessageHooks()
{
    static TextMessageHooks hooks;
    return hooks;
}

CTextMessageControl::CTextMessageControl(wxWindow* parent, wxWindowID id) : CPaneBase(kTextMessageForm, parent, id)
{
    SetClientSize(ConvertDialogToPixels(wxSize(160, 60)));
    const auto dlu = [this](int x, int y, int w, int h) {
        return wxRect(ConvertDialogToPixels(wxPoint(x, y)), ConvertDialogToPixels(wxSize(w, h)));
    };
    const wxRect logRect = dlu(2, 0, 156, 44);
    m_log = new wxTextCtrl(this, kTextMessageLog, wxString(), logRect.GetPosition(), logRect.GetSize(),
                           wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxVSCROLL | wxTE_NOHIDESEL);
    const wxRect boxRect = dlu(1, 46, 139, 13);
    m_messageBox = new CEnterComboBox(this, kTextMessageBox, boxRect.GetPosition(), boxRect.GetSize(), wxCB_DROPDOWN);
    const wxRect sendRect = dlu(144, 46, 14, 13);
    m_sendButton = new CIconButton(this, kTextMessageSend, wxString(), BUTTON_TYPE_PUSH, sendRect.GetPosition(),
                                   sendRect.GetSize());
    m_sendButton->SetDefaultButton(true);

    GetResizeEngine().AddWindow(m_log, ANCHOR_STRETCH_WIDTH | ANCHOR_STRETCH_HEIGHT, logRect);
    GetResizeEngine().AddWindow(m_messageBox, ANCHOR_MOVE_DOWN | ANCHOR_STRETCH_WIDTH, boxRect);
    GetResizeEngine().AddWindow(m_sendButton, ANCHOR_MOVE_RIGHT | ANCHOR_MOVE_DOWN, sendRect);

    m_sendButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SendText(); });
    Bind(EVT_ENTER_COMBO, [this](wxCommandEvent& e) {
        if (e.GetEventObject() == m_messageBox)
            SendText();
    });
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& e) {
        e.Skip();
        OnInitialUpdate();
    });
}

CTextMessageControl::~CTextMessageControl()
{
    if (g_pTextMessagePane == this) {
        m_history.Save();
        g_pTextMessagePane = nullptr;
    }
}

CTextMessageControl* CTextMessageControl::Current()
{
    return g_pTextMessagePane;
}

void CTextMessageControl::OnInitialUpdate()
{
    CPaneBase::OnInitialUpdate();
    if (g_pTextMessagePane == this)
        return;
    g_pTextMessagePane = this;
    m_historyItems = std::make_unique<CComboItemsAdapter>(m_messageBox);
    m_history.Attach(m_historyItems.get(), GetControlsProfile(), kHistorySection, kHistoryPrefix, wxString(),
                     kHistorySize);
    // The stored entries are listed in alphabetical order; new ones go to the top.
    std::vector<wxString> entries;
    for (unsigned i = 0; i < m_messageBox->GetCount(); ++i)
        entries.push_back(m_messageBox->GetString(i));
    if (!std::is_sorted(entries.begin(), entries.end())) {
        std::sort(entries.begin(), entries.end());
        m_messageBox->Clear();
        for (const wxString& entry : entries)
            m_historyItems->Append(entry);
        m_messageBox->SetSelection(0);
    }
    // The Send picture at the buttons' icon size.
    const wxBitmapBundle send = GetCommandPicture(kSendPicture, 16);
    if (send.IsOk())
        m_sendButton->SetIcon(send.GetBitmap(FromDIP(wxSize(16, 16))));
    // The pane stays hidden until a message arrives; its docking pane is made after the
    // pane's window, so it is closed once that is there.
    CallAfter([this] {
        if (CMainFrame* frame = MainFrame(); frame && !m_opened)
            frame->ClosePane(PaneTextMessage);
    });
}

void CTextMessageControl::AppendLine(const wxString& line)
{
    // The log is one text; every line rewrites it and scrolls to its end.
    m_log->SetValue(m_log->GetValue() + line + "\n");
    const long end = std::max<long>(0, m_log->GetLastPosition() - 1);
    m_log->SetSelection(end, end);
    m_log->ShowPosition(m_log->GetLastPosition());
}

wxString CTextMessageControl::GetLogText() const
{
    return m_log->GetValue();
}

void CTextMessageControl::SendText()
{
    const wxString text = m_messageBox->GetValue();
    TextMessageHooks& hooks = GetTextMessageHooks();
    if (text.empty()) {
        if (hooks.send)
            hooks.send(23, std::string());
        return;
    }
    m_lastOwn = text;
    AppendLine("CV:" + text);
    m_history.AddEntry(text);
    std::string payload = EncodeWindows1252(text);
    if (payload.size() > kMaxMessageBytes) {
        // One byte of the header frames the length: the rest does not go out.
        payload.resize(kMaxMessageBytes);
        AppendLine(LoadResString(kMessageCutId));
    }
    if (hooks.send)
        hooks.send(22, payload);
    m_messageBox->SetValue(wxString());
}

void CTextMessageControl::ShowIncoming(const wxString& message)
{
    m_opened = true;
    OpenTextMessagePane();
    if (message.empty() || message == m_lastIncoming || message == "CV: " + m_lastOwn || message.Contains("CV:"))
        return;
    m_lastIncoming = message;
    AppendLine("SY:" + message);
    TextMessageHooks& hooks = GetTextMessageHooks();
    // The toolkit's attention request: the window manager marks the window until the
    // user turns to it (it has no count of flashes).
    if (hooks.flashOnMessage && hooks.flashOnMessage() && hooks.flash)
        hooks.flash();
}

void CTextMessageControl::ClearLog()
{
    m_log->Clear();
}

void OpenTextMessagePane()
{
    CMainFrame* frame = MainFrame();
    if (!frame)
        return;
    if (!frame->FindDockingPane(PaneTextMessage))
        CreateQuiverPane(*frame);
    frame->ShowPaneIfClosed(PaneTextMessage);
}

wxAuiPaneInfo* CreateQuiverPane(CMainFrame& frame)
{
    // The message box's docking pane stands beside the Quiver pane, as the window's
    // first arrangement puts it.
    return frame.CreatePane(PaneTextMessage, DockLeft, PaneQuiver, 2);
}

void RegisterTextMessagePane()
{
    RegisterPaneClass(PaneTextMessage, PaneTextMessage, [](wxWindow* parent, int paneId) -> wxWindow* {
        return new CTextMessageControl(parent, paneId);
    });
}
