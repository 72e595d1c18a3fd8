/*
 * Gathers window helpers for the rest of the program: print and folder choosers, work on dialog
 * controls found by id, popup menus, and the loading and capture of pictures. The helpers are
 * mostly independent of each other, but the menu functions share a registry that maps a menu id to
 * a builder. LoadMenuResource makes a fresh menu from it for each popup, and the caller's
 * unique_ptr destroys that menu afterwards. Screen and client coordinates are both in use, so
 * check which one a function expects.
 */
#include "app/gui/GlobalHelpersGui.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/button.h>
#include <wx/dirctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>

// ---------------------------------------------------------------- translated dialogs

CSPPrintDialog::CSPPrintDialog(bool setupOnly, wxPrintData& data, wxWindow* parent)
    : m_setupOnly(setupOnly), m_data(data), m_parent(parent)
{
}

// Either dialog works on its own copy of the print data, and m_data is replaced only after OK, so
// a cancel leaves the settings alone.
int CSPPrintDialog::DoModal()
{
    int result;
    if (m_setupOnly) {
        wxPageSetupDialogData setup(m_data);
        wxPageSetupDialog dialog(m_parent, &setup);
        result = dialog.ShowModal();
        if (result == wxID_OK)
            m_data = dialog.GetPageSetupDialogData().GetPrintData();
    } else {
        wxPrintDialogData print(m_data);
        wxPrintDialog dialog(m_parent, &print);
        result = dialog.ShowModal();
        if (result == wxID_OK)
            m_data = dialog.GetPrintDialogData().GetPrintData();
    }
    // Any result other than wxID_OK counts as a cancel.
    return result == wxID_OK ? IDOK : IDCANCEL;
}

// Returns 1 with the folder in m_strPath, or 0 with m_strPath left as it was.
int CFolderBrowser::Browse()
{
    CFolderBrowserDialog dialog(m_owner, m_strTitle, m_strStartFolder);
    if (!m_strStartFolder.empty())
        TranslateFolderBrowserDialog(&dialog);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    const wxString path = dialog.GetPath();
    if (path.empty() || !FolderExists(path))
        return 0; // no file-system folder
    m_strPath = path;
    return 1;
}

// Also the key by which TranslateFolderBrowserDialog finds the button, which has no fixed id; a
// different text on the button would leave it untranslated.
const char* const kMakeNewFolderLabel = "&Make New Folder";

CFolderBrowserDialog::CFolderBrowserDialog(wxWindow* parent, const wxString& prompt, const wxString& startFolder)
    : COwnerPlaced(parent, wxID_ANY, "Browse For Folder", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    if (!prompt.empty())
        top->Add(new wxStaticText(this, wxID_ANY, prompt), wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    // Without a start folder the tree opens at the root of the file system.
    m_tree = new wxGenericDirCtrl(this, wxID_ANY, startFolder.empty() ? wxString("/") : startFolder,
                                  wxDefaultPosition, FromDIP(wxSize(320, 360)),
                                  wxDIRCTRL_DIR_ONLY | wxDIRCTRL_EDIT_LABELS);
    top->Add(m_tree, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, FromDIP(8)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* makeFolder = new wxButton(this, wxID_ANY, kMakeNewFolderLabel);
    buttons->Add(makeFolder, wxSizerFlags().Border(wxRIGHT, FromDIP(16)));
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), wxSizerFlags().Border(wxRIGHT, FromDIP(4)));
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    SetSizerAndFit(top);

    makeFolder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MakeNewFolder(); });
    m_tree->Bind(wxEVT_DIRCTRL_SELECTIONCHANGED, [this](wxTreeEvent& event) {
        OnSelectionChanged();
        event.Skip();
    });
    if (!startFolder.empty())
        SetPath(startFolder);
    // Needed when there is no start folder, since SetPath is not called then and OK would keep its
    // initial state.
    OnSelectionChanged();
}

wxString CFolderBrowserDialog::GetPath() const
{
    return m_tree->GetPath();
}

void CFolderBrowserDialog::SetPath(const wxString& path)
{
    m_tree->SetPath(path);
    // Updates the OK button directly, without relying on the tree to report a selection set from
    // code.
    OnSelectionChanged();
}

void CFolderBrowserDialog::OnSelectionChanged()
{
    // Only a folder of the file system can be chosen.
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->Enable(FolderExists(GetPath()));
}

bool CFolderBrowserDialog::MakeNewFolder()
{
    const wxString parent = GetPath();
    if (!FolderExists(parent))
        return false;
    const wxString base = GetProgramLanguage() == LANGUAGE_SPANISH ? wxString("Nueva carpeta") : wxString("New Folder");
    wxString name = base;
    // Tries the plain name, then numbers from 2: if "New Folder" and "New Folder (2)" exist, the
    // result is "New Folder (3)". When "(999)" is taken as well, the search gives up and no folder
    // is made.
    for (int n = 2; wxFileName::DirExists(wxFileName(parent, "").GetPathWithSep() + name); ++n) {
        if (n > 999)
            return false;
        name = wxString::Format("%s (%d)", base, n);
    }
    const wxString path = wxFileName(parent, "").GetPathWithSep() + name;
    if (!wxFileName::Mkdir(path))
        return false;
    // The tree has already read the parent folder, so it is built again to show the new one before
    // that is selected.
    m_tree->ReCreateTree();
    m_tree->SetPath(path);
    OnSelectionChanged();
    const wxTreeItemId item = m_tree->GetTreeCtrl()->GetSelection();
    // Renaming in place needs a visible tree; for a dialog that is not on screen the folder just
    // keeps its generated name.
    if (item.IsOk() && IsShownOnScreen())
        m_tree->GetTreeCtrl()->EditLabel(item);
    return true;
}

namespace {

// Searches depth first and compares the whole label, including the & of the shortcut key. Returns
// null when no descendant matches.
wxWindow* FindChildByLabel(wxWindow* window, const wxString& label)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->GetLabel() == label)
            return child;
        if (wxWindow* found = FindChildByLabel(child, label))
            return found;
    }
    return nullptr;
}

} // namespace

void TranslateFolderBrowserDialog(wxDialog* dialog)
{
    // The dialog is created with English texts, so only Spanish needs any work.
    if (!dialog || GetProgramLanguage() != LANGUAGE_SPANISH)
        return;
    dialog->SetTitle(LoadResString(60103));
    if (wxWindow* ok = dialog->FindWindow(wxID_OK))
        ok->SetLabel(LoadResString(42764));
    if (wxWindow* cancel = dialog->FindWindow(wxID_CANCEL))
        cancel->SetLabel(LoadResString(42765));
    if (wxWindow* makeFolder = FindChildByLabel(dialog, kMakeNewFolderLabel))
        makeFolder->SetLabel("Nueva carpeta");
    // The new labels can need other widths than the English ones, so the sizers run again.
    dialog->Layout();
}

// ---------------------------------------------------------------- dialog items

void ShowOrEnableDlgItems(wxWindow* dialog, const int* ids, int count, bool on, bool show)
{
    if (!dialog || !ids)
        return;
    // Ids without a control are skipped, so one list can serve dialogs that lack some of the
    // items.
    for (int i = 0; i < count; ++i)
        if (wxWindow* item = dialog->FindWindow(ids[i])) {
            if (show)
                item->Show(on);
            else
                item->Enable(on);
        }
}

void ModifyDlgItemsStyle(wxWindow* dialog, const int* ids, int count, long remove, long add)
{
    if (!dialog || !ids)
        return;
    for (int i = 0; i < count; ++i)
        if (wxWindow* item = dialog->FindWindow(ids[i])) {
            // Bits are removed before others are added, so a bit in both masks ends up set: style
            // 5 with remove 4 and add 6 gives 7.
            item->SetWindowStyleFlag((item->GetWindowStyleFlag() & ~remove) | add);
            item->Refresh();
        }
}

namespace {
// Goes through screen coordinates because the item may sit in a nested panel, where its own
// position is relative to that panel. With the parent's client area at (100, 200) on screen, an
// item at (110, 220) gives (10, 20).
wxRect RectInParentClient(wxWindow* item, wxWindow* parent)
{
    const wxRect screen = item->GetScreenRect();
    return wxRect(parent->ScreenToClient(screen.GetTopLeft()), screen.GetSize());
}
} // namespace

wxRect GetDlgItemClientRect(wxRect& rect, int id, wxWindow* dialog)
{
    wxWindow* item = dialog ? dialog->FindWindow(id) : nullptr;
    // A missing control raises an assertion where these are enabled and gives an empty rectangle;
    // GetDlgItemRect gives the same result without the assertion.
    wxCHECK_MSG(item, rect = wxRect(), "GetDlgItemClientRect: no such control");
    rect = RectInParentClient(item, dialog);
    return rect;
}

wxRect GetDlgItemRect(wxRect& rect, int id, wxWindow* parent)
{
    wxWindow* item = parent ? parent->FindWindow(id) : nullptr;
    rect = item ? RectInParentClient(item, parent) : wxRect();
    return rect;
}

void MoveWindowOverWindow(wxWindow* window, wxWindow* target)
{
    if (!window || !target)
        return;
    const wxRect screen = target->GetScreenRect();
    wxWindow* parent = window->GetParent();
    // Child windows are placed in their parent's client coordinates, top-level windows in screen
    // coordinates even when they have a parent.
    const bool child = parent && !window->IsTopLevel();
    const wxPoint origin = child ? parent->ScreenToClient(screen.GetTopLeft()) : screen.GetTopLeft();
    window->SetSize(wxRect(origin, screen.GetSize()));
    window->Refresh();
}

bool IsComboBoxWindow(wxWindow* window)
{
    // Compares the exact class name, so a derived class with class information of its own does not
    // count.
    return window && window->GetClassInfo() && wxString(window->GetClassInfo()->GetClassName()) == "wxComboBox";
}

void ClearListBoxSelection(wxListBox* listBox)
{
    if (!listBox)
        return;
    // The indexes are copied out first, so deselecting does not disturb the list being walked.
    wxArrayInt selections;
    listBox->GetSelections(selections);
    for (int index : selections)
        listBox->Deselect(index);
}

// Reads a number the user typed, limits it and writes the result back into the field. With limits
// 1 and 100, "250" gives 100 and the field shows 100, while "abc" changes neither value nor text.
// With allowEmpty, an empty field is reported as INT_MAX.
void ClampDlgItemInt(wxWindow* dialog, int id, int& value, int minimum, int maximum, bool allowEmpty)
{
    auto* edit = dialog ? dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id)) : nullptr;
    // A field the user has not edited leaves the caller's value alone.
    if (!edit || !edit->IsModified())
        return;
    const wxString text = edit->GetValue().Strip(wxString::both);
    if (text.empty() && allowEmpty) {
        value = INT_MAX;
        return;
    }
    long long number = 0;
    bool read = false;
    if (minimum < 0) {
        read = text.ToLongLong(&number);
    } else {
        unsigned long long unsignedNumber = 0;
        // The minus sign is refused by hand, because the unsigned conversion would accept "-5" and
        // wrap it to a huge number.
        read = !text.StartsWith("-") && text.ToULongLong(&unsignedNumber);
        // Capped at LLONG_MAX so that the cast cannot turn a very large number negative, which
        // would then be clamped to the minimum instead of the maximum.
        number = read ? static_cast<long long>(std::min<unsigned long long>(unsignedNumber, LLONG_MAX)) : 0;
    }
    if (!read)
        return;
    value = static_cast<int>(std::clamp<long long>(number, minimum, maximum));
    // INT_MAX already stands for an empty field, so a typed number that ends up at this value is
    // shown as empty too.
    if (value == INT_MAX && allowEmpty) {
        edit->ChangeValue(wxString());
    } else {
        edit->ChangeValue(wxString::Format("%d", value));
        edit->DiscardEdits();
        edit->SetInsertionPointEnd();
    }
}

void GetFontAverageCharSize(const wxString& face, int points, wxSize& size, int& height)
{
    wxScreenDC dc;
    wxFont font;
    if (!face.empty())
        font = wxFont(wxFontInfo(points).FaceName(face));
    // Reached without a face name or when the named font could not be made.
    if (!font.IsOk())
        font = wxNORMAL_FONT ? *wxNORMAL_FONT : wxFont(wxFontInfo(9));
    dc.SetFont(font);
    const wxString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    wxCoord width = 0, textHeight = 0, descent = 0, leading = 0;
    dc.GetTextExtent(letters, &width, &textHeight, &descent, &leading);
    // The average over the 52 letters is rounded to the nearest pixel: a width of 390 gives 416 /
    // 52 = 8, where plain division would give 7.
    size = wxSize((width + 26) / 52, textHeight + leading);
    height = textHeight;
}

int GetTextWidthInWindow(wxWindow* window, const wxString& text)
{
    // Without a window to measure in, each character counts as 9 pixels, so 10 characters give 90.
    if (!window)
        return static_cast<int>(text.length()) * 9;
    wxClientDC dc(window);
    if (!dc.IsOk())
        return static_cast<int>(text.length()) * 9;
    dc.SetFont(window->GetFont());
    return dc.GetTextExtent(text).GetWidth();
}

bool ApplyComboAutoCompletion(wxWindow* combo, const wxString& completion)
{
    // The cast accepts any control that is also a text entry, and a null pointer simply gives
    // null.
    auto* entry = dynamic_cast<wxTextEntry*>(combo);
    AutoCompletion result;
    if (!entry || !ComputeAutoCompletion(entry->GetValue(), completion, result))
        return false;
    // ChangeValue sends no text event, so a handler that completes while the user types is not
    // called again by its own change. The range selected next is replaced by the following key.
    entry->ChangeValue(result.text);
    entry->SetSelection(result.selectFrom, result.selectTo);
    return true;
}

// ---------------------------------------------------------------- menus

namespace {
// Guards the map returned by MenuResources, which does not lock by itself; hold this around each
// access.
std::mutex g_menuLock;

std::map<unsigned, MenuResourceBuilder>& MenuResources()
{
    // Menu 371 is there from the start; RegisterMenuResource adds others or replaces an entry with
    // the same id.
    static std::map<unsigned, MenuResourceBuilder> menus = {
        {371u, [] { return BuildDropMenu(DROPEFFECT_COPY, DROPEFFECT_COPY | DROPEFFECT_MOVE); }},
    };
    return menus;
}

int PopupForCommand(wxWindow* window, wxMenu& menu, const wxPoint& clientPoint)
{
    const int command = window->GetPopupMenuSelectionFromUser(menu, clientPoint);
    // A menu closed without a choice reports wxID_NONE, which callers get as 0.
    return command == wxID_NONE || command == ID_DROP_CANCEL ? 0 : command;
}
} // namespace

void RegisterMenuResource(unsigned menuId, MenuResourceBuilder builder)
{
    std::lock_guard lock(g_menuLock);
    MenuResources()[menuId] = std::move(builder);
}

std::unique_ptr<wxMenu> LoadMenuResource(unsigned menuId)
{
    MenuResourceBuilder builder;
    {
        std::lock_guard lock(g_menuLock);
        auto it = MenuResources().find(menuId);
        if (it == MenuResources().end())
            return nullptr;
        // The builder is copied and run after the lock is released. The mutex is not recursive, so
        // a builder that registers or loads another menu would otherwise lock up.
        builder = it->second;
    }
    return builder ? builder() : nullptr;
}

int DropMenuItemId(int commandId)
{
    // Moves the drop commands above the ids wxWidgets reserves: ID_DROP_COPY_HERE becomes
    // wxID_HIGHEST + 1. TrackDropMenu compares with the same mapping to get the command back.
    return wxID_HIGHEST + 1 + (commandId - ID_DROP_COPY_HERE);
}

std::unique_ptr<wxMenu> BuildDropMenu(unsigned proposedEffect, unsigned allowedEffects)
{
    auto menu = std::make_unique<wxMenu>();
    // Menus here have no bold default item: the proposed action comes first instead.
    const bool copyFirst = proposedEffect == DROPEFFECT_COPY;
    const int first = copyFirst ? ID_DROP_COPY_HERE : ID_DROP_MOVE_HERE;
    const int second = copyFirst ? ID_DROP_MOVE_HERE : ID_DROP_COPY_HERE;
    menu->Append(DropMenuItemId(first), LoadResString(first));
    menu->Append(DropMenuItemId(second), LoadResString(second));
    menu->AppendSeparator();
    menu->Append(DropMenuItemId(ID_DROP_CANCEL), LoadResString(ID_DROP_CANCEL));
    // Both actions stay in the menu and the ones not allowed are greyed: with only DROPEFFECT_COPY
    // allowed, the move item is disabled.
    menu->Enable(DropMenuItemId(ID_DROP_COPY_HERE), (allowedEffects & DROPEFFECT_COPY) != 0);
    menu->Enable(DropMenuItemId(ID_DROP_MOVE_HERE), (allowedEffects & DROPEFFECT_MOVE) != 0);
    return menu;
}

void ShowResourceContextMenu(wxWindow* window, unsigned menuId, int x, int y)
{
    std::unique_ptr<wxMenu> menu = LoadMenuResource(menuId);
    if (!window || !menu)
        return;
    // The pair (-1, -1) means that there is no mouse position, as for a menu opened from the
    // keyboard, so the menu appears near the window's top left corner. Other values are screen
    // coordinates.
    const wxPoint point = (x == -1 && y == -1) ? wxPoint(5, 5) : window->ScreenToClient(wxPoint(x, y));
    window->PopupMenu(menu.get(), point);
}

int TrackDropMenu(wxWindow* window, unsigned proposedEffect, unsigned allowedEffects, int x, int y)
{
    if (!window)
        return 0;
    std::unique_ptr<wxMenu> menu = BuildDropMenu(proposedEffect, allowedEffects);
    // Here x and y are already client coordinates of the window, unlike in
    // ShowResourceContextMenu.
    const int item = window->GetPopupMenuSelectionFromUser(*menu, wxPoint(x, y));
    // Only copy and move are reported; the cancel item and a dismissed menu both give 0.
    for (int command : {ID_DROP_COPY_HERE, ID_DROP_MOVE_HERE})
        if (item == DropMenuItemId(command))
            return command;
    return 0;
}

int TrackPopupMenuCommand(wxWindow* window, int x, int y, unsigned menuId)
{
    std::unique_ptr<wxMenu> menu = LoadMenuResource(menuId);
    if (!window || !menu)
        return 0;
    return PopupForCommand(window, *menu, wxPoint(x, y));
}

namespace {
void PopupBelow(wxWindow* owner, unsigned menuId, const wxRect* screenRect)
{
    std::unique_ptr<wxMenu> menu = LoadMenuResource(menuId);
    if (!owner || !menu)
        return;
    // GetBottom is the last row inside the rectangle, so one free row remains: a control at top
    // 100 with height 24 ends at row 123 and the menu starts at 125.
    const wxPoint point = screenRect ? owner->ScreenToClient(wxPoint(screenRect->GetLeft(), screenRect->GetBottom() + 2))
                                     : wxDefaultPosition; // at the cursor
    owner->PopupMenu(menu.get(), point);
}
} // namespace

void TrackMenuBelowWindow(wxWindow* owner, unsigned menuId, wxWindow* window)
{
    const wxRect rect = window ? window->GetScreenRect() : wxRect();
    // Without a window the menu opens at the cursor, which is also what ShowMenuBelowDlgItem does
    // for an id it cannot find.
    PopupBelow(owner, menuId, window ? &rect : nullptr);
}

void TrackMenuAtControl(wxWindow* owner, unsigned menuId, const wxRect* controlScreenRect)
{
    PopupBelow(owner, menuId, controlScreenRect);
}

void ShowMenuBelowDlgItem(wxWindow* dialog, unsigned menuId, int controlId)
{
    TrackMenuBelowWindow(dialog, menuId, dialog ? dialog->FindWindow(controlId) : nullptr);
}

void ShowControlContextMenu(wxWindow* control, int firstMenuId, int secondMenuId, bool useFirst,
                            const wxPoint& screenPoint)
{
    // A first id of -1 turns the menu off altogether, even when the second one would be used.
    if (!control || firstMenuId == -1)
        return;
    // The menu belongs to the parent, so its commands go to the parent's handlers and not to the
    // control's.
    wxWindow* owner = control->GetParent() ? control->GetParent() : control;
    std::unique_ptr<wxMenu> menu = LoadMenuResource(static_cast<unsigned>(useFirst ? firstMenuId : secondMenuId));
    if (menu)
        owner->PopupMenu(menu.get(), owner->ScreenToClient(screenPoint));
}

// ---------------------------------------------------------------- pictures

bool LoadPictureFile(const wxString& path, wxImage& image, int* errorCode)
{
    // Stores the reason if the caller asked for one and returns false, so each check below can
    // leave in a single step.
    auto fail = [errorCode](int code) {
        if (errorCode)
            *errorCode = code;
        return false;
    };
    if (path.empty())
        return fail(IMAGE_ERROR_FILENAME);
    if (!FileExists(path))
        return fail(IMAGE_ERROR_NOT_FOUND);
    if (!wxFileName::IsFileReadable(path))
        return fail(IMAGE_ERROR_OPEN);
    static std::once_flag handlers;
    // The format handlers are registered once per run, before the first file is examined, because
    // CanRead knows only registered formats.
    std::call_once(handlers, [] { wxInitAllImageHandlers(); });
    wxLogNull quiet; // failures are reported by the caller, through ShowImageLoadError
    if (!wxImage::CanRead(path))
        return fail(IMAGE_ERROR_FORMAT);
    if (!image.LoadFile(path))
        return fail(IMAGE_ERROR_READ);
    if (errorCode)
        *errorCode = 0;
    return true;
}

bool LoadImageListBitmap(wxImageList& list, const wxBitmap& bitmap, const wxColour& mask, int width, int height)
{
    // Emptied before the bitmap is checked, so an invalid one leaves an empty list and not the old
    // pictures.
    list.RemoveAll();
    if (!bitmap.IsOk())
        return false;
    // A width below 1 makes the whole bitmap one picture, and the given height is then ignored
    // too.
    if (width < 1) {
        width = bitmap.GetWidth();
        height = bitmap.GetHeight();
    }
    list.Create(width, height, true, 1);
    return list.Add(bitmap, mask) != -1;
}

void LoadBitmapButton(wxBitmapButton* button, const wxBitmap& normal, const wxBitmap& selected,
                      const wxBitmap& focused, const wxBitmap& disabled)
{
    if (!button)
        return;
    button->SetBitmapLabel(normal);
    // Pictures that are not valid are not set, so the button keeps what it has for those states.
    if (selected.IsOk())
        button->SetBitmapPressed(selected);
    if (focused.IsOk())
        button->SetBitmapFocus(focused);
    if (disabled.IsOk())
        button->SetBitmapDisabled(disabled);
}

wxBitmap CaptureWindowBitmap(wxWindow* window, const wxRect& rect)
{
    if (!window)
        return wxBitmap();
    wxClientDC source(window);
    if (!source.IsOk())
        return wxBitmap();
    // An empty rectangle asks for the whole client area; if that is empty too, the result is an
    // invalid bitmap.
    const wxRect area = rect.IsEmpty() ? wxRect(window->GetClientSize()) : rect;
    if (area.IsEmpty())
        return wxBitmap();
    wxBitmap bitmap(area.GetSize(), 24);
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, area.width, area.height, &source, area.x, area.y);
    // The bitmap is released from the drawing context before it is handed out, since it should not
    // be used elsewhere while selected there.
    target.SelectObject(wxNullBitmap);
    return bitmap;
}

bool CaptureWindowToBitmap(wxWindow* window, wxImage& image, const wxRect& rect)
{
    const wxBitmap bitmap = CaptureWindowBitmap(window, rect);
    // On failure the caller's image keeps its old content.
    if (!bitmap.IsOk())
        return false;
    image = bitmap.ConvertToImage();
    if (image.HasAlpha())
        image.ClearAlpha();
    return image.IsOk();
}

void LoadBitmapResource(const wxImage& resource, wxImage& target)
{
    if (!resource.IsOk() || !target.IsOk())
        return;
    // The target's present size decides the result, so it must be a valid image beforehand.
    // Proportions are not kept: a 64 x 64 picture for a 32 x 16 target is squeezed to 32 x 16.
    const wxSize size = target.GetSize();
    target = resource.Scale(size.GetWidth(), size.GetHeight(), wxIMAGE_QUALITY_HIGH);
    if (target.HasAlpha())
        target.ClearAlpha();
}
