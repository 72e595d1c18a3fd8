// The Quiver pane (5020): the operator's small live controls. The clock deck keys a
// countdown over the output, the keyed-message deck a one-line message typed or picked
// from the remembered list; the panic buttons sit below them. Two toggle buttons show or
// hide the two decks, and the choice is kept in the profile.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "controls/gui/IconButton.h"
#include "decks/NotikMessages.h"

#include <wx/timer.h>

#include <functional>
#include <memory>

class CKeyItem;
class CTimeCtrl;
class IProfileValues;
class wxComboBox;
class wxMenu;

inline constexpr int kQuiverPaneId = 5020;

// Controls of the two decks and the pane.
enum QuiverControl : int {
    IDC_NOTIK_KEY = 1117,
    IDC_NOTIK_MESSAGES = 1118,
    IDC_NOTIK_STAGE = 1198,
    IDC_NOTIK_MAIN = 1200,
    IDC_NOTIK_TIME = 1201,
    IDC_NOTIK_RESET = 1202,
    IDC_NOTIK_PLAY = 1364,
    IDC_NOTIK_OPTIONS = 2156,
    IDC_QUIVER_CLOCK_TOGGLE = 1205,
    IDC_QUIVER_KEY_TOGGLE = 1206,
};
// The decks' options menus: 33017 edits the key item, 33380 clears the deck.
enum QuiverCommand : int {
    ID_NOTIK_EDIT = 33017,
    ID_NOTIK_CLEAR = 33380,
    ID_NOTIK_HELP = 33018,
    ID_CLOCK_EDIT = 39992,
    ID_CLOCK_CLEAR = 39993,
    ID_EDIT_CLOCK_ITEM = 33234,
    ID_EDIT_MESSAGE_ITEM = 33235,
};

// What the Quiver pane asks of the application; installed at start-up.
struct QuiverServices {
    std::function<IProfileValues*()> profile;
    // The application's key items (2 the clock, 3 the message) and the keyed state word.
    std::function<CKeyItem*(int index)> keyItem;
    std::function<uint32_t()> keyState;
    std::function<void(uint32_t state)> setKeyState;
    // Shows the keyed item of the state again; hides the overlay when nothing is keyed.
    std::function<void()> reshowNotik;
    std::function<void()> updateNotikDisplay;
    // A key item's content changed (the cue properties box shows it again).
    std::function<void(CKeyItem& item)> keyItemChanged;
    // The main window: Space on the key buttons plays the next cue there.
    std::function<wxWindow*()> mainWindow;
    // Opens the key item of the index in the cue properties box (edit command 33234 or
    // 33235) after the main window took the deck's text.
    std::function<void(int command, int index)> showProperties;
    // The panic button pane made inside the Quiver pane, and the menu of its options.
    std::function<wxWindow*(wxWindow* parent)> makePanicPane;
    std::function<std::unique_ptr<wxMenu>()> panicMenu;
    // "NotikList.txt" in the per-user product folder.
    std::function<wxString()> messageListPath;
};
QuiverServices& GetQuiverServices();

// A push button the space bar does not press: Space plays the next cue and Shift+Space
// the previous one on the main window instead.
class CXTButtonWithoutSpace : public CIconButton {
public:
    CXTButtonWithoutSpace(wxWindow* parent, wxWindowID id, const wxString& label = wxString());

protected:
    bool TryBefore(wxEvent& event) override;
};

// The keyed-message deck (25808); the clock deck derives from it.
class CNotikDlg : public CBaseForm {
public:
    explicit CNotikDlg(wxWindow* parent);
    ~CNotikDlg() override;

    bool OnInitDialog() override;

    virtual void Toggle();
    virtual void Clear();
    virtual wxString GetText() const;
    virtual void UpdateKeyButton();
    virtual void UpdateDisplayButtons();
    virtual int GetKeyIndex() const { return NotikKeyIndex(false); }
    virtual void ShowKey();
    virtual void HideKey();
    // The display choices to the key item; the keyed text follows. (The clock deck's own
    // RefreshFromSettings is its reset.)
    void RefreshFromSettings();
    // The key item's display choices to the two buttons.
    void DataToControls();
    // 0x43C to the main window: its key item takes the deck's text and opens for editing.
    void ShowProperties();

    bool IsKeyed() const;
    CNotikMessageList& Messages() { return m_messages; }
    wxComboBox* GetMessageCombo() const { return m_combo; }
    CIconButton* GetKeyButton() const { return m_key; }
    CIconButton* GetMainButton() const { return m_main; }
    CIconButton* GetStageButton() const { return m_stage; }
    int GetKeyButtonImage() const { return m_keyImage; }
    // The list of the combo (the file is written when the deck goes).
    void SaveMessages() const;
    void ShowOptionsMenu();

protected:
    CNotikDlg(unsigned templateId, wxWindow* parent, bool clock);
    CKeyItem* KeyItem() const;
    uint32_t KeyState() const;
    void SetKeyState(uint32_t state);
    void ControlsToData();
    void FillCombo();
    void BuildKeyRow(class wxSizer* sizer);
    virtual void BuildOptionsMenu(wxMenu& menu) const;

    CXTButtonWithoutSpace* m_key = nullptr;
    CXTButtonWithoutSpace* m_main = nullptr;
    CXTButtonWithoutSpace* m_stage = nullptr;
    CIconButton* m_options = nullptr;
    wxComboBox* m_combo = nullptr;
    CNotikMessageList m_messages;
    int m_onMain = 1;
    int m_onStage = 1;
    int m_keyImage = 0;
    const bool m_clock;
};

// The clock deck (25809): a countdown keyed as "mm:ss".
class CNotikClockDlg : public CNotikDlg {
public:
    explicit CNotikClockDlg(wxWindow* parent);
    ~CNotikClockDlg() override;

    bool OnInitDialog() override;

    void Clear() override;
    wxString GetText() const override;
    int GetKeyIndex() const override { return NotikKeyIndex(true); }
    void ShowKey() override;
    // Reset: the time comes back from the key item.
    void RefreshFromSettings();

    int GetTime() const { return m_time; }
    void SetTime(int milliseconds);
    bool IsRunning() const { return m_running; }
    void PlayPause();
    // One tick of the countdown timer.
    void Tick();
    CTimeCtrl* GetTimeCtrl() const { return m_timeCtrl; }

private:
    void BuildOptionsMenu(wxMenu& menu) const override;
    void TimeChanged();
    void ShowPlayImage();

    CTimeCtrl* m_timeCtrl = nullptr;
    CIconButton* m_reset = nullptr;
    CIconButton* m_play = nullptr;
    wxTimer m_timer;
    bool m_running = false;
    int m_time = 0;
};

// The pane window of 5020 (template 106).
class CQuiverPane : public CBaseForm {
public:
    CQuiverPane(wxWindow* parent, int paneId);
    ~CQuiverPane() override;

    bool OnInitDialog() override;

    // 2: the clock's text, 3: the message's; other indexes nothing.
    wxString GetDeckText(int index) const;
    void ShowPanicMenu(const wxPoint& screenPoint);
    // After start-up and after the settings applied.
    void RefreshFromSettings();
    // The key buttons show the keyed state again.
    void UpdateKeyButtons();

    CNotikDlg* GetMessageDeck() const { return m_message; }
    CNotikClockDlg* GetClockDeck() const { return m_clockDeck; }
    wxWindow* GetPanicPane() const { return m_panic; }
    CIconButton* GetClockToggle() const { return m_clockToggle; }
    CIconButton* GetKeyToggle() const { return m_keyToggle; }
    void ToggleClockDeck();
    void ToggleMessageDeck();

private:
    void ToggleDeck(wxWindow* deck, const char* entry);

    CNotikDlg* m_message = nullptr;
    CNotikClockDlg* m_clockDeck = nullptr;
    wxWindow* m_panic = nullptr;
    CIconButton* m_clockToggle = nullptr;
    CIconButton* m_keyToggle = nullptr;
    bool m_initialised = false;
};
