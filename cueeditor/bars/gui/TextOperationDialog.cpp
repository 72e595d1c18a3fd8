/*
 * Builds the drop-down menus of a text editor's operation bar and sends the chosen commands to the
 * window being edited. A press on a button picks a menu number from the button and the edit mode,
 * fills a fresh menu, asks the target which items are enabled and pops it up below the button.
 * Menu items carry toolkit ids, so command ids are mapped on the way into a menu and mapped back
 * before a command leaves for the target. Until SetTarget supplies a window the buttons stay
 * disabled, and idle events keep that state current.
 */
#include "cueeditor/bars/gui/TextOperationDialog.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "editor/TextControl.h"
#include "output/FontDialogData.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>

namespace {
constexpr unsigned kToolBarTitle = 60204;
constexpr unsigned kEditText = 64317, kInsertText = 64316, kFormatText = 215;
constexpr unsigned kPunctuationText = 65242, kSongDataText = 65243, kBibleDataText = 65244;
constexpr unsigned kInsertSubText = 63613, kDeleteSubText = 65245, kSelectSubText = 64380, kColumnsText = 65239;
constexpr int kSeparator = 0;

// The toolkit's id of a menu command. Font... (57696) has no place below the toolkit's
// limit and takes the toolkit's font command.
int MenuItemId(int command)
{
    // The menu handler in the constructor undoes both branches, so a new special case here needs
    // its counterpart there.
    return command == 57696 ? wxID_SELECT_FONT : MapCommandId(command);
}

// The label of a command: the key after the tab is written the way the toolkit reads keys
// ("Alt + -" as "Alt+-"), so it is shown and not reported as a key it cannot read.
wxString MenuLabel(int command)
{
    wxString label = LoadResString(unsigned(command));
    // A text without a tab comes back unchanged. With one, only the part after the tab is
    // rewritten, so a plus sign in the command's name is left alone.
    const int tab = label.Find('\t');
    if (tab != wxNOT_FOUND) {
        wxString key = label.Mid(size_t(tab) + 1);
        key.Replace(" + ", "+");
        label = label.Left(size_t(tab) + 1) + key;
    }
    return label;
}

void AppendItems(wxMenu& menu, std::initializer_list<int> commands)
{
    // The list gives the order on screen, and 0 stands for a dividing line, so 0 cannot serve as a
    // command.
    for (int id : commands) {
        if (id == kSeparator)
            menu.AppendSeparator();
        else
            menu.Append(MenuItemId(id), MenuLabel(id));
    }
}

wxMenu* Punctuation()
{
    // Handed over as a raw pointer: the menu it is appended to takes ownership, so each call has
    // to make a new one.
    auto* menu = new wxMenu;
    AppendItems(*menu, {32788, 32786, 32787, kSeparator, 33212, 33213, kSeparator, 33324, 33214, kSeparator, 33430});
    return menu;
}
} // namespace

// An id without a case yields an empty menu and not null, so the caller can use the result
// unchecked.
std::unique_ptr<wxMenu> BuildTextOperationMenu(int menuId)
{
    auto menu = std::make_unique<wxMenu>();
    switch (menuId) {
    case 391:
        AppendItems(*menu, {57635, 57634, 57637, kSeparator, 33208, 33209, 33326, kSeparator, 33210, kSeparator, 33341});
        break;
    case 31814:
        AppendItems(*menu, {57635, 57634, 57637, kSeparator, 33325, kSeparator, 33341});
        break;
    case 31815:
        menu->AppendSubMenu(Punctuation(), LoadResString(kPunctuationText));
        break;
    // The braces give the submenu pointer its own scope; without them the jump to a later case
    // would cross its initialisation and not compile.
    case 31816: {
        auto* song = new wxMenu;
        AppendItems(*song, {33215, 33221, 33222, 33223, 33224, 33225, 33226, 33227, 33228, kSeparator, 33229, 33230,
                            kSeparator, 33231});
        menu->AppendSubMenu(song, LoadResString(kSongDataText));
        menu->AppendSeparator();
        menu->AppendSubMenu(Punctuation(), LoadResString(kPunctuationText));
        break;
    }
    case 393: {
        auto* bible = new wxMenu;
        AppendItems(*bible, {33220, 33237, 33238, kSeparator, 33239, 33240, 33241, kSeparator, 33242, 33243, 33244,
                             kSeparator, 33245, 33246, 33247, kSeparator, 33248, 33249, 33250, kSeparator, 33251,
                             33252, kSeparator, 33253, kSeparator, 33377, 33378, 33379});
        menu->AppendSubMenu(bible, LoadResString(kBibleDataText));
        menu->AppendSeparator();
        menu->AppendSubMenu(Punctuation(), LoadResString(kPunctuationText));
        break;
    }
    case 392:
        AppendItems(*menu, {1414, kSeparator, 57696, 33211});
        break;
    case 396: {
        auto* insert = new wxMenu;
        AppendItems(*insert, {22791, kSeparator, 32987, 32988, kSeparator, 32995, 32996});
        auto* remove = new wxMenu;
        // The three submenus all show text 22791, but for the commands 22791, 32991 and 32992.
        // MenuLabel takes its text from the command itself, so here the label is loaded
        // separately.
        remove->Append(MenuItemId(32991), LoadResString(22791));
        // The command's own id holds another text; the label comes from the bar's own.
        remove->Append(MenuItemId(32997), LoadResString(kColumnsText));
        AppendItems(*remove, {32998});
        auto* select = new wxMenu;
        select->Append(MenuItemId(32992), LoadResString(22791));
        AppendItems(*select, {32999, 33000});
        menu->AppendSubMenu(insert, LoadResString(kInsertSubText));
        menu->AppendSubMenu(remove, LoadResString(kDeleteSubText));
        menu->AppendSubMenu(select, LoadResString(kSelectSubText));
        AppendItems(*menu, {22794, 22792});
        break;
    }
    default:
        break;
    }
    return menu;
}

// The result feeds BuildTextOperationMenu. Insert gives 31816 in mode 5, 393 in mode 1 and 31815
// otherwise; an unknown button gives 0, which builds an empty menu.
int TextOperationMenuFor(int button, int editMode)
{
    switch (button) {
    case kOperationEdit: return editMode == 5 ? 391 : 31814;
    case kOperationInsert: return editMode == 5 ? 31816 : editMode == 1 ? 393 : 31815;
    case kOperationFormat: return 392;
    case kOperationTable: return 396;
    default: return 0;
    }
}

CTextOperationDialog::CTextOperationDialog(wxWindow* parent) : CBaseBar(parent)
{
    const int icon = FromDIP(16);
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_HORIZONTAL | wxAUI_TB_TEXT | wxAUI_TB_HORZ_TEXT);
    m_toolBar->SetName(LoadResString(kToolBarTitle));
    m_toolBar->SetToolBitmapSize(wxSize(icon, icon));
    const std::pair<int, unsigned> buttons[] = {
        {kOperationEdit, kEditText}, {kOperationInsert, kInsertText}, {kOperationFormat, kFormatText}};
    // Paired with the buttons by position, so both arrays and the loop's count of 3 have to change
    // together.
    const wxArtID art[] = {wxART_CUT, wxART_PLUS, wxART_EDIT};
    for (size_t i = 0; i < 3; ++i) {
        m_toolBar->AddTool(buttons[i].first, LoadResString(buttons[i].second),
                           wxArtProvider::GetBitmapBundle(art[i], wxART_TOOLBAR, wxSize(icon, icon)),
                           LoadResString(buttons[i].second));
        m_toolBar->SetToolDropDown(buttons[i].first, true);
    }
    m_toolBar->Realize();
    AddRow(m_toolBar);
    SetSize(wxSize(m_toolBar->GetBestSize().x, 1));
    SetReady();
    // Taken last, so the minimum is the size the bar has after SetReady, not necessarily the
    // height of 1 set above.
    SetMinSize(GetSize());

    for (int id : {kOperationEdit, kOperationInsert, kOperationFormat}) {
        Bind(wxEVT_TOOL, [this, id](wxCommandEvent&) { ShowMenu(id); }, id);
        Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this, id](wxAuiToolBarEvent&) { ShowMenu(id); }, id);
    }
    // The commands of the menus travel on to the editing window with the program's own
    // command ids, as its accelerators give them.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        if (!m_target)
            return;
        // The id has to change, so a copy is sent: wxID_SELECT_FONT leaves as 57696, other ids go
        // through UnmapCommandId. The original is not skipped and travels no further up than this
        // bar.
        wxCommandEvent command(event);
        command.SetId(event.GetId() == wxID_SELECT_FONT ? 57696 : UnmapCommandId(event.GetId()));
        m_target->GetEventHandler()->ProcessEvent(command);
    });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        UpdateCommandStates();
        event.Skip();
    });
    UpdateCommandStates();
}

void CTextOperationDialog::SetTarget(wxWindow* target, IFontDialogData* text)
{
    // Both pointers are kept raw and used again on later idle events, so the caller has to replace
    // them, with null if need be, before either object goes away.
    m_target = target;
    m_text = text;
    UpdateCommandStates();
}

// Format needs just a target window; Edit and Insert also need a text control. The control is
// asked for on each call, so one that appears or disappears is noticed at the next idle event.
bool CTextOperationDialog::IsCommandEnabled(int command) const
{
    if (!m_target)
        return false;
    if (command == kOperationFormat)
        return true;
    return m_text && m_text->GetTextControl();
}

void CTextOperationDialog::UpdateCommandStates()
{
    bool changed = false;
    for (int id : {kOperationEdit, kOperationInsert, kOperationFormat}) {
        const bool on = IsCommandEnabled(id);
        // This runs on idle events, so a tool is touched and the bar repainted only when a state
        // really differs.
        if (m_toolBar->GetToolEnabled(id) != on) {
            m_toolBar->EnableTool(id, on);
            changed = true;
        }
    }
    if (changed)
        m_toolBar->Refresh(false);
}

// Goes down into submenus by calling itself. The target must not be null here; ShowMenu tests it
// before the call.
void CTextOperationDialog::UpdateMenuFromTarget(wxMenu& menu)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (wxMenu* sub = item->GetSubMenu()) {
            UpdateMenuFromTarget(*sub);
            continue;
        }
        wxUpdateUIEvent update(item->GetId());
        update.SetEventObject(m_target);
        // An item the target does not handle, or handles without calling Enable, keeps the enabled
        // state it was created with.
        if (m_target->GetEventHandler()->ProcessEvent(update) && update.GetSetEnabled())
            item->Enable(update.GetEnabled());
    }
}

void CTextOperationDialog::ShowMenu(int button)
{
    // Tested again at the press itself, because the last idle update may be out of date by then.
    if (!IsCommandEnabled(button))
        return;
    std::unique_ptr<wxMenu> menu = BuildTextOperationMenu(TextOperationMenuFor(button, m_editMode));
    // Commands the editing window does not enable stay disabled, in the submenus too
    // (song and Bible data, punctuation).
    if (m_target)
        UpdateMenuFromTarget(*menu);
    const wxRect rect = m_toolBar->GetToolRect(button);
    // The rectangle is in tool bar coordinates, so the tool bar has to be the window that pops up
    // the menu. The call returns once the menu has closed, and only then does the unique_ptr free
    // it.
    m_toolBar->PopupMenu(menu.get(), rect.GetBottomLeft());
}
