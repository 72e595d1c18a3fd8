/*
 * Draws the icons and runs the clock deck, the message deck and the pane that holds them, reaching
 * the application through the callbacks in one shared QuiverServices. A callback is tested before
 * it is called, so the controls also work with none installed. Constructors create the controls;
 * OnInitDialog then fills them from the key items, the profile and the message file. Both decks
 * share one keyed state word in which a deck changes its own bit. Keying writes the text into the
 * key item first, then sets the bit, then asks for the overlay to be shown.
 */
#include "decks/gui/QuiverPane.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/TimeCtrl.h"
#include "model/KeyItem.h"
#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

constexpr const char* kProfileSection = "QuiverDeck";
// Both entries are read in CQuiverPane::OnInitDialog and written by ToggleDeck, so a changed name
// loses the stored choice.
constexpr const char* kClockStateEntry = "ClockState";
constexpr const char* kKeyStateEntry = "KeyState";
// Ties m_timer to its handler: the timer is created with this id and the clock deck binds
// wxEVT_TIMER for it.
constexpr int kCountdownTimer = 1;
constexpr int kCountdownPeriod = 1000;
constexpr int kKeyButtonSize = 24;
constexpr int kDisplayIconSize = 16;
constexpr unsigned kKeyTextString = 50240;
constexpr size_t kTipLength = 80;

// The pictures of the decks' buttons.
enum QuiverImage : int {
    // The values select a case in QuiverIcon. Those of the key pair are also what
    // GetKeyButtonImage returns once UpdateKeyButton has run; before that it returns 0.
    ImageKeyOn = 29965,
    ImageKeyOff = 693,
    ImageMainOn = 293,
    ImageMainOff = 16333,
    ImageStageOn = 13325,
    ImageStageOff = 682,
    ImageReset = 270,
    ImagePlay = 669,
    ImagePause = 670,
    ImageClockToggle = 138,
    ImageKeyToggle = 294,
    ImageOptions = 101,
};

// An id whose resource string comes back empty falls back to the English text, so a label is not
// left blank when a translation lacks it.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

void SetTip(wxWindow* window, unsigned id, const char* english)
{
    // The clock deck has no message combo, and the shared OnInitDialog still passes its null
    // pointer here.
    if (!window)
        return;
    wxString tip = Text(id, english);
    if (tip.length() > kTipLength)
        tip.Truncate(kTipLength);
    // GTK wraps a tip at its own width, near the 300 pixels the tips are meant to take.
    window->SetToolTip(tip);
}

// A small monitor: lit screen when the display is chosen, a dark one crossed out when not.
void DrawMonitor(wxDC& dc, int size, bool on, bool stage)
{
    // At size 16 the screen is 14 by 10 pixels starting at (1, 2), so its last row is 11. The
    // stand runs down from row 12 at x = 8, and the foot lies on row 14 from x = 4 towards 12.
    const wxRect screen(1, 2, size - 2, size * 2 / 3);
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    dc.SetBrush(wxBrush(on ? (stage ? wxColour(240, 170, 40) : wxColour(60, 170, 80)) : wxColour(150, 150, 150)));
    dc.DrawRectangle(screen);
    dc.DrawLine(size / 2, screen.GetBottom() + 1, size / 2, size - 2);
    dc.DrawLine(size / 4, size - 2, size * 3 / 4, size - 2);
    if (!on) {
        dc.SetPen(wxPen(wxColour(200, 30, 30), 2));
        dc.DrawLine(screen.GetLeft() + 2, screen.GetTop() + 2, screen.GetRight() - 2, screen.GetBottom() - 2);
    }
}

// Paints on a flat grey that becomes the mask colour at the end, so the background turns
// transparent. A shape drawn in exactly 189, 189, 189 would vanish with it.
wxBitmap QuiverIcon(int image, int size)
{
    wxBitmap bitmap(size, size, 24);
    {
        // The inner block ends the DC's life before the conversion below: a bitmap must not be
        // still selected into a memory DC when its pixels are read.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(189, 189, 189)));
        dc.Clear();
        // Centre and radius leave a two-pixel margin: size 24 gives c = 12 and r = 10, size 16
        // gives c = 8 and r = 6.
        const int c = size / 2, r = size / 2 - 2;
        switch (image) {
        case ImageKeyOn:
        case ImageKeyOff:
            dc.SetPen(wxPen(wxColour(60, 60, 60)));
            dc.SetBrush(wxBrush(image == ImageKeyOn ? wxColour(220, 30, 30) : wxColour(120, 120, 120)));
            dc.DrawCircle(c, c, r);
            dc.SetBrush(wxBrush(image == ImageKeyOn ? wxColour(255, 140, 140) : wxColour(180, 180, 180)));
            dc.DrawCircle(c - r / 3, c - r / 3, r / 3);
            break;
        case ImageMainOn:
        case ImageMainOff:
            DrawMonitor(dc, size, image == ImageMainOn, false);
            break;
        case ImageStageOn:
        case ImageStageOff:
            DrawMonitor(dc, size, image == ImageStageOn, true);
            break;
        case ImageReset:
            dc.SetPen(wxPen(wxColour(40, 80, 160), 2));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            // Angles run counter-clockwise from three o'clock, so 90 to 360 draws three quarters
            // of the circle and leaves the upper right quarter open. The arrow head sits at the
            // top, where the arc begins.
            dc.DrawEllipticArc(2, 2, size - 4, size - 4, 90, 360);
            dc.SetBrush(wxBrush(wxColour(40, 80, 160)));
            {
                wxPoint head[3] = {{c, 0}, {c, 6}, {c - 4, 3}};
                dc.DrawPolygon(3, head);
            }
            break;
        case ImagePlay: {
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(30, 140, 50)));
            // At size 16 the corners are (5, 2), (5, 14) and (14, 8), a triangle pointing right.
            wxPoint play[3] = {{c - r / 2, c - r}, {c - r / 2, c + r}, {c + r, c}};
            dc.DrawPolygon(3, play);
            break;
        }
        case ImagePause:
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
            // At size 16 the bars cover columns 3 to 6 and 9 to 12, with a gap of two columns
            // between them.
            dc.DrawRectangle(c - r / 2 - 2, c - r, r / 2 + 1, 2 * r);
            dc.DrawRectangle(c + 1, c - r, r / 2 + 1, 2 * r);
            break;
        case ImageClockToggle:
            dc.SetPen(wxPen(wxColour(40, 40, 40)));
            dc.SetBrush(*wxWHITE_BRUSH);
            dc.DrawCircle(c, c, r);
            dc.DrawLine(c, c, c, c - r + 2);
            dc.DrawLine(c, c, c + r - 3, c);
            break;
        case ImageKeyToggle:
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
            dc.DrawRectangle(2, 2, size - 4, 3);
            dc.DrawRectangle(c - 1, 2, 3, size - 4);
            break;
        // Also takes a number that has no case of its own, so an unknown image still yields a
        // bitmap.
        default: // the options arrow
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(50, 50, 50)));
            {
                wxPoint arrow[3] = {{c - 6, c - 3}, {c + 6, c - 3}, {c, c + 3}};
                dc.DrawPolygon(3, arrow);
            }
            break;
        }
    }
    wxImage masked = bitmap.ConvertToImage();
    masked.SetMaskColour(189, 189, 189);
    return wxBitmap(masked);
}

// Queues a menu command for the main window, or for the application's top window when the service
// gives none. The command is handled after the current event has returned, and without a target it
// is dropped. Callers pass the unmapped number, because MapCommandId is applied here.
void PostMainCommand(int command)
{
    const QuiverServices& services = GetQuiverServices();
    wxWindow* target = services.mainWindow ? services.mainWindow() : nullptr;
    if (!target)
        target = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!target)
        return;
    auto* event = new wxCommandEvent(wxEVT_MENU, MapCommandId(command));
    event->SetEventObject(target);
    // The queue takes ownership of the event and deletes it after handling, so it must come from
    // the heap and not be touched after this call.
    wxQueueEvent(target->GetEventHandler(), event);
}

} // namespace

QuiverServices& GetQuiverServices()
{
    // Created on the first call with empty callbacks. Callers get the same object by reference, so
    // a callback installed later is seen by the next method that looks. The panic pane's maker is
    // the exception: it is asked once, in the pane's constructor, and must be installed by then.
    static QuiverServices services;
    return services;
}

// ---------------------------------------------------------------- key buttons

CXTButtonWithoutSpace::CXTButtonWithoutSpace(wxWindow* parent, wxWindowID id, const wxString& label)
    : CIconButton(parent, id, label)
{
}

bool CXTButtonWithoutSpace::TryBefore(wxEvent& event)
{
    // Ahead of the button's own handlers, which press it on the space bar's release.
    const wxEventType type = event.GetEventType();
    // The type test comes first because the cast to wxKeyEvent is valid just for these event
    // types.
    if ((type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR) &&
        static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_SPACE) {
        // The key-down alone posts the command. The character and the release are swallowed too,
        // so one press does not give several commands and the button does not react to the
        // release.
        if (type == wxEVT_KEY_DOWN)
            PostMainCommand(static_cast<wxKeyEvent&>(event).ShiftDown() ? 32783 : 32782);
        return true;
    }
    return CIconButton::TryBefore(event);
}

// ---------------------------------------------------------------- keyed-message deck

CNotikDlg::CNotikDlg(wxWindow* parent) : CNotikDlg(25808, parent, false)
{
}

// Shared by both decks. With clock set, the combo and the layout are skipped: m_combo stays null,
// and the derived constructor must build its own sizer and call BuildKeyRow, or the key buttons
// stay null as well.
CNotikDlg::CNotikDlg(unsigned templateId, wxWindow* parent, bool clock) : CBaseForm(templateId, parent), m_clock(clock)
{
    if (!m_clock) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        // wxTE_PROCESS_ENTER is what makes the combo send the wxEVT_TEXT_ENTER bound below;
        // without it Enter in the combo would not key the message.
        m_combo = new wxComboBox(this, IDC_NOTIK_MESSAGES, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_DROPDOWN | wxTE_PROCESS_ENTER);
        column->Add(m_combo, wxSizerFlags().Expand().Border(wxALL, 2));
        m_combo->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { ShowKey(); });
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        BuildKeyRow(row);
        column->Add(row, wxSizerFlags().Expand());
        SetSizer(column);
    }
    // These two ids serve both decks, since the clock's options menu uses them as well. Clear is
    // virtual, so the clock deck runs its own version.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowProperties(); }, MapCommandId(ID_NOTIK_EDIT));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Clear(); }, MapCommandId(ID_NOTIK_CLEAR));
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Enter keys the deck (the message combo's own Enter comes as a text event).
        const int key = event.GetKeyCode();
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !(m_combo && FindFocus() == m_combo)) {
            ShowKey();
            return;
        }
        // Other keys must be skipped on, or typing would not reach the focused control.
        event.Skip();
    });
}

CNotikDlg::~CNotikDlg()
{
    // For the clock deck this does nothing, as SaveMessages returns without writing when there is
    // no combo.
    SaveMessages();
}

void CNotikDlg::BuildKeyRow(wxSizer* row)
{
    m_key = new CXTButtonWithoutSpace(this, IDC_NOTIK_KEY);
    m_main = new CXTButtonWithoutSpace(this, IDC_NOTIK_MAIN);
    m_stage = new CXTButtonWithoutSpace(this, IDC_NOTIK_STAGE);
    m_options = new CIconButton(this, IDC_NOTIK_OPTIONS, wxString());
    // The casts give the braced list a single element type; three of the buttons are of the
    // derived class, and the loop could not deduce a type from the mix.
    for (CIconButton* button : {static_cast<CIconButton*>(m_key), static_cast<CIconButton*>(m_main),
                                static_cast<CIconButton*>(m_stage), m_options})
        button->SetThemed(true);
    m_key->SetMinSize(wxSize(kKeyButtonSize + 8, kKeyButtonSize + 8));
    m_main->SetMinSize(wxSize(kDisplayIconSize + 10, kKeyButtonSize + 8));
    m_stage->SetMinSize(wxSize(kDisplayIconSize + 10, kKeyButtonSize + 8));
    m_options->SetMinSize(wxSize(38, 19));
    row->Add(m_key, wxSizerFlags().Border(wxALL, 2));
    row->Add(m_main, wxSizerFlags().Border(wxALL, 2));
    row->Add(m_stage, wxSizerFlags().Border(wxALL, 2));
    row->AddStretchSpacer();
    row->Add(m_options, wxSizerFlags().Border(wxALL, 2).Align(wxALIGN_BOTTOM));
    m_key->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Toggle(); });
    // Flips the choice and passes it on at once. The call is to CNotikDlg's RefreshFromSettings in
    // the clock deck too, because the method is not virtual, so choosing a display there does not
    // reset the time.
    m_main->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_onMain = !m_onMain;
        RefreshFromSettings();
    });
    m_stage->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_onStage = !m_onStage;
        RefreshFromSettings();
    });
    m_options->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowOptionsMenu(); });
}

bool CNotikDlg::OnInitDialog()
{
    CBaseForm::OnInitDialog();
    SetButtonIcon(m_options, DrawOptionsArrow(), wxSize(38, 19));
    // Must come before RefreshFromSettings, which writes the two flags back into the key item. In
    // the other order the initial 1 and 1 would overwrite the item's stored choices.
    DataToControls();
    CNotikDlg::RefreshFromSettings();
    UpdateKeyButton();
    if (m_combo) {
        const QuiverServices& services = GetQuiverServices();
        if (services.messageListPath) {
            const wxString path = services.messageListPath();
            if (wxFileExists(path)) {
                m_messages.Load(path);
                // FillCombo puts back the text the combo had before, so the first remembered
                // message has to be selected afterwards to show up.
                FillCombo();
                if (!m_messages.IsEmpty())
                    m_combo->SetSelection(0);
            }
        }
    }
    SetTip(m_combo, 5021, "Messagebox");
    SetTip(m_main, 238, "Main Display");
    SetTip(m_stage, 239, "Stage Display");
    SetTip(m_options, 41820, "Options");
    UpdateDisplayButtons();
    return true;
}

// GetKeyIndex is virtual, so the shared methods reach the item of the deck they run on. The result
// is null without a service, or when the service has no item, and callers must test it.
CKeyItem* CNotikDlg::KeyItem() const
{
    const QuiverServices& services = GetQuiverServices();
    return services.keyItem ? services.keyItem(GetKeyIndex()) : nullptr;
}

// The whole word, with the bits of both decks. It reads 0 when no service is installed, so nothing
// counts as keyed.
uint32_t CNotikDlg::KeyState() const
{
    const QuiverServices& services = GetQuiverServices();
    return services.keyState ? services.keyState() : 0;
}

void CNotikDlg::SetKeyState(uint32_t state)
{
    const QuiverServices& services = GetQuiverServices();
    if (services.setKeyState)
        services.setKeyState(state);
}

// Looks at this deck's bit alone; compare KeyState() != 0, which is true when either deck is
// keyed.
bool CNotikDlg::IsKeyed() const
{
    return (KeyState() & NotikBit(m_clock)) != 0;
}

void CNotikDlg::ControlsToData()
{
    if (CKeyItem* item = KeyItem()) {
        item->TextOnMainDisplay = m_onMain;
        item->TextOnStageDisplay = m_onStage;
    }
}

// The reverse of ControlsToData. Without a key item the flags keep their values, which start as 1,
// so both displays are chosen.
void CNotikDlg::DataToControls()
{
    if (const CKeyItem* item = KeyItem()) {
        m_onMain = item->TextOnMainDisplay != 0;
        m_onStage = item->TextOnStageDisplay != 0;
    }
}

void CNotikDlg::FillCombo()
{
    if (!m_combo)
        return;
    // Clearing the combo also empties its edit field, so the operator's text is saved first.
    // ChangeValue restores it without sending a text event.
    const wxString typed = m_combo->GetValue();
    m_combo->Clear();
    for (const wxString& entry : m_messages.Entries())
        m_combo->Append(entry);
    m_combo->ChangeValue(typed);
}

void CNotikDlg::SaveMessages() const
{
    const QuiverServices& services = GetQuiverServices();
    if (m_combo && services.messageListPath)
        m_messages.Save(services.messageListPath());
}

void CNotikDlg::Toggle()
{
    if (IsKeyed())
        HideKey();
    else
        ShowKey();
}

// Forgets the remembered messages as well as the typed text, and the emptied list is what
// SaveMessages passes on when the deck goes. HideKey runs even if the deck was not keyed.
void CNotikDlg::Clear()
{
    m_messages.Clear();
    if (m_combo) {
        m_combo->Clear();
        m_combo->ChangeValue(wxString());
    }
    HideKey();
}

wxString CNotikDlg::GetText() const
{
    return m_combo ? m_combo->GetValue() : wxString();
}

void CNotikDlg::UpdateKeyButton()
{
    // Follows this deck's own bit, so keying the other deck does not light this button.
    m_keyImage = IsKeyed() ? ImageKeyOn : ImageKeyOff;
    SetButtonIcon(m_key, QuiverIcon(m_keyImage, kKeyButtonSize), wxSize(kKeyButtonSize, kKeyButtonSize));
    // The tip says what the button does now.
    if (KeyState() != 0)
        SetTip(m_key, 60054, "Key On");
    else
        SetTip(m_key, 60055, "Key Off");
}

void CNotikDlg::UpdateDisplayButtons()
{
    SetButtonIcon(m_main, QuiverIcon(m_onMain ? ImageMainOn : ImageMainOff, kDisplayIconSize),
                  wxSize(kDisplayIconSize, kDisplayIconSize));
    SetButtonIcon(m_stage, QuiverIcon(m_onStage ? ImageStageOn : ImageStageOff, kDisplayIconSize),
                  wxSize(kDisplayIconSize, kDisplayIconSize));
}

// Pushes the display choices to the key item and, if something is keyed, renews the item's content
// and shows the overlay again. It leaves the state word alone, so it changes how a text is shown
// and not whether it is keyed.
void CNotikDlg::RefreshFromSettings()
{
    ControlsToData();
    // With neither display chosen there is nowhere to show the text, so the key button is disabled
    // until one is switched on.
    if (m_key)
        m_key->Enable(m_onMain || m_onStage);
    // Tests the whole state word, so this branch also runs when the other deck is the keyed one.
    if (KeyState() != 0) {
        if (CKeyItem* item = KeyItem())
            item->SetContent(GetText(), 1);
        const QuiverServices& services = GetQuiverServices();
        if (services.reshowNotik)
            services.reshowNotik();
    }
    UpdateDisplayButtons();
}

// Keys the current text, or keys it afresh if it is up already. The steps depend on their order:
// the item needs its display flags and content, and the state its bit, before reshowNotik displays
// what the state says.
void CNotikDlg::ShowKey()
{
    ControlsToData();
    const wxString text = GetText();
    // A text already in the list is not remembered again, so keying an old message neither
    // duplicates it nor rebuilds the combo.
    const bool known = std::find(m_messages.Entries().begin(), m_messages.Entries().end(), text) !=
                       m_messages.Entries().end();
    if (!known) {
        m_messages.Remember(text);
        FillCombo();
    }
    CKeyItem* item = KeyItem();
    if (item)
        item->SetContent(text, 1);
    const QuiverServices& services = GetQuiverServices();
    if (item && services.keyItemChanged)
        services.keyItemChanged(*item);
    // The OR keeps the other deck's bit, so keying one deck does not unkey the other.
    SetKeyState(KeyState() | NotikBit(m_clock));
    if (services.reshowNotik)
        services.reshowNotik();
    UpdateKeyButton();
}

void CNotikDlg::HideKey()
{
    // Clears this deck's bit alone. If the other deck is keyed, its bit survives and the display
    // update that follows works from that state.
    SetKeyState(KeyState() & ~NotikBit(m_clock));
    const QuiverServices& services = GetQuiverServices();
    if (services.updateNotikDisplay)
        services.updateNotikDisplay();
    UpdateKeyButton();
}

void CNotikDlg::ShowProperties()
{
    const QuiverServices& services = GetQuiverServices();
    // The command depends on the kind of deck and the index comes from the virtual GetKeyIndex;
    // the two must name the same key item.
    if (services.showProperties)
        services.showProperties(m_clock ? ID_EDIT_CLOCK_ITEM : ID_EDIT_MESSAGE_ITEM, GetKeyIndex());
}

void CNotikDlg::BuildOptionsMenu(wxMenu& menu) const
{
    // The ids go through MapCommandId exactly as in the constructor's Bind calls; an unmapped id
    // here might not match its handler.
    menu.Append(MapCommandId(ID_NOTIK_EDIT), Text(65450, "&Edit"));
    menu.Append(MapCommandId(ID_NOTIK_CLEAR), Text(65451, "&Clear Key Text List"));
    menu.Append(MapCommandId(ID_NOTIK_HELP), Text(65453, "&Help"));
}

void CNotikDlg::ShowOptionsMenu()
{
    wxMenu menu;
    BuildOptionsMenu(menu);
    const wxRect below = m_options ? m_options->GetRect() : wxRect();
    // GetRect is relative to the deck, the coordinates PopupMenu expects, so the menu opens at the
    // button's lower left corner. PopupMenu returns once the menu is closed, which lets the menu
    // live on the stack.
    PopupMenu(&menu, below.GetBottomLeft());
}

// ---------------------------------------------------------------- clock deck

CNotikClockDlg::CNotikClockDlg(wxWindow* parent) : CNotikDlg(25809, parent, true), m_timer(this, kCountdownTimer)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    m_timeCtrl = new CTimeCtrl(this, IDC_NOTIK_TIME);
    m_reset = new CIconButton(this, IDC_NOTIK_RESET, wxString());
    m_play = new CIconButton(this, IDC_NOTIK_PLAY, wxString());
    m_reset->SetThemed(true);
    m_play->SetThemed(true);
    timeRow->Add(m_timeCtrl, wxSizerFlags(1).Expand().Border(wxALL, 2));
    timeRow->Add(m_reset, wxSizerFlags().Border(wxALL, 2));
    timeRow->Add(m_play, wxSizerFlags().Border(wxALL, 2));
    column->Add(timeRow, wxSizerFlags().Expand());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The base constructor made no key row for a clock, so it is built here, below the time row.
    BuildKeyRow(row);
    column->Add(row, wxSizerFlags().Expand());
    SetSizer(column);
    m_timeCtrl->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        // Command events travel up from child windows, so the id test keeps text events from a
        // control inside the time control out.
        if (event.GetId() == IDC_NOTIK_TIME)
            TimeChanged();
    });
    // Inside this class the name means the clock's own RefreshFromSettings, which restores the
    // start time; the base version, which handles the display choices, is hidden.
    m_reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RefreshFromSettings(); });
    m_play->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PlayPause(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); }, kCountdownTimer);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowProperties(); }, MapCommandId(ID_CLOCK_EDIT));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Clear(); }, MapCommandId(ID_CLOCK_CLEAR));
}

CNotikClockDlg::~CNotikClockDlg()
{
    m_timer.Stop();
}

bool CNotikClockDlg::OnInitDialog()
{
    // The base part reads the display choices and sets up the key row's pictures; the time is
    // still 0 until the call after it.
    CNotikDlg::OnInitDialog();
    // The clock's own settings: its time comes from the key item.
    CNotikClockDlg::RefreshFromSettings();
    SetButtonIcon(m_reset, QuiverIcon(ImageReset, kDisplayIconSize), wxSize(kDisplayIconSize, kDisplayIconSize));
    ShowPlayImage();
    SetTip(m_timeCtrl, 222, "Time");
    SetTip(m_reset, 240, "Reset");
    SetTip(m_play, 60069, "Play/Pause");
    return true;
}

void CNotikClockDlg::BuildOptionsMenu(wxMenu& menu) const
{
    menu.Append(MapCommandId(ID_NOTIK_EDIT), Text(65450, "&Edit"));
    menu.Append(MapCommandId(ID_NOTIK_CLEAR), Text(65452, "&Clear"));
    menu.Append(MapCommandId(ID_NOTIK_HELP), Text(65453, "&Help"));
}

void CNotikClockDlg::SetTime(int milliseconds)
{
    // Negative times become zero: -500 is stored and shown as 0.
    m_time = std::max(0, milliseconds);
    m_timeCtrl->SetValue(m_time);
}

// Does not call the base version, which would empty a message list this deck does not use.
void CNotikClockDlg::Clear()
{
    SetTime(0);
    HideKey();
}

wxString CNotikClockDlg::GetText() const
{
    return FormatNotikClock(m_time);
}

// The base sequence without the remembered list, so the passing times of a countdown are not
// collected as messages. Tick calls it on a keyed clock to bring the new time to the output.
void CNotikClockDlg::ShowKey()
{
    ControlsToData();
    CKeyItem* item = KeyItem();
    if (item)
        item->SetContent(GetText(), 1);
    const QuiverServices& services = GetQuiverServices();
    if (item && services.keyItemChanged)
        services.keyItemChanged(*item);
    SetKeyState(KeyState() | NotikClockBit);
    if (services.reshowNotik)
        services.reshowNotik();
    UpdateKeyButton();
}

// Not virtual: through a CNotikDlg pointer the base version runs instead. A running countdown is
// not stopped; the next tick goes on from the restored time. Without a key item the time stays as
// it is.
void CNotikClockDlg::RefreshFromSettings()
{
    // The key item keeps the clock's start time in its 32-bit reserved field.
    if (const CKeyItem* item = KeyItem())
        SetTime(item->Reserved);
}

void CNotikClockDlg::TimeChanged()
{
    // The entered time also becomes the new start time, since RefreshFromSettings reads it back
    // from the same field on a reset.
    m_time = std::max(0, m_timeCtrl->GetValue());
    if (CKeyItem* item = KeyItem())
        item->Reserved = m_time;
}

void CNotikClockDlg::ShowPlayImage()
{
    SetButtonIcon(m_play, QuiverIcon(m_running ? ImagePause : ImagePlay, kDisplayIconSize),
                  wxSize(kDisplayIconSize, kDisplayIconSize));
}

// Start repeats until stopped and begins with a full period, so after a pause the next step comes
// 1000 ms after the button, however much of the last second had passed.
void CNotikClockDlg::PlayPause()
{
    if (m_running)
        m_timer.Stop();
    else
        m_timer.Start(kCountdownPeriod);
    m_running = !m_running;
    ShowPlayImage();
}

void CNotikClockDlg::Tick()
{
    // Starts from what the control shows, so a time edited during the countdown is taken up by the
    // next tick.
    m_time = std::max(0, m_timeCtrl->GetValue());
    if (!StepNotikCountdown(m_time)) {
        // PlayPause is a toggle, so the test matters: without it, a tick on a paused clock at its
        // end would start the timer instead of stopping it.
        if (m_running)
            PlayPause();
        return;
    }
    m_timeCtrl->SetValue(m_time);
    // Rekeying renews the item's text and the overlay. An unkeyed clock counts on without touching
    // the output.
    if (IsKeyed())
        ShowKey();
}

// ---------------------------------------------------------------- the pane

CQuiverPane::CQuiverPane(wxWindow* parent, int paneId) : CBaseForm(106, parent, paneId)
{
    SetMinSize(wxSize(110, 110));
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* toggles = new wxBoxSizer(wxHORIZONTAL);
    m_clockToggle = new CIconButton(this, IDC_QUIVER_CLOCK_TOGGLE, "C", BUTTON_TYPE_CHECKBOX);
    m_keyToggle = new CIconButton(this, IDC_QUIVER_KEY_TOGGLE, "T", BUTTON_TYPE_CHECKBOX);
    for (CIconButton* toggle : {m_clockToggle, m_keyToggle}) {
        toggle->SetThemed(true);
        toggles->Add(toggle, wxSizerFlags().Border(wxALL, 2));
    }
    column->Add(toggles);
    m_clockDeck = new CNotikClockDlg(this);
    m_message = new CNotikDlg(this);
    column->Add(m_clockDeck, wxSizerFlags().Expand());
    column->Add(m_message, wxSizerFlags().Expand());
    const QuiverServices& services = GetQuiverServices();
    m_panic = services.makePanicPane ? services.makePanicPane(this) : nullptr;
    // The panic pane is optional; without a maker, or if it returns null, the column ends with the
    // message deck.
    if (m_panic)
        column->Add(m_panic, wxSizerFlags().Expand());
    SetSizer(column);
    m_clockToggle->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleClockDeck(); });
    m_keyToggle->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleMessageDeck(); });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        wxPoint point = event.GetPosition();
        // A context menu asked for from the keyboard carries no mouse position, so the menu opens
        // at the pane's top left corner.
        if (point == wxDefaultPosition)
            point = ClientToScreen(wxPoint(0, 0));
        ShowPanicMenu(point);
    });
    // Has to be last, as it uses the decks, the toggles and the sizer made above. Called from a
    // constructor, it runs this class's version even if a class derives from the pane.
    OnInitDialog();
}

// The decks and buttons are child windows, which wxWidgets destroys together with their parent, so
// nothing is deleted here.
CQuiverPane::~CQuiverPane() = default;

bool CQuiverPane::OnInitDialog()
{
    // The constructor has already run this once; a later call from whoever creates the pane must
    // not set up the decks a second time.
    if (m_initialised)
        return true;
    m_initialised = true;
    CBaseForm::OnInitDialog();
    const QuiverServices& services = GetQuiverServices();
    IProfileValues* profile = services.profile ? services.profile() : nullptr;
    // Without a profile or a stored entry the value is 0, and the deck starts hidden.
    const int clockState = profile ? profile->GetProfileInt(kProfileSection, kClockStateEntry, 0) : 0;
    const int keyState = profile ? profile->GetProfileInt(kProfileSection, kKeyStateEntry, 0) : 0;
    // The decks are initialised even when they stay hidden, so GetDeckText and the key buttons
    // work before a deck is first shown.
    m_clockDeck->OnInitDialog();
    m_clockDeck->Show(clockState > 0);
    m_message->OnInitDialog();
    m_message->Show(keyState > 0);
    // The cast gives null both for a missing panic pane and for one that is not a CBaseForm, and
    // the call is then skipped.
    if (auto* panic = dynamic_cast<CBaseForm*>(m_panic))
        panic->OnInitDialog();
    m_clockToggle->SetCheck(m_clockDeck->IsShown() ? CHECK_SET : CHECK_CLEAR);
    m_keyToggle->SetCheck(m_message->IsShown() ? CHECK_SET : CHECK_CLEAR);
    SetButtonIcon(m_clockToggle, QuiverIcon(ImageClockToggle, kDisplayIconSize));
    SetButtonIcon(m_keyToggle, QuiverIcon(ImageKeyToggle, kDisplayIconSize));
    SetTip(m_clockToggle, 241, "Countdown Clock");
    SetTip(m_keyToggle, kKeyTextString, "Key Text");
    // Hidden windows take no room in a sizer, so the layout is done after both Show calls.
    Layout();
    return true;
}

wxString CQuiverPane::GetDeckText(int index) const
{
    if (index == NotikKeyIndex(true))
        return m_clockDeck->GetText();
    if (index == NotikKeyIndex(false))
        return m_message->GetText();
    return wxString();
}

void CQuiverPane::ShowPanicMenu(const wxPoint& screenPoint)
{
    const QuiverServices& services = GetQuiverServices();
    std::unique_ptr<wxMenu> menu = services.panicMenu ? services.panicMenu() : nullptr;
    if (!menu)
        return;
    const int chosen = GetPopupMenuSelectionFromUser(*menu, ScreenToClient(screenPoint));
    // The menu holds mapped ids and PostMainCommand maps its argument, so the choice is unmapped
    // first. wxID_NONE means the menu was closed without a choice.
    if (chosen != wxID_NONE)
        PostMainCommand(UnmapCommandId(chosen));
}

// The order matters. The clock gets its time first, because the last call may write that time into
// its key item as text. Both decks read their display flags before the base RefreshFromSettings,
// which writes the flags back to the items.
void CQuiverPane::RefreshFromSettings()
{
    m_clockDeck->RefreshFromSettings();
    m_message->DataToControls();
    m_clockDeck->DataToControls();
    m_message->RefreshFromSettings();
    // The qualified name is needed to reach the display refresh, since the clock deck's own method
    // of that name resets the time.
    m_clockDeck->CNotikDlg::RefreshFromSettings();
}

void CQuiverPane::UpdateKeyButtons()
{
    m_clockDeck->UpdateKeyButton();
    m_message->UpdateKeyButton();
}

// Stores the state the deck has after the change, as 1 or 0, under the entry OnInitDialog reads at
// the next start. The layout is renewed so the controls below close up or make room.
void CQuiverPane::ToggleDeck(wxWindow* deck, const char* entry)
{
    deck->Show(!deck->IsShown());
    Layout();
    const QuiverServices& services = GetQuiverServices();
    if (IProfileValues* profile = services.profile ? services.profile() : nullptr)
        profile->WriteProfileInt(kProfileSection, entry, deck->IsShown() ? 1 : 0);
}

void CQuiverPane::ToggleClockDeck()
{
    ToggleDeck(m_clockDeck, kClockStateEntry);
    // The check mark is taken from the deck itself, so it is also right when the method is called
    // from code and not by a click.
    m_clockToggle->SetCheck(m_clockDeck->IsShown() ? CHECK_SET : CHECK_CLEAR);
}

void CQuiverPane::ToggleMessageDeck()
{
    ToggleDeck(m_message, kKeyStateEntry);
    m_keyToggle->SetCheck(m_message->IsShown() ? CHECK_SET : CHECK_CLEAR);
}
