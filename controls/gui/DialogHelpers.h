// Small helpers shared by many dialogs: a spin button for decimal values, the data
// exchanges of decimal, optional-integer, time and file-time fields, a not-empty check,
// three-state check boxes, hiding a control out of the layout, and tool-bar buttons from
// a table. Numbers always use a decimal point; text that does not read leaves the bound
// value unchanged and fails the exchange.
#pragma once

#include <wx/spinbutt.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>

class wxAuiToolBar;
class wxBitmap;
class wxCheckBox;
class wxTextCtrl;
class wxWindow;

// A spin button that steps a decimal value shown in its buddy edit.
class CFloatSpinButtonCtrl : public wxSpinButton {
public:
    CFloatSpinButtonCtrl(wxWindow* parent, wxWindowID id, double decimalUnit, double step,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    void SetBuddy(wxTextCtrl* buddy) { m_buddy = buddy; }
    wxTextCtrl* GetBuddy() const { return m_buddy; }
    void SetPos(double value);
    // The buddy's text as a number (single precision); 0 without a buddy.
    double GetPos() const;
    double GetFloatValue() const { return m_dValue; }
    int GetDecimals() const { return m_decimals; }
    // One press of the arrows (delta steps), as the spin events do.
    void OnDeltaPos(int delta);

protected:
    // Never smaller than the desktop's own spin button: squeezed, it is drawn cut and
    // the toolkit complains at every layout.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    void OnSpin(wxSpinEvent& event);
    double m_dValue = 0;
    double m_dStep;
    int m_decimals;
    wxTextCtrl* m_buddy = nullptr;
};

// The direction of an exchange: into the window, or back into the value.
enum class Exchange { Load, Save };

// The edit of the id (a text control); false when missing.
bool DDX_FloatText(Exchange direction, wxWindow* dialog, int id, double& value, int decimals);
// Saving: an empty value shows the message and fails (the focus goes to the control).
bool DDV_NotEmpty(Exchange direction, wxWindow* dialog, int id, const wxString& value, unsigned messageId);
// With allowEmpty, blanks save as 0x7FFFFFFF and 0x7FFFFFFF loads as an empty edit. A
// text that is not a whole number shows the integer message and fails.
bool DDX_IntOrEmpty(Exchange direction, wxWindow* dialog, int id, int& value, bool allowEmpty);
// A time-entry control; with adjust and the counting style the control counts from 1
// while the value counts from 0.
bool DDX_TimeCtrlPos(Exchange direction, wxWindow* dialog, int id, int& value, bool adjust);
// Loading only: the date, then " %H:%M:%S", of a file time.
bool DDX_FileTimeText(Exchange direction, wxWindow* dialog, int id, uint64_t fileTime);

// Types text over the field's selection (at its caret when none) from a button: the
// field gets the focus first, and GTK selects an entry's whole text when it does.
void WriteAtFieldSelection(wxTextCtrl* field, const wxString& text);

// Each listed check box that exists becomes a three-state box (the toolkit fixes the
// kind at creation, so the box is made again in its place). Returns how many changed.
int SetTriStateCheckBoxes(wxWindow* dialog, const int* ids, int count);
// Takes the control out of sight and out of the layout; false when it does not exist.
bool CollapseDlgItem(wxWindow* dialog, int id);

// One row of a tool-bar button table; a command id of 0 ends the table.
struct CommandBarButtonEntry {
    unsigned commandId;
    unsigned iconId;
    unsigned tooltipId;   // 0: no tip
    bool beginGroup;
};
// The pictures of icon ids, installed by the application.
using CommandIconProvider = std::function<wxBitmap(unsigned iconId, int size)>;
void SetCommandIconProvider(CommandIconProvider provider);
const CommandIconProvider& GetCommandIconProviderForControls();
// Adds a button per row; hidden buttons are left off the bar (they exist for keys and
// command routing only, which the menus and accelerators carry). True when every row
// was handled.
bool AddCommandBarButtons(wxAuiToolBar* bar, const CommandBarButtonEntry* table, bool hidden);
