/*
 * Runs the wxWidgets dialog that rearranges toolbars, user menus, shortcut keys and tip options
 * while the bars stay live beside it. Edits go through ICustomizeBars, which CMainFrameBars
 * forwards to the main frame, and the lists are refilled from what it reports. A place is one
 * number: bars count from 1, a user menu uses its id, and 0 as a drag source means the command
 * list. Drags travel as text and end in DropCommand or RemoveEntry. Construction hooks the bars,
 * Run turns an event loop, and the destructor unhooks them.
 */
#include "app/gui/CustomizeSheet.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/DragDropControls.h"
#include "controls/gui/ModalQuestions.h"
#include "frame/gui/CueDropToolBar.h"
#include "frame/gui/MainMenu.h"

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/evtloop.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

constexpr const char* kCommandPrefix = "cantivo-command:";

// Walks the menu depth first and adds a command at its first appearance, so the vector keeps the
// menu's order without duplicates. The recursion shares one vector between a menu and its
// submenus.
void CollectCommands(const wxMenu& menu, std::vector<int>& commands)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (item->GetSubMenu()) {
            CollectCommands(*item->GetSubMenu(), commands);
            continue;
        }
        // The unmapped id is stored, because the bars and CommandLabel work with that number and
        // not with the id the menu item carries.
        const int command = UnmapCommandId(item->GetId());
        if (std::find(commands.begin(), commands.end(), command) == commands.end())
            commands.push_back(command);
    }
}

// Takes the sheet's drags where they end.
class CCommandDropTarget : public wxTextDropTarget {
public:
    using Handler = std::function<bool(const CommandDrag& drag, const wxPoint& point)>;
    explicit CCommandDropTarget(Handler handler) : m_handler(std::move(handler)) {}
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override
    {
        CommandDrag drag;
        // The handler runs only for text that parsed, and its result tells the drag source whether
        // the drop was taken. The point is relative to the window that holds the target.
        return ParseCommandDragText(text, drag) && m_handler(drag, wxPoint(x, y));
    }

private:
    Handler m_handler;
};

// A page's first row: a label and a choice over the rest of the width.
wxChoice* AddLabelledChoice(wxWindow* page, wxSizer* top, unsigned labelId)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(page, wxID_ANY, LoadResString(labelId)), wxSizerFlags().Centre().Border(wxRIGHT));
    auto* choice = new wxChoice(page, wxID_ANY);
    row->Add(choice, wxSizerFlags(1));
    top->Add(row, wxSizerFlags().Expand().Border());
    return choice;
}

// A list under its title; the column holds what the caller adds below the list.
wxListBox* AddTitledList(wxWindow* page, wxSizer* column, unsigned titleId, const wxSize& size)
{
    column->Add(new wxStaticText(page, wxID_ANY, LoadResString(titleId)), wxSizerFlags().Border(wxBOTTOM, page->FromDIP(2)));
    auto* list = new wxListBox(page, wxID_ANY, wxDefaultPosition, page->FromDIP(size), 0, nullptr, wxLB_SINGLE);
    column->Add(list, wxSizerFlags(1).Expand());
    return list;
}

// Any number but kPanicButtonsPlace gives the Standard bar, so a place has to be checked as a bar
// before it gets here.
CommandBar BarOf(int place)
{
    return place == CCustomizeSheet::kPanicButtonsPlace ? CommandBar::PanicButtons : CommandBar::Standard;
}

// The main window's two bars, its menus' commands and the user's menus on its bars.
class CMainFrameBars : public ICustomizeBars {
public:
    explicit CMainFrameBars(CMainFrame& frame) : m_frame(frame) {}

    wxTopLevelWindow* GetBarsWindow() override { return &m_frame; }
    // Lists one category per main menu popup, then all their commands sorted by label, then the
    // popups themselves, and last kBarNewMenu on its own. The sheet reads this once, in Build.
    std::vector<Category> GetCategories() const override
    {
        std::vector<Category> categories;
        std::vector<int> all;
        Category menus{LoadResString(63640), {}};
        for (int i = 0; i < GetMainMenuPopupCount(); ++i) {
            // The popup is built only to read its commands and is freed at the end of the pass. If
            // none is built, the category is still added, without commands.
            std::unique_ptr<wxMenu> popup(BuildMainMenuPopup(i, nullptr));
            Category category{wxMenuItem::GetLabelText(GetMainMenuPopupTitle(i)), {}};
            if (popup)
                CollectCommands(*popup, category.commands);
            for (int command : category.commands)
                if (std::find(all.begin(), all.end(), command) == all.end())
                    all.push_back(command);
            categories.push_back(std::move(category));
            // Popup i is stored as kBarMenuPopup minus i, so the ids run downwards: popup 0 is
            // kBarMenuPopup itself and popup 2 is two below it. CCustomizeSheet::CommandLabel
            // reverses this to find the title.
            menus.commands.push_back(kBarMenuPopup - i);
        }
        std::sort(all.begin(), all.end(), [](int a, int b) {
            return CCustomizeSheet::CommandLabel(a).CmpNoCase(CCustomizeSheet::CommandLabel(b)) < 0;
        });
        categories.push_back({LoadResString(9169), std::move(all)});
        categories.push_back(std::move(menus));
        categories.push_back({LoadResString(9162), {kBarNewMenu}});
        return categories;
    }
    wxString CommandLabel(int command) const override { return CCustomizeSheet::CommandLabel(command); }

    int GetBarCount() const override { return 2; }
    wxString GetBarTitle(int bar) const override
    {
        return LoadResString(bar == CCustomizeSheet::kPanicButtonsPlace ? 41918 : 41917);
    }
    CCVBar* GetBar(int bar) const override { return static_cast<CCVBar*>(m_frame.GetCommandBar(BarOf(bar))); }
    std::vector<int> GetBarCommands(int bar) const override { return m_frame.GetBarCommands(BarOf(bar)); }
    bool InsertBarCommand(int bar, int command, int index) override
    {
        return m_frame.InsertBarCommand(BarOf(bar), command, index);
    }
    bool MoveBarCommand(int bar, int from, int to) override { return m_frame.MoveBarCommand(BarOf(bar), from, to); }
    bool InsertBarSeparator(int bar, int index) override { return m_frame.InsertBarSeparator(BarOf(bar), index); }
    bool RemoveBarEntry(int bar, int index) override { return m_frame.RemoveBarEntry(BarOf(bar), index); }
    void ResetBar(int bar) override { m_frame.ResetBar(BarOf(bar)); }

    std::vector<int> GetUserMenus() const override { return m_frame.GetUserMenus(); }
    wxString GetUserMenuTitle(int menu) const override { return m_frame.GetUserMenuTitle(menu); }
    bool RenameUserMenu(int menu, const wxString& title) override { return m_frame.RenameUserMenu(menu, title); }
    std::vector<int> GetUserMenuCommands(int menu) const override { return m_frame.GetUserMenuCommands(menu); }
    bool InsertUserMenuCommand(int menu, int command, int index) override
    {
        return m_frame.InsertUserMenuCommand(menu, command, index);
    }
    bool MoveUserMenuCommand(int menu, int from, int to) override { return m_frame.MoveUserMenuCommand(menu, from, to); }
    bool RemoveUserMenuCommand(int menu, int command) override { return m_frame.RemoveUserMenuCommand(menu, command); }
    bool InsertUserMenuSeparator(int menu, int index) override { return m_frame.InsertUserMenuSeparator(menu, index); }
    bool RemoveUserMenuEntry(int menu, int index) override { return m_frame.RemoveUserMenuEntry(menu, index); }

    CommandBarOptions GetBarOptions() const override { return m_frame.GetCommandBarOptions(); }
    void SetBarOptions(const CommandBarOptions& options) override { m_frame.SetCommandBarOptions(options); }

    void DisableAllButBars(std::vector<wxWeakRef<wxWindow>>& disabled) override
    {
        // Only windows that are enabled now are disabled and noted, so Run later enables just
        // these and leaves alone what was disabled before. A weak reference turns null if its
        // window is destroyed in the meantime.
        const auto disable = [&disabled](wxWindow* window) {
            if (window && window->IsEnabled()) {
                window->Disable();
                disabled.emplace_back(window);
            }
        };
        disable(m_frame.GetMenuBar());
        wxAuiPaneInfoArray& panes = m_frame.GetDockingPaneManager().GetAllPanes();
        for (size_t i = 0; i < panes.GetCount(); ++i)
            if (panes[i].window != m_frame.GetStandardBar() && panes[i].window != m_frame.GetPlayBar())
                disable(panes[i].window);
    }

private:
    CMainFrame& m_frame;
};

} // namespace

// Writes the command, the source place and the row: command 120 from row 3 of place 2 gives
// "cantivo-command:120:2:3". A drag from the command list has source 0 and row -1, so its text
// ends in ":0:-1".
wxString MakeCommandDragText(const CommandDrag& drag)
{
    return wxString::Format("%s%d:%d:%d", kCommandPrefix, drag.command, drag.source, drag.index);
}

// Accepts only the prefix followed by exactly three whole numbers, and leaves drag untouched on
// failure. After the prefix, "120:2" has too few parts and "120:2:x" fails in ToLong, so both
// return false.
bool ParseCommandDragText(const wxString& text, CommandDrag& drag)
{
    wxString rest;
    if (!text.StartsWith(kCommandPrefix, &rest))
        return false;
    const wxArrayString parts = wxSplit(rest, ':', '\0');
    long values[3] = {0, 0, 0};
    if (parts.size() != 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (!parts[i].ToLong(&values[i]))
            return false;
    drag = CommandDrag{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2])};
    return true;
}

// Resolves the special ids first, since only the remaining ones are looked up as string resources.
// From such a string the part before the tab is kept and the mnemonic mark removed, so "&Open", a
// tab and "Ctrl+O" become "Open". A command without a string shows as its number.
wxString CCustomizeSheet::CommandLabel(int command)
{
    if (command == kBarNewMenu)
        return LoadResString(9162);
    if (command <= kBarMenuPopup)
        return wxMenuItem::GetLabelText(GetMainMenuPopupTitle(kBarMenuPopup - command));
    wxString label = LoadResString(static_cast<unsigned>(command));
    if (label.empty())
        return wxString::Format("%d", command);
    return wxMenuItem::GetLabelText(label.BeforeFirst('\t'));
}

CCustomizeSheet::CCustomizeSheet(CMainFrame& frame) : CCustomizeSheet(std::make_unique<CMainFrameBars>(frame)) {}

// The base class is set up before the members, so bars still holds its object when GetBarsWindow
// is called and is moved from only afterwards. m_ownBars has to be declared ahead of m_bars, which
// refers to the object it owns.
CCustomizeSheet::CCustomizeSheet(std::unique_ptr<ICustomizeBars> bars)
    : COwnerPlaced(bars->GetBarsWindow(), wxID_ANY, LoadResString(63645), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_ownBars(std::move(bars)), m_bars(*m_ownBars)
{
    Build();
}

// Works on bars the caller owns: m_ownBars stays empty, and the object has to outlive the sheet
// because the destructor still calls it.
CCustomizeSheet::CCustomizeSheet(ICustomizeBars& bars)
    : COwnerPlaced(bars.GetBarsWindow(), wxID_ANY, LoadResString(63645), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_bars(bars)
{
    Build();
}

// Reads the categories and the key table before any page is built, since the page builders use
// them. A null m_keys leaves the keyboard page out, so its controls stay null and the key methods
// check for that.
void CCustomizeSheet::Build()
{
    m_categories = m_bars.GetCategories();
    m_keys = m_bars.GetCommandKeys();

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* pages = new wxNotebook(this, wxID_ANY);
    pages->AddPage(BuildCommandsPage(pages), LoadResString(63690));
    if (m_keys)
        pages->AddPage(BuildKeyboardPage(pages), LoadResString(63699));
    pages->AddPage(BuildOptionsPage(pages), LoadResString(63691));
    top->Add(pages, wxSizerFlags(1).Expand().Border());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, LoadResString(63653)), wxSizerFlags().Border());
    top->Add(buttons, wxSizerFlags().Expand());
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);

    // The sheet is shown without a modal loop of its own (the bars must stay in reach):
    // closing it ends the loop that Run turns.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); }, wxID_CANCEL);
    // The event is not skipped, so the dialog's default close handling does not run. The object
    // stays for its owner to destroy.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        if (m_loop)
            m_loop->Exit();
        else
            Hide();
    });

    for (int bar = 1; bar <= m_bars.GetBarCount(); ++bar) {
        CCVBar* tools = m_bars.GetBar(bar);
        if (!tools)
            continue;
        // The bar takes ownership of the new target, which replaces the one it had; the destructor
        // calls RestoreCueDropTarget to undo this. The bar number is captured by value because the
        // handler runs long after the loop.
        tools->SetDropTarget(new CCommandDropTarget(
            [this, bar](const CommandDrag& drag, const wxPoint& point) { return DropOnBar(drag, bar, point); }));
        // Handlers bound at run time are tried before the bar's event tables and its parents.
        // These three do not skip, so a click or an update stops here instead of reaching the
        // command's usual handler.
        tools->Bind(wxEVT_AUITOOLBAR_BEGIN_DRAG, &CCustomizeSheet::OnBarBeginDrag, this);
        tools->Bind(wxEVT_MENU, &CCustomizeSheet::OnBarCommand, this);
        tools->Bind(wxEVT_UPDATE_UI, &CCustomizeSheet::OnBarUpdate, this);
    }
}

// Detaches what Build and HookBarWindows attached, because the bars live on and would otherwise
// call into a destroyed sheet. m_bars can still be used here, since m_ownBars is released only
// after this body.
CCustomizeSheet::~CCustomizeSheet()
{
    for (int bar = 1; bar <= m_bars.GetBarCount(); ++bar) {
        CCVBar* tools = m_bars.GetBar(bar);
        if (!tools)
            continue;
        tools->Unbind(wxEVT_AUITOOLBAR_BEGIN_DRAG, &CCustomizeSheet::OnBarBeginDrag, this);
        tools->Unbind(wxEVT_MENU, &CCustomizeSheet::OnBarCommand, this);
        tools->Unbind(wxEVT_UPDATE_UI, &CCustomizeSheet::OnBarUpdate, this);
        tools->RestoreCueDropTarget();
    }
    for (wxWeakRef<wxWindow>& window : m_hookedWindows)
        if (window) {
            window->Unbind(wxEVT_LEFT_DOWN, &CCustomizeSheet::OnBarWindowMouse, this);
            window->Unbind(wxEVT_MOTION, &CCustomizeSheet::OnBarWindowMouse, this);
        }
}

// A control placed in a toolbar gets its own mouse events, so dragging it has to be watched on the
// control itself. FillPlaces calls this again to catch controls that an edit has added. The search
// in m_hookedWindows keeps a control from being bound twice, which would run the handler twice per
// event.
void CCustomizeSheet::HookBarWindows()
{
    for (int bar = 1; bar <= m_bars.GetBarCount(); ++bar) {
        wxAuiToolBar* tools = m_bars.GetBar(bar);
        for (size_t i = 0; tools && i < tools->GetToolCount(); ++i) {
            wxWindow* window = tools->FindToolByIndex(static_cast<int>(i))->GetWindow();
            if (!window || std::find(m_hookedWindows.begin(), m_hookedWindows.end(), window) != m_hookedWindows.end())
                continue;
            window->Bind(wxEVT_LEFT_DOWN, &CCustomizeSheet::OnBarWindowMouse, this);
            window->Bind(wxEVT_MOTION, &CCustomizeSheet::OnBarWindowMouse, this);
            m_hookedWindows.emplace_back(window);
        }
    }
}

// Recognises a drag on a control by hand: the press is remembered, and a move with the button down
// in the same window counts once the drag distance is reached. Events are skipped so the control
// works as usual, except the one that begins the drag.
void CCustomizeSheet::OnBarWindowMouse(wxMouseEvent& event)
{
    event.Skip();
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        return;
    if (event.LeftDown()) {
        m_windowPressed = window;
        m_windowPressedAt = event.GetPosition();
        return;
    }
    if (window != m_windowPressed || !event.Dragging() || !event.LeftIsDown() ||
        !IsDragDistanceReached(window, m_windowPressedAt, event.GetPosition()))
        return;
    // Cleared before the drag, so one press starts at most one drag.
    m_windowPressed = nullptr;
    for (int bar = 1; bar <= m_bars.GetBarCount(); ++bar)
        if (m_bars.GetBar(bar) && m_bars.GetBar(bar) == window->GetParent()) {
            event.Skip(false);
            DragFromBar(bar, m_bars.GetBar(bar)->GetToolIndex(window->GetId()), window);
            return;
        }
}

// The index counts the bar's tools and is used directly on GetBarCommands, so the two have to stay
// in step. An index out of range, such as -1 for a tool that was not found, starts nothing.
void CCustomizeSheet::DragFromBar(int bar, int index, wxWindow* source)
{
    const std::vector<int> commands = m_bars.GetBarCommands(bar);
    if (index < 0 || index >= static_cast<int>(commands.size()))
        return;
    // SelectPlace refills m_placeList, so the row can be selected only after it.
    SelectPlace(bar);
    m_placeList->SetSelection(index);
    wxTextDataObject data(MakeCommandDragText({commands[static_cast<size_t>(index)], bar, index}));
    wxDropSource dropSource(data, source);
    // Only copying is offered, because the drop target removes the entry from its source itself,
    // using the place and row in the text.
    RunDragLoop(dropSource, wxDrag_CopyOnly);
}

wxWindow* CCustomizeSheet::BuildCommandsPage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_placeChoice = AddLabelledChoice(page, top, 63648);

    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    const auto column = [&](unsigned titleId, wxListBox*& list) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        list = AddTitledList(page, box, titleId, wxSize(170, 260));
        lists->Add(box, wxSizerFlags(1).Expand().Border());
    };
    column(63646, m_categoryList);
    column(63647, m_commandList);
    auto* moves = new wxBoxSizer(wxVERTICAL);
    auto* add = new wxButton(page, wxID_ADD, LoadResString(63650));
    auto* remove = new wxButton(page, wxID_REMOVE, LoadResString(63651));
    auto* reset = new wxButton(page, wxID_RESET, LoadResString(63652));
    auto* rename = new wxButton(page, wxID_EDIT, LoadResString(63692));
    moves->AddStretchSpacer();
    for (wxButton* button : {add, remove, reset, rename})
        moves->Add(button, wxSizerFlags().Expand().Border(wxBOTTOM));
    moves->AddStretchSpacer();
    lists->Add(moves, wxSizerFlags().Expand());
    column(63649, m_placeList);
    top->Add(lists, wxSizerFlags(1).Expand());
    page->SetSizer(top);

    for (const ICustomizeBars::Category& category : m_categories)
        m_categoryList->Append(category.name);
    // These calls write to the lists and the choice, so they come after all of those controls have
    // been created.
    SelectCategory(0);
    FillPlaces();
    FillPlaceCommands();

    // The rows of the choice and m_places are both written by FillPlaces in the same order, so a
    // row gives its place number.
    m_placeChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        const int index = event.GetSelection();
        if (index >= 0 && index < static_cast<int>(m_places.size()))
            SelectPlace(m_places[static_cast<size_t>(index)]);
    });
    m_categoryList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { SelectCategory(event.GetSelection()); });
    const auto addSelected = [this](wxCommandEvent&) {
        const int index = m_commandList->GetSelection();
        const std::vector<int>& commands = GetCategoryCommands(m_category);
        if (index >= 0 && index < static_cast<int>(commands.size()))
            AddCommand(commands[static_cast<size_t>(index)]);
    };
    add->Bind(wxEVT_BUTTON, addSelected);
    m_commandList->Bind(wxEVT_LISTBOX_DCLICK, addSelected);
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveEntry(m_place, m_placeList->GetSelection()); });
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetBar(); });
    rename->Bind(wxEVT_BUTTON, &CCustomizeSheet::OnRename, this);
    // Enabled in the same cases in which OnRename finds a menu: the place shown is a user menu, or
    // the selected entry is one.
    rename->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        const std::vector<int> commands = GetPlaceCommands(m_place);
        const int index = m_placeList->GetSelection();
        event.Enable(IsBarUserMenu(m_place) ||
                     (index >= 0 && index < static_cast<int>(commands.size()) &&
                      IsBarUserMenu(commands[static_cast<size_t>(index)])));
    });

    // An entry of a bar or a menu begins a group from its context menu.
    m_placeList->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        const wxPoint at = m_placeList->ScreenToClient(event.GetPosition());
        // A context menu opened from the keyboard has no position and uses the selected row; a
        // click uses the row under the pointer. Row 0 is turned down along with a miss, because a
        // group begins after a separator and the first entry has nothing before it.
        const int index = event.GetPosition() == wxDefaultPosition ? m_placeList->GetSelection() : m_placeList->HitTest(at);
        const std::vector<int> commands = GetPlaceCommands(m_place);
        if (index <= 0 || index >= static_cast<int>(commands.size()) ||
            commands[static_cast<size_t>(index)] == kBarSeparator)
            return;
        m_placeList->SetSelection(index);
        wxMenu menu;
        menu.AppendCheckItem(wxID_HIGHEST + 1, LoadResString(63698))->Check(BeginsGroup(m_place, index));
        if (m_placeList->GetPopupMenuSelectionFromUser(menu) == wxID_HIGHEST + 1)
            ToggleGroup(m_place, index);
    });

    // Dragging: from the commands onto a place, along a place and off it.
    BeginListDrag(m_commandList, false);
    BeginListDrag(m_placeList, true);
    // A drop on the command or category list takes the entry off its place. A drag that began in
    // the command list has source 0 and is refused, so it changes nothing.
    const auto offPlace = [this](const CommandDrag& drag, const wxPoint&) {
        return drag.source != 0 && RemoveEntry(drag.source, drag.index);
    };
    m_commandList->SetDropTarget(new CCommandDropTarget(offPlace));
    m_categoryList->SetDropTarget(new CCommandDropTarget(offPlace));
    m_placeList->SetDropTarget(new CCommandDropTarget([this](const CommandDrag& drag, const wxPoint& point) {
        // A drop on a row gives that row's index. Below the last row HitTest finds nothing and the
        // count is used, which appends: with 4 rows the index is 4.
        int index = m_placeList->HitTest(point);
        if (index == wxNOT_FOUND)
            index = static_cast<int>(m_placeList->GetCount());
        return DropCommand(drag, m_place, index);
    }));
    return page;
}

wxWindow* CCustomizeSheet::BuildOptionsPage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* other = new wxStaticBoxSizer(wxVERTICAL, page, LoadResString(63694));
    m_largeIcons = new wxCheckBox(other->GetStaticBox(), wxID_ANY, LoadResString(63695));
    m_screenTips = new wxCheckBox(other->GetStaticBox(), wxID_ANY, LoadResString(63696));
    m_shortcutsInTips = new wxCheckBox(other->GetStaticBox(), wxID_ANY, LoadResString(63697));
    other->Add(m_largeIcons, wxSizerFlags().Border());
    other->Add(m_screenTips, wxSizerFlags().Border());
    // The keys belong to the tips: the box stands under theirs, indented.
    auto* indented = new wxBoxSizer(wxHORIZONTAL);
    indented->AddSpacer(FromDIP(20));
    indented->Add(m_shortcutsInTips);
    other->Add(indented, wxSizerFlags().Border());
    top->Add(other, wxSizerFlags().Expand().Border());
    page->SetSizer(top);

    // The three boxes have to exist by now, as SetOptions writes to them as well as to the bars.
    SetOptions(m_bars.GetBarOptions());
    const auto changed = [this](wxCommandEvent&) {
        CommandBarOptions options;
        options.largeIcons = m_largeIcons->GetValue();
        options.screenTips = m_screenTips->GetValue();
        options.shortcutsInTips = m_shortcutsInTips->GetValue();
        SetOptions(options);
    };
    for (wxCheckBox* box : {m_largeIcons, m_screenTips, m_shortcutsInTips})
        box->Bind(wxEVT_CHECKBOX, changed);
    return page;
}

// Keeps the boxes and the bars equal, both at the start and after a click. SetValue raises no
// checkbox event, so the handler that calls this is not entered again. The shortcuts box keeps its
// tick while it is disabled.
void CCustomizeSheet::SetOptions(const CommandBarOptions& options)
{
    m_bars.SetBarOptions(options);
    m_largeIcons->SetValue(options.largeIcons);
    m_screenTips->SetValue(options.screenTips);
    m_shortcutsInTips->SetValue(options.shortcutsInTips);
    m_shortcutsInTips->Enable(options.screenTips);
}

wxWindow* CCustomizeSheet::BuildKeyboardPage(wxWindow* parent)
{
    auto* page = new wxPanel(parent);
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_keyCategory = AddLabelledChoice(page, top, 63700);

    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    auto* commands = new wxBoxSizer(wxVERTICAL);
    m_keyCommandList = AddTitledList(page, commands, 63647, wxSize(200, 200));
    lists->Add(commands, wxSizerFlags(1).Expand().Border());
    auto* keys = new wxBoxSizer(wxVERTICAL);
    m_keyList = AddTitledList(page, keys, 63702, wxSize(160, 90));
    keys->Add(new wxStaticText(page, wxID_ANY, LoadResString(63703)), wxSizerFlags().Border(wxTOP, FromDIP(8)));
    m_keyBox = new wxTextCtrl(page, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    keys->Add(m_keyBox, wxSizerFlags().Expand().Border(wxTOP, FromDIP(2)));
    keys->Add(new wxStaticText(page, wxID_ANY, LoadResString(63706)), wxSizerFlags().Border(wxTOP, FromDIP(8)));
    m_keyOwner = new wxStaticText(page, wxID_ANY, wxString());
    keys->Add(m_keyOwner, wxSizerFlags().Expand().Border(wxTOP, FromDIP(2)));
    lists->Add(keys, wxSizerFlags(1).Expand().Border());
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* assign = new wxButton(page, wxID_ANY, LoadResString(63704));
    auto* remove = new wxButton(page, wxID_ANY, LoadResString(63651));
    auto* reset = new wxButton(page, wxID_ANY, LoadResString(63705));
    for (wxButton* button : {assign, remove, reset})
        buttons->Add(button, wxSizerFlags().Expand().Border(wxBOTTOM));
    lists->Add(buttons, wxSizerFlags().Border());
    top->Add(lists, wxSizerFlags(1).Expand());
    page->SetSizer(top);

    // A category without a positive command id has nothing to give a key to and is left out. The
    // rows therefore need not match the indexes of m_categories, which is why FillKeyCommands
    // looks the category up by name.
    for (const ICustomizeBars::Category& category : m_categories)
        if (std::any_of(category.commands.begin(), category.commands.end(), [](int c) { return c > 0; }))
            m_keyCategory->Append(category.name);
    m_keyCategory->SetSelection(0);
    FillKeyCommands();

    m_keyCategory->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillKeyCommands(); });
    m_keyCommandList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        const int index = event.GetSelection();
        if (index >= 0 && index < static_cast<int>(m_keyCommands.size()))
            SelectKeyCommand(m_keyCommands[static_cast<size_t>(index)]);
    });
    // The key box takes the key pressed in it, with its modifiers, as a name.
    m_keyBox->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { TypeKey(event.GetKeyCode(), event.GetModifiers()); });
    // The key down handler does not skip, so the box types nothing by itself. Characters that
    // still arrive are dropped here, and the box shows only the names TypeKey puts in.
    m_keyBox->Bind(wxEVT_CHAR, [](wxKeyEvent&) {});
    assign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AssignTypedKey(); });
    assign->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_keyCommand != 0 && !m_typedKey.empty()); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (m_keyList->GetSelection() != wxNOT_FOUND)
            RemoveKey(m_keyList->GetStringSelection());
    });
    remove->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(m_keyList->GetSelection() != wxNOT_FOUND); });
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetKeys(); });
    return page;
}

// Fills m_keyCommands and its list in the same order, so a row is an index into the vector.
// m_keyCommand survives a change of category: if the new list has it, its row is selected again;
// if not, no row is selected and the key list still shows that command's keys.
void CCustomizeSheet::FillKeyCommands()
{
    // The chosen category's commands (not its menus).
    m_keyCommands.clear();
    const wxString name = m_keyCategory->GetStringSelection();
    for (const ICustomizeBars::Category& category : m_categories)
        if (category.name == name) {
            for (int command : category.commands)
                if (command > 0)
                    m_keyCommands.push_back(command);
            break;
        }
    m_keyCommandList->Clear();
    for (int command : m_keyCommands)
        m_keyCommandList->Append(m_bars.CommandLabel(command));
    const auto chosen = std::find(m_keyCommands.begin(), m_keyCommands.end(), m_keyCommand);
    if (chosen != m_keyCommands.end())
        m_keyCommandList->SetSelection(static_cast<int>(chosen - m_keyCommands.begin()));
    FillKeys();
}

// Lists the keys of m_keyCommand, or none when it is 0. The owner of the typed key is refreshed
// too, since an assignment, a removal or a reset may have changed it.
void CCustomizeSheet::FillKeys()
{
    m_keyList->Clear();
    if (m_keys && m_keyCommand != 0)
        for (const wxString& key : m_keys->GetKeys(m_keyCommand))
            m_keyList->Append(key);
    if (m_keyOwner)
        m_keyOwner->SetLabel(GetTypedKeyOwner());
}

// Without a keyboard page the command is only noted. A command outside the category shown leaves
// the row selection as it was, but its keys are listed all the same.
void CCustomizeSheet::SelectKeyCommand(int command)
{
    m_keyCommand = command;
    if (!m_keyCommandList)
        return;
    const auto found = std::find(m_keyCommands.begin(), m_keyCommands.end(), command);
    if (found != m_keyCommands.end())
        m_keyCommandList->SetSelection(static_cast<int>(found - m_keyCommands.begin()));
    FillKeys();
}

// Stores the name that AssignTypedKey will use and shows which command has that key now. An empty
// name leaves the earlier key in place. ChangeValue, unlike SetValue, sends no text event.
void CCustomizeSheet::TypeKey(int keyCode, int modifiers)
{
    const wxString name = KeyNameOf(keyCode, modifiers);
    // A modifier on its own waits for its key.
    if (name.empty())
        return;
    m_typedKey = name;
    if (m_keyBox)
        m_keyBox->ChangeValue(name);
    if (m_keyOwner)
        m_keyOwner->SetLabel(GetTypedKeyOwner());
}

// A 0 from FindCommand is read as no owner, and the same answer is used when no key was typed or
// there is no key table. String 63707 is shown then.
wxString CCustomizeSheet::GetTypedKeyOwner() const
{
    const int owner = m_keys && !m_typedKey.empty() ? m_keys->FindCommand(m_typedKey) : 0;
    return owner ? m_bars.CommandLabel(owner) : LoadResString(63707);
}

// Refills only on success, so a refusal by the key table returns false and leaves the lists as
// they were.
bool CCustomizeSheet::AssignTypedKey()
{
    if (!m_keys || m_keyCommand == 0 || !m_keys->AssignKey(m_keyCommand, m_typedKey))
        return false;
    FillKeys();
    return true;
}

bool CCustomizeSheet::RemoveKey(const wxString& key)
{
    if (!m_keys || m_keyCommand == 0 || !m_keys->RemoveKey(m_keyCommand, key))
        return false;
    FillKeys();
    return true;
}

void CCustomizeSheet::ResetKeys()
{
    if (!m_keys)
        return;
    m_keys->ResetKeys();
    FillKeys();
}

// Adds dragging to a list box. The press resets m_dragStarted and is skipped so that the list
// selects the row first; the first move then drags the selected row, and the flag blocks another
// drag until the next press.
void CCustomizeSheet::BeginListDrag(wxListBox* list, bool fromPlace)
{
    list->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        m_dragStarted = false;
        event.Skip();
    });
    list->Bind(wxEVT_MOTION, [this, list, fromPlace](wxMouseEvent& event) {
        event.Skip();
        if (!event.Dragging() || !event.LeftIsDown() || m_dragStarted)
            return;
        // Set before the row is checked, so a press that selects nothing is not tried again on
        // each move.
        m_dragStarted = true;
        const int index = list->GetSelection();
        const std::vector<int> commands = fromPlace ? GetPlaceCommands(m_place) : GetCategoryCommands(m_category);
        if (index < 0 || index >= static_cast<int>(commands.size()))
            return;
        // Source 0 with row -1 marks a command from the categories, which DropCommand only
        // inserts. A real place and row make it a move.
        const CommandDrag drag{commands[static_cast<size_t>(index)], fromPlace ? m_place : 0, fromPlace ? index : -1};
        wxTextDataObject data(MakeCommandDragText(drag));
        wxDropSource source(data, list);
        RunDragLoop(source, wxDrag_CopyOnly);
    });
}

// One handler serves all the bars, so the sender is compared with each bar to find its place
// number.
void CCustomizeSheet::OnBarBeginDrag(wxAuiToolBarEvent& event)
{
    for (int bar = 1; bar <= m_bars.GetBarCount(); ++bar) {
        CCVBar* tools = m_bars.GetBar(bar);
        if (tools && tools == event.GetEventObject()) {
            DragFromBar(bar, tools->GetToolIndex(event.GetToolId()), tools);
            tools->EndToolDrag();
            return;
        }
    }
}

// The first bar, counting from 1, that holds the command is the one shown. The row is selected
// after SelectPlace, which refills the list.
void CCustomizeSheet::OnBarCommand(wxCommandEvent& event)
{
    // A button of a bar is chosen, not run, while the sheet is open.
    const int command = UnmapCommandId(event.GetId());
    for (int bar = 1; bar <= m_bars.GetBarCount(); ++bar) {
        const std::vector<int> commands = m_bars.GetBarCommands(bar);
        const auto found = std::find(commands.begin(), commands.end(), command);
        if (found != commands.end()) {
            SelectPlace(bar);
            m_placeList->SetSelection(static_cast<int>(found - commands.begin()));
            return;
        }
    }
}

void CCustomizeSheet::OnBarUpdate(wxUpdateUIEvent& event)
{
    // Every button can be dragged while the sheet is open, a disabled one too.
    event.Enable(true);
}

// A user menu selected in the list comes before the place shown. With a bar shown and a menu's row
// selected, that menu is renamed; with a menu shown and no menu row selected, the shown menu is.
// Cancelling the prompt gives an empty title, which leaves the name alone.
void CCustomizeSheet::OnRename(wxCommandEvent&)
{
    const std::vector<int> commands = GetPlaceCommands(m_place);
    const int index = m_placeList->GetSelection();
    int menu = m_place;
    if (index >= 0 && index < static_cast<int>(commands.size()) && IsBarUserMenu(commands[static_cast<size_t>(index)]))
        menu = commands[static_cast<size_t>(index)];
    if (!IsBarUserMenu(menu))
        return;
    const wxString title = wxGetTextFromUser(LoadResString(63693), LoadResString(63645), m_bars.GetUserMenuTitle(menu), this);
    if (!title.empty())
        RenameMenu(menu, title);
}

wxString CCustomizeSheet::GetCategoryName(int index) const
{
    return index >= 0 && index < GetCategoryCount() ? m_categories[static_cast<size_t>(index)].name : wxString();
}

// The result is a reference, so an index out of range needs a vector that outlives the call; the
// static empty one serves for that.
const std::vector<int>& CCustomizeSheet::GetCategoryCommands(int index) const
{
    static const std::vector<int> none;
    return index >= 0 && index < GetCategoryCount() ? m_categories[static_cast<size_t>(index)].commands : none;
}

void CCustomizeSheet::SelectCategory(int index)
{
    if (index < 0 || index >= GetCategoryCount())
        return;
    m_category = index;
    m_categoryList->SetSelection(index);
    FillCommands();
}

void CCustomizeSheet::SelectBar(CommandBar bar)
{
    SelectPlace(PlaceOf(bar));
}

// Checks the place against what the bars report now and not against m_places, so a menu added
// since the last refill can be selected. An unknown place changes nothing and returns false.
bool CCustomizeSheet::SelectPlace(int place)
{
    const std::vector<int> places = GetPlaces();
    if (std::find(places.begin(), places.end(), place) == places.end())
        return false;
    m_place = place;
    FillPlaces();
    FillPlaceCommands();
    return true;
}

std::vector<int> CCustomizeSheet::GetPlaces() const
{
    std::vector<int> places;
    for (int bar = 1; bar <= m_bars.GetBarCount(); ++bar)
        places.push_back(bar);
    for (int menu : m_bars.GetUserMenus())
        places.push_back(menu);
    return places;
}

// Separators count as entries, so a row of the place list, an index into this vector and an index
// passed to the bars mean the same entry. A number that is neither a bar nor a user menu gives an
// empty vector.
std::vector<int> CCustomizeSheet::GetPlaceCommands(int place) const
{
    if (IsBarUserMenu(place))
        return m_bars.GetUserMenuCommands(place);
    return IsBar(place) ? m_bars.GetBarCommands(place) : std::vector<int>();
}

wxString CCustomizeSheet::PlaceLabel(int command) const
{
    if (command == kBarSeparator)
        return "----";
    if (IsBarUserMenu(command))
        return wxMenuItem::GetLabelText(m_bars.GetUserMenuTitle(command));
    return m_bars.CommandLabel(command);
}

void CCustomizeSheet::FillCommands()
{
    m_commandList->Clear();
    for (int command : GetCategoryCommands(m_category))
        m_commandList->Append(m_bars.CommandLabel(command));
}

// May change m_place, so callers follow it with FillPlaceCommands to bring the entries in line.
void CCustomizeSheet::FillPlaces()
{
    HookBarWindows();
    m_places = GetPlaces();
    // The place shown may have gone (a menu taken off its bar).
    if (std::find(m_places.begin(), m_places.end(), m_place) == m_places.end())
        m_place = kStandardPlace;
    m_placeChoice->Clear();
    for (int place : m_places)
        m_placeChoice->Append(IsBar(place) ? m_bars.GetBarTitle(place) : PlaceLabel(place));
    m_placeChoice->SetSelection(static_cast<int>(std::find(m_places.begin(), m_places.end(), m_place) - m_places.begin()));
}

// Clearing the list drops the selection, so the row is noted first and selected again if it still
// exists. With rows 0 to 4, removing row 2 leaves the next entry selected, now at row 2; removing
// row 4 leaves only four rows and no selection.
void CCustomizeSheet::FillPlaceCommands()
{
    const int selection = m_placeList->GetSelection();
    m_placeList->Clear();
    for (int command : GetPlaceCommands(m_place))
        m_placeList->Append(PlaceLabel(command));
    if (selection >= 0 && selection < static_cast<int>(m_placeList->GetCount()))
        m_placeList->SetSelection(selection);
}

// Turns down a command the place already has and appends any other: with 3 entries it goes in at
// index 3. Drops do not pass through this check, as they call InsertCommand directly.
bool CCustomizeSheet::AddCommand(int command)
{
    const std::vector<int> present = GetPlaceCommands(m_place);
    if (std::find(present.begin(), present.end(), command) != present.end())
        return false;
    return InsertCommand(m_place, command, static_cast<int>(present.size()));
}

// Refills the sheet even when the bars refuse, and returns their answer. The places are refilled
// along with the entries because an insertion can change the user menus, which are places
// themselves.
bool CCustomizeSheet::InsertCommand(int place, int command, int index)
{
    bool done = false;
    if (IsBarUserMenu(place))
        done = m_bars.InsertUserMenuCommand(place, command, index);
    else if (IsBar(place))
        done = m_bars.InsertBarCommand(place, command, index);
    FillPlaces();
    FillPlaceCommands();
    return done;
}

// The target index is counted before the entry is taken out, so a move down ends one row earlier:
// from 1 to 4 lands on row 3, while from 4 to 1 lands on row 1. The row is selected before the
// refill, which carries the selection over.
bool CCustomizeSheet::MoveCommand(int place, int from, int to)
{
    bool done = false;
    if (IsBarUserMenu(place))
        done = m_bars.MoveUserMenuCommand(place, from, to);
    else if (IsBar(place))
        done = m_bars.MoveBarCommand(place, from, to);
    if (done && place == m_place)
        m_placeList->SetSelection(to > from ? to - 1 : to);
    FillPlaceCommands();
    return done;
}

bool CCustomizeSheet::RemoveCommand(int command)
{
    const std::vector<int> commands = GetPlaceCommands(m_place);
    const auto found = std::find(commands.begin(), commands.end(), command);
    return found != commands.end() && RemoveEntry(m_place, static_cast<int>(found - commands.begin()));
}

// Works by index because separators share one id and a command could not tell them apart. The
// place need not be the one shown. Both refills run, since the removed entry may be a user menu
// and so a place as well.
bool CCustomizeSheet::RemoveEntry(int place, int index)
{
    const std::vector<int> commands = GetPlaceCommands(place);
    if (index < 0 || index >= static_cast<int>(commands.size()))
        return false;
    bool done = false;
    if (IsBarUserMenu(place))
        done = m_bars.RemoveUserMenuEntry(place, index);
    else if (IsBar(place))
        done = m_bars.RemoveBarEntry(place, index);
    FillPlaces();
    FillPlaceCommands();
    return done;
}

// Empties a user menu, and hands a bar to its own reset. The loop runs over a vector returned by
// value, so the removals do not disturb it. The places are refilled in case a bar's reset has
// changed the user menus.
void CCustomizeSheet::ResetBar()
{
    if (IsBarUserMenu(m_place)) {
        for (int command : m_bars.GetUserMenuCommands(m_place))
            m_bars.RemoveUserMenuCommand(m_place, command);
    } else if (IsBar(m_place)) {
        m_bars.ResetBar(m_place);
    }
    FillPlaces();
    FillPlaceCommands();
}

// A group is nothing more than a separator just before the entry, so row 0 never begins one.
bool CCustomizeSheet::BeginsGroup(int place, int index) const
{
    const std::vector<int> commands = GetPlaceCommands(place);
    return index > 0 && index < static_cast<int>(commands.size()) &&
           commands[static_cast<size_t>(index) - 1] == kBarSeparator;
}

// Adds or removes the separator in front of an entry. The check against GetPlaces leaves only bars
// and user menus, which is why the last branch can take the place for a bar.
bool CCustomizeSheet::ToggleGroup(int place, int index)
{
    const std::vector<int> places = GetPlaces();
    if (std::find(places.begin(), places.end(), place) == places.end())
        return false;
    const bool begins = BeginsGroup(place, index);
    bool done = false;
    if (begins)
        done = RemoveEntry(place, index - 1);
    else if (IsBarUserMenu(place))
        done = m_bars.InsertUserMenuSeparator(place, index);
    else
        done = m_bars.InsertBarSeparator(place, index);
    // The refill comes before the selection, since a new separator can push the entry past the old
    // end: row 4 of 5 entries becomes row 5, which exists only in the refilled list. Removing the
    // separator at row 2 brings the entry from row 3 to row 2.
    FillPlaceCommands();
    // The entry stays chosen where the separator moved it.
    if (done && place == m_place)
        m_placeList->SetSelection(begins ? index - 1 : index + 1);
    return done;
}

// The title appears in the place choice and also as an entry's label when the menu's bar is shown,
// so both are refilled.
bool CCustomizeSheet::RenameMenu(int menu, const wxString& title)
{
    const bool done = m_bars.RenameUserMenu(menu, title);
    FillPlaces();
    FillPlaceCommands();
    return done;
}

// Within one place a drop is a move, from the command list an insertion, and from another place an
// insertion followed by a removal there. False tells the drop target that the drop was not taken.
bool CCustomizeSheet::DropCommand(const CommandDrag& drag, int place, int index)
{
    if (drag.source == place && drag.index >= 0)
        return MoveCommand(place, drag.index, index);
    // A separator has no place but its own bar or menu.
    if (drag.command == kBarSeparator)
        return false;
    // The insertion comes first, so a command that is refused here stays where it came from;
    // removing it first would lose it.
    if (!InsertCommand(place, drag.command, index))
        return false;
    // From another place it moves (a menu has left its bar already).
    if (drag.source != 0 && !IsBarUserMenu(drag.command)) {
        // The source is read again after the insertion and searched by command, so the row noted
        // when the drag began is not relied on. If the command is no longer there, nothing is
        // removed and the drop still counts.
        const std::vector<int> commands = GetPlaceCommands(drag.source);
        const auto found = std::find(commands.begin(), commands.end(), drag.command);
        if (found != commands.end())
            RemoveEntry(drag.source, static_cast<int>(found - commands.begin()));
    }
    return true;
}

// The point is relative to the bar, as are the rectangles of its child controls, so the two
// compare directly. A drop on a user menu's control appends to that menu; any other goes among the
// bar's own entries.
bool CCustomizeSheet::DropOnBar(const CommandDrag& drag, int bar, const wxPoint& point)
{
    CCVBar* tools = m_bars.GetBar(bar);
    if (!tools)
        return false;
    // Onto a menu's button: into the menu.
    const std::vector<int> commands = m_bars.GetBarCommands(bar);
    for (size_t i = 0; i < commands.size(); ++i) {
        if (!IsBarUserMenu(commands[i]))
            continue;
        wxAuiToolBarItem* item = tools->FindToolByIndex(static_cast<int>(i));
        if (item && item->GetWindow() && item->GetWindow()->GetRect().Contains(point)) {
            const int menu = commands[i];
            return DropCommand(drag, menu, static_cast<int>(m_bars.GetUserMenuCommands(menu).size()));
        }
    }
    // The cap turns an index beyond the commands into an append: 7 on a bar with 5 commands
    // becomes 5.
    return DropCommand(drag, bar, std::min(tools->InsertIndexAt(point), static_cast<int>(commands.size())));
}

// Blocks until the sheet or the bars' window is closed, then restores the windows it disabled. The
// hooks on the bars stay until the destructor runs.
void CCustomizeSheet::Run()
{
    // Inside the window only the bars stay in reach; its other parts and every other
    // top-level window are disabled as a modal sheet would have them.
    wxTopLevelWindow* window = m_bars.GetBarsWindow();
    wxWindowDisabler others(this, window);
    std::vector<wxWeakRef<wxWindow>> disabled;
    m_bars.DisableAllButBars(disabled);
    // Closing the window closes the sheet first; the window's close follows once the
    // sheet has let go of the window.
    bool closeAfter = false;
    // Kept as a named object because Unbind matches a functor by its address, so a second lambda
    // with the same body would not be found. It refers to the local closeAfter and has to be
    // unbound before Run returns.
    const auto onWindowClose = [this, &closeAfter](wxCloseEvent& event) {
        if (m_loop)
            m_loop->Exit();
        // A close that cannot be refused goes on to the window at once. Any other is vetoed for
        // now and repeated at the end through closeAfter.
        if (!event.CanVeto()) {
            event.Skip();
            return;
        }
        event.Veto();
        closeAfter = true;
    };
    window->Bind(wxEVT_CLOSE_WINDOW, onWindowClose);

    Show();
    wxGUIEventLoop loop;
    // Lets the close handlers end the running loop. While m_loop is null, closing the sheet only
    // hides it.
    m_loop = &loop;
    loop.Run();
    m_loop = nullptr;
    Hide();

    window->Unbind(wxEVT_CLOSE_WINDOW, onWindowClose);
    for (wxWeakRef<wxWindow>& part : disabled)
        if (part)
            part->Enable();
    // CallAfter puts the close off until events are handled again, by which time RunCustomizeSheet
    // has destroyed the sheet and its handlers are off the bars.
    if (closeAfter)
        window->CallAfter([window] { window->Close(); });
}

// Holds setScriptFocus at 0 while the sheet is open and gives the caller's value back afterwards.
void RunCustomizeSheet(CMainFrame& frame, int& setScriptFocus)
{
    const int kept = std::exchange(setScriptFocus, 0);
    {
        // The inner block destroys the sheet, and so unhooks the bars, before setScriptFocus gets
        // its value back.
        CCustomizeSheet sheet(frame);
        sheet.Run();
    }
    setScriptFocus = kept;
}

void RunCustomizeSheet(ICustomizeBars& bars)
{
    CCustomizeSheet sheet(bars);
    sheet.Run();
}
