// Window helpers every subsystem calls: the Spanish forms of the standard dialogs,
// folder browsing, dialog-item helpers, menus shown at a point, picture loading and
// window capture. The window-free helpers are in app/GlobalHelpers.h.
#pragma once

#include "base/GlobalHelpers.h"
#include "controls/gui/PropertySheet.h"
#include "platform/gui/DialogOwner.h"

#include <wx/bitmap.h>
#include <wx/colordlg.h>
#include <wx/dialog.h>
#include <wx/fontdlg.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/printdlg.h>
#include <wx/propdlg.h>

#include <functional>
#include <memory>

class wxBitmapButton;
class wxImageList;
class wxListBox;
class wxMenu;

// ---------------------------------------------------------------- translated dialogs

// RelabelStandardButtons and CSPPropertySheet: controls/gui/PropertySheet.h.

// The font, print and colour dialogs are the toolkit's own, which already follow the
// language the program runs in; there are no alternative dialog templates to load.
class CSPFontDialog : public wxFontDialog {
public:
    CSPFontDialog(wxWindow* parent, const wxFontData& data) : wxFontDialog(parent, data) {}
};

// The print dialog, or the page setup dialog when setupOnly; the chosen settings go back
// into the print data on OK.
class CSPPrintDialog {
public:
    CSPPrintDialog(bool setupOnly, wxPrintData& data, wxWindow* parent);
    // IDOK or IDCANCEL.
    int DoModal();

private:
    bool m_setupOnly;
    wxPrintData& m_data;
    wxWindow* m_parent;
};

class CSPColorDialog : public wxColourDialog {
public:
    CSPColorDialog(wxWindow* parent, wxColourData* data = nullptr) : wxColourDialog(parent, data) {}
};

// Folder browsing through the program's own folder dialog.
class CFolderBrowser {
public:
    explicit CFolderBrowser(wxWindow* owner) : m_owner(owner) {}
    // 1 with the chosen folder in m_strPath, 0 when cancelled or when the choice is no
    // existing folder.
    int Browse();

    wxString m_strPath;
    wxString m_strStartFolder;
    wxString m_strTitle;
    wxWindow* m_owner;
};

class wxGenericDirCtrl;

// The folder dialog: the prompt, the folder tree (folders only, names editable), and the
// buttons "Make New Folder", OK and Cancel. The toolkit's own chooser cannot have its
// buttons renamed, which the Spanish interface needs.
class CFolderBrowserDialog : public COwnerPlaced<wxDialog> {
public:
    CFolderBrowserDialog(wxWindow* parent, const wxString& prompt, const wxString& startFolder);

    wxString GetPath() const;
    void SetPath(const wxString& path);
    // Makes a folder "New Folder" (or "New Folder (2)" ...) in the selected folder,
    // selects it and starts editing its name; false when it cannot be made.
    bool MakeNewFolder();
    wxGenericDirCtrl* GetDirCtrl() const { return m_tree; }

private:
    void OnSelectionChanged();

    wxGenericDirCtrl* m_tree = nullptr;
};

// The label of the dialog's make-new-folder button.
extern const char* const kMakeNewFolderLabel;

// Language 10 only (the translation flag is not asked): the title becomes string 60103,
// OK and Cancel 42764 and 42765, and the "&Make New Folder" button "Nueva carpeta".
void TranslateFolderBrowserDialog(wxDialog* dialog);

// ---------------------------------------------------------------- dialog items

// For every existing control of the list: show/hide it (show) or enable/disable it.
void ShowOrEnableDlgItems(wxWindow* dialog, const int* ids, int count, bool on, bool show);
// Changes the window style of every existing control of the list.
void ModifyDlgItemsStyle(wxWindow* dialog, const int* ids, int count, long remove, long add);
// The control's rectangle in the dialog's client coordinates.
wxRect GetDlgItemClientRect(wxRect& rect, int id, wxWindow* dialog);
// The same, but an empty rectangle when the parent or the control is missing.
wxRect GetDlgItemRect(wxRect& rect, int id, wxWindow* parent);
// Places the window over the target's rectangle.
void MoveWindowOverWindow(wxWindow* window, wxWindow* target);
// True for a plain combo box (not an owner-drawn or bitmap one).
bool IsComboBoxWindow(wxWindow* window);
void ClearListBoxSelection(wxListBox* listBox);
// Reads an edited number, clamps it into [minimum, maximum] and writes it back; an empty
// text gives 2147483647 when allowed. Acts only on a modified text control.
void ClampDlgItemInt(wxWindow* dialog, int id, int& value, int minimum, int maximum, bool allowEmpty);
// Average character width and line height of a font (the dialog font without a face).
void GetFontAverageCharSize(const wxString& face, int points, wxSize& size, int& height);
// Width of the text in the window's font; 9 pixels a character without a window.
int GetTextWidthInWindow(wxWindow* window, const wxString& text);
// SkipDialogTemplateStrings has no counterpart: dialogs here are built in code, not read
// from binary dialog templates.

// Completes the text of a combo box from a completion found by the caller; the added
// part is selected. Returns false when nothing was completed.
bool ApplyComboAutoCompletion(wxWindow* combo, const wxString& completion);

// ---------------------------------------------------------------- menus

// A menu resource: a builder of the popup its callers show (the first submenu of the
// menu). Subsystems register their menus at start-up.
using MenuResourceBuilder = std::function<std::unique_ptr<wxMenu>()>;
void RegisterMenuResource(unsigned menuId, MenuResourceBuilder builder);
// The popup of the menu; null when no such menu is registered.
std::unique_ptr<wxMenu> LoadMenuResource(unsigned menuId);

enum : unsigned { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2 };
enum : int { ID_DROP_COPY_HERE = 33198, ID_DROP_MOVE_HERE = 33199, ID_DROP_CANCEL = 33200 };
// Menu 371 for a drop with the allowed effects. The toolkit takes menu item ids only
// below 0x7fff, so its items carry DropMenuItemId of the command ids; TrackDropMenu
// answers with the command ids themselves.
std::unique_ptr<wxMenu> BuildDropMenu(unsigned proposedEffect, unsigned allowedEffects);
int DropMenuItemId(int commandId);

// The menu's popup at (x, y) of the window (-1, -1: 5 pixels into its client area);
// commands go to the window.
void ShowResourceContextMenu(wxWindow* window, unsigned menuId, int x, int y);
// The drop menu at a client point: 33198 or 33199, or 0 for Cancel and no choice.
int TrackDropMenu(wxWindow* window, unsigned proposedEffect, unsigned allowedEffects, int x, int y);
// The menu's popup at a client point; the chosen command, or 0 (Cancel, none, no menu).
int TrackPopupMenuCommand(wxWindow* window, int x, int y, unsigned menuId);
// The popup below a window (left edge, one pixel below), or at the cursor without one;
// commands go to the owner.
void TrackMenuBelowWindow(wxWindow* owner, unsigned menuId, wxWindow* window);
// The same below a tool-bar control given by its screen rectangle, or at the cursor.
void TrackMenuAtControl(wxWindow* owner, unsigned menuId, const wxRect* controlScreenRect);
void ShowMenuBelowDlgItem(wxWindow* dialog, unsigned menuId, int controlId);

// The context menu of a list, list box or tree control: the popup of the first menu id
// when useFirst, else of the second, at a screen point, with the control's parent as
// owner so that commands go to it. A first id of -1 means the control has no menu.
void ShowControlContextMenu(wxWindow* control, int firstMenuId, int secondMenuId, bool useFirst,
                            const wxPoint& screenPoint);

// ---------------------------------------------------------------- pictures

// Loads a picture; false with the picture error code (IMAGE_ERROR_...) on failure.
bool LoadPictureFile(const wxString& path, wxImage& image, int* errorCode = nullptr);
// Fills an image list from a strip of images of the given size (the whole bitmap as one
// image when width < 1); true when the images were added.
bool LoadImageListBitmap(wxImageList& list, const wxBitmap& bitmap, const wxColour& mask, int width, int height);
void LoadBitmapButton(wxBitmapButton* button, const wxBitmap& normal, const wxBitmap& selected,
                      const wxBitmap& focused, const wxBitmap& disabled);
// A copy of the window's rectangle (the client area when empty); invalid on failure.
wxBitmap CaptureWindowBitmap(wxWindow* window, const wxRect& rect = wxRect());
// The same as a 24-bit RGB image; false on failure.
bool CaptureWindowToBitmap(wxWindow* window, wxImage& image, const wxRect& rect = wxRect());
// Converts a picture into an image of the size the target already has.
void LoadBitmapResource(const wxImage& resource, wxImage& target);
