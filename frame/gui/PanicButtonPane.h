// The panic button pane: the four emergency output commands under large picture
// buttons (Logo, Black, Bars, Stop All), which do what F5 to F8 do. A media cue dropped
// on Logo, Black or Bars becomes the cue that button fires from then on; the small
// options button opens the menu of the three built-in cues, the countdown clock and the
// keyed text. The button of the built-in cue on the output is lit.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <functional>
#include <memory>

class CIconButton;
class CMainItem;
class CMainItemArray;
class wxMenu;

// Control ids of the pane (dialog 103).
enum : int {
    IDC_PANIC_BLACK = 2152,
    IDC_PANIC_BARS = 2153,
    IDC_PANIC_STOP_ALL = 2154,
    IDC_PANIC_LOGO = 2155,
    IDC_PANIC_OPTIONS = 2156,
};
constexpr int kPanicOptionsMenu = 31838;

// Images of the button picture strip: 0 Logo, 1 Black, 2 Bars, 3 Stop All; the lit
// forms 4 Logo, 5 Black, 6 Bars.
constexpr int kPanicImageWidth = 43;
constexpr int kPanicImageHeight = 32;
constexpr int kPanicImageCount = 7;
wxBitmap DrawPanicButtonImage(int index);

// The slot a button fills (0 Logo, 1 Black, 2 Bars); -1 for other controls.
int PanicSlotOfButton(int controlId);
// The image each of the three buttons shows for the firing source of the output
// (2 Logo, 1 Black, 3 Bars; any other source none lit): Logo, Black, Bars in order.
struct PanicButtonImages {
    int logo, black, bars;
};
PanicButtonImages PanicImagesForState(int state);
// The command that makes a dropped cue's kind while an element of the Elements deck is
// dragged: 33357 "Video Feed" for a live capture video, 33358 "Video DVD" for a DVD
// video, else the cue type.
int ElementDropCommand(const CMainItem& cue);

// What the pane needs of the rest of the program; installed at start-up.
struct CPanicPaneHooks {
    // The main window: the target of the panic commands and of the options menu.
    std::function<wxWindow*()> commandTarget;
    // The slot's new cue: the main frame keeps it (the old one is deleted) and applies it.
    std::function<void(int slot, std::unique_ptr<CMainItem> cue)> replaceSlotCue;
    // While an element of the Elements deck is dragged: true.
    std::function<bool()> elementDragPending;
    // A new default cue for an insert command or a cue type; null when none is made.
    std::function<std::unique_ptr<CMainItem>(int command)> newCueForCommand;
};
CPanicPaneHooks& GetPanicPaneHooks();

class CPanikButtonPane : public CBaseForm {
public:
    enum { IDD = 103 };
    explicit CPanikButtonPane(wxWindow* parent);

    bool OnInitDialog() override;

    // The firing source of what the output shows: the matching button is lit.
    void ShowPanicState(int state);
    // The image a button shows now; -1 for other controls.
    int GetButtonImage(int controlId) const;

    // The options menu 31838 as built for the options button.
    static std::unique_ptr<wxMenu> BuildOptionsMenu();
    void ShowOptionsMenu();

    wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point) override;
    wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point) override;
    bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point) override;
    wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                          const wxPoint& point) override;

    // A drop of cues on the control under the point (pane coordinates); the list keeps
    // its cues. False when refused.
    bool DropCues(const wxPoint& point, const CMainItemArray& cues);
    // Whether cues or files may drop at the point.
    wxDragResult AcceptAt(const wxPoint& point, const CMainItemArray* cues, const std::vector<wxString>* files) const;

private:
    void BuildControls();
    void SetButtonImage(int controlId, int image);
    void SendCommand(int command);
    wxWindow* ControlAt(const wxPoint& point) const;

    CIconButton* m_buttons[4] = {};
    int m_images[4] = {0, 1, 2, 3};
    CIconButton* m_options = nullptr;
    int m_dropKeyState = 0;
};
