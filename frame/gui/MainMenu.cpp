/*
 * Builds the main window's menus and the script view's context menus out of command numbers. Items
 * go through Append, which turns a command into a toolkit item with label, prompt and picture; the
 * popup functions decide only order, separators and submenus. One table pairs the title and the
 * builder of each top-level popup, and the menu bar and the single-popup functions all read it.
 * Nothing here enables an item or sets a check mark. The caller gets the finished menus, and a
 * submenu belongs to the menu it was appended to.
 */
#include "frame/gui/MainMenu.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "frame/CommandPrompts.h"
#include "controls/gui/CommandPictures.h"
#include "frame/gui/CueConversions.h"

#include <wx/docview.h>
#include <wx/menu.h>

namespace {

// Radio items that stand next to each other form one group in the toolkit; a separator or an item
// of another kind ends it.
enum class Kind { Normal, Check, Radio };

// Adds one command to the menu. With labelId 0 the command's own number is also its string id;
// otherwise only the text comes from labelId. So 40031 with 63477 shows string 63477 but still
// sends 40031, with the prompt and picture of 40031.
void Append(wxMenu* menu, int command, Kind kind = Kind::Normal, unsigned labelId = 0)
{
    // A command without a toolkit id cannot carry a menu item.
    if (MapCommandId(command) >= 32767)
        return;
    // When the string table has no text, the item shows the bare number, so it never reaches the
    // toolkit with an empty label.
    const wxString label = LoadResString(labelId ? labelId : command);
    const wxItemKind itemKind = kind == Kind::Check ? wxITEM_CHECK : kind == Kind::Radio ? wxITEM_RADIO : wxITEM_NORMAL;
    auto* item = new wxMenuItem(menu, MapCommandId(command), label.empty() ? wxString::Format("%d", command) : label,
                                GetCommandPrompt(command), itemKind);
    // Check marks and pictures share a place on the menu; only plain commands show one.
    if (const wxBitmapBundle picture = GetCommandPicture(command, 16); picture.IsOk() && kind == Kind::Normal)
        item->SetBitmap(picture);
    // The picture has to be set before this: the toolkit does not promise to show one that is set
    // after the item joined its menu. From here on the menu owns the item.
    menu->Append(item);
}

// The manager may be null; the recent files and the separator after them are then left out.
wxMenu* FileMenu(wxDocManager* manager)
{
    auto* menu = new wxMenu;
    for (int id : {57600, 57601})
        Append(menu, id);
    menu->AppendSeparator();
    for (int id : {57603, 57604})
        Append(menu, id);
    menu->AppendSeparator();
    for (int id : {33025, 32982, 40006})
        Append(menu, id);
    // The Import popup: enabled by the window only when presentations can be imported.
    auto* import = new wxMenu;
    for (int id : {32780, 39979})
        Append(import, id);
    menu->AppendSubMenu(import, LoadResString(63641));
    menu->AppendSeparator();
    for (int id : {57605, 57606, 57607, 57609})
        Append(menu, id);
    menu->AppendSeparator();
    if (manager) {
        // The history keeps a pointer to this menu so that files opened later show up in it. A
        // menu deleted before the manager must therefore be taken out of the history first. The
        // next call adds the files known already at the present end of the menu, which is why
        // 57665 is appended after them.
        manager->FileHistoryUseMenu(menu);
        manager->FileHistoryAddFilesToMenu(menu);
        menu->AppendSeparator();
    }
    Append(menu, 57665);
    return menu;
}

wxMenu* EditMenu()
{
    auto* menu = new wxMenu;
    for (int id : {57643, 57644})
        Append(menu, id);
    menu->AppendSeparator();
    for (int id : {57635, 57634, 57637, 57632})
        Append(menu, id);
    menu->AppendSeparator();
    Append(menu, 57636);
    Append(menu, 57642);
    auto* select = new wxMenu;
    for (int id : {40162, 40161, 40160, 40048, 40025, 40026, 40027, 40029, 40163, 40032})
        Append(select, id);
    // Types whose commands carry no menu text of their own.
    Append(select, 40031, Kind::Normal, 63477);
    Append(select, 40038, Kind::Normal, 63476);
    Append(select, 40069, Kind::Normal, 63478);
    Append(select, 40040, Kind::Normal, 63475);
    menu->AppendSubMenu(select, LoadResString(63606));
    // This has to be a new menu at each call: it is extended here and then handed to the Edit
    // menu, which deletes it along with itself.
    wxMenu* convert = BuildConvertMenu();
    convert->AppendSeparator();
    for (int id : {40052, 33409})
        Append(convert, id);
    menu->AppendSubMenu(convert, GetConvertMenuTitle());
    menu->AppendSeparator();
    for (int id : {32792, 32771, 33339, 33345})
        Append(menu, id);
    for (int id : {40187, 40186})
        Append(menu, id, Kind::Check);
    menu->AppendSeparator();
    for (int id : {40046, 40045})
        Append(menu, id);
    return menu;
}

// These commands appear again, in other groups, in BuildScriptContextMenu, except 33315 and 33316.
// All of them are also in GetScriptViewMenuCommands, so a command added here usually needs a place
// in those two as well.
wxMenu* InsertMenu()
{
    auto* menu = new wxMenu;
    for (int id : {32772, 32773, 32775, 32774, 32776, 33357, 33358, 32997, 33052, 40091, 33428})
        Append(menu, id);
    menu->AppendSeparator();
    for (int id : {32820, 33383})
        Append(menu, id);
    menu->AppendSeparator();
    for (int id : {32777, 32778, 33055})
        Append(menu, id);
    menu->AppendSeparator();
    // The colour cues carry no menu text of their own: the colour's name serves.
    Append(menu, 33315, Kind::Normal, 125);
    Append(menu, 33316, Kind::Normal, 124);
    return menu;
}

wxMenu* ViewMenu()
{
    auto* menu = new wxMenu;
    Append(menu, 40049, Kind::Radio);
    Append(menu, 40050, Kind::Radio);
    menu->AppendSeparator();
    Append(menu, 33051, Kind::Check);
    menu->AppendSeparator();
    auto* decks = new wxMenu;
    // The same commands in the same order as kPaneCommands, which ties each one to its pane. 40104
    // below the separator is not in that table and carries no check mark.
    for (int id : {40035, 40100, 40101, 32908, 40102, 6965, 40105, 40051})
        Append(decks, id, Kind::Check);
    decks->AppendSeparator();
    Append(decks, 40104);
    menu->AppendSubMenu(decks, LoadResString(63609));
    auto* viewers = new wxMenu;
    Append(viewers, 33143, Kind::Normal, 41786);
    Append(viewers, 33144, Kind::Normal, 41787);
    Append(viewers, 33145, Kind::Normal, 41788);
    menu->AppendSubMenu(viewers, LoadResString(63101));
    auto* layouts = new wxMenu;
    // Check items, not radio items: the toolkit sends no command for a radio item that is
    // already marked, so choosing the layout in use could not put it back in order.
    Append(layouts, 40058, Kind::Check);
    Append(layouts, 40041, Kind::Check);
    menu->AppendSubMenu(layouts, LoadResString(63607));
    return menu;
}

wxMenu* PlayMenu()
{
    auto* menu = new wxMenu;
    for (int id : {32782, 32783, 32791, 32934})
        Append(menu, id);
    menu->AppendSeparator();
    // Logo, Black and Bars carry a check mark while the output shows them.
    for (int id : {8976, 8977, 8978})
        Append(menu, id, Kind::Check);
    Append(menu, 8979);
    menu->AppendSeparator();
    // The medium chosen in the play bar's "Now Playing" box.
    auto* media = new wxMenu;
    // The last arm of the choice takes whatever is left: 32815 gets 64960, 32813 gets 64961 and
    // 32811 falls through to 64962. An id added to the list needs its own arm, or it shows the
    // text of 32811. The second group below works the same way.
    for (int id : {32815, 32813, 32811})
        Append(media, id, Kind::Normal, static_cast<unsigned>(id == 32815 ? 64960 : id == 32813 ? 64961 : 64962));
    media->AppendSeparator();
    for (int id : {34787, 34785, 34786})
        Append(media, id, Kind::Normal, static_cast<unsigned>(id == 34787 ? 64963 : id == 34785 ? 64964 : 64965));
    menu->AppendSubMenu(media, LoadResString(63654));
    auto* modes = new wxMenu;
    // The order is that of kPlaybackCommands, where the position is the mode: 40064 is mode 0 and
    // 40070 is mode 5. 40069 is no mode; it sits in the Edit menu's selection popup.
    for (int id : {40064, 40065, 40066, 40067, 40068, 40070})
        Append(modes, id, Kind::Radio);
    menu->AppendSubMenu(modes, LoadResString(63608));
    menu->AppendSeparator();
    auto* display = new wxMenu;
    for (int id : {33027, 33028, 40005, 32985})
        Append(display, id, Kind::Check);
    display->AppendSeparator();
    for (int id : {33031, 33032})
        Append(display, id, Kind::Check);
    display->AppendSeparator();
    Append(display, 34813);
    menu->AppendSubMenu(display, LoadResString(63642));
    return menu;
}

wxMenu* ToolsMenu()
{
    auto* menu = new wxMenu;
    for (int id : {32821, 32822, 40001})
        Append(menu, id);
    menu->AppendSeparator();
    auto* library = new wxMenu;
    for (int id : {33385, 33386, 33340})
        Append(library, id);
    library->AppendSeparator();
    Append(library, 33388);
    menu->AppendSubMenu(library, LoadResString(63644));
    auto* editors = new wxMenu;
    // The range is closed, so this gives eight items, 40178 to 40185, each labelled by the string
    // of its own number.
    for (int id = 40178; id <= 40185; ++id)
        Append(editors, id);
    menu->AppendSubMenu(editors, LoadResString(63643));
    menu->AppendSeparator();
    for (int id : {33419, 33415})
        Append(menu, id);
    menu->AppendSeparator();
    Append(menu, 35001);
    return menu;
}

wxMenu* HelpMenu()
{
    auto* menu = new wxMenu;
    // Help Topics opens the book at its start; F1 asks for the topic of what is open.
    Append(menu, 57667);
    menu->AppendSeparator();
    for (int id : {991, 14575})
        Append(menu, id);
    menu->AppendSeparator();
    for (int id : {7896, 33351})
        Append(menu, id);
    menu->AppendSeparator();
    Append(menu, 57664);
    return menu;
}

} // namespace

// Only kScriptMenuSections changes the result, by adding the two check items; any other id gives
// the menu without them. The menu is not attached to a window here, so the caller has to delete it
// after showing it.
wxMenu* BuildScriptContextMenu(int menuId)
{
    auto* menu = new wxMenu;
    // Some commands carry a text of their own for this menu: 32791 shows string 63470 here but its
    // own string in the Play menu.
    Append(menu, 32791, Kind::Normal, 63470);
    menu->AppendSeparator();
    auto* insert = new wxMenu;
    for (int id : {32773, 32775, 32772})
        Append(insert, id);
    insert->AppendSeparator();
    for (int id : {32774, 32997})
        Append(insert, id);
    auto* video = new wxMenu;
    for (int id : {32776, 33358, 33357})
        Append(video, id);
    insert->AppendSubMenu(video, LoadResString(63473));
    for (int id : {33052, 33428, 40091})
        Append(insert, id);
    insert->AppendSeparator();
    Append(insert, 32820);
    insert->AppendSeparator();
    Append(insert, 33055);
    auto* control = new wxMenu;
    for (int id : {32777, 33383})
        Append(control, id);
    insert->AppendSubMenu(control, LoadResString(63474));
    Append(insert, 32778);
    menu->AppendSubMenu(insert, LoadResString(63613));
    menu->AppendSeparator();
    Append(menu, 32771);
    menu->AppendSeparator();
    if (menuId == kScriptMenuSections) {
        for (int id : {40187, 40186})
            Append(menu, id, Kind::Check);
        menu->AppendSeparator();
    }
    Append(menu, 33345);
    menu->AppendSeparator();
    for (int id : {57635, 57634, 57637})
        Append(menu, id);
    menu->AppendSeparator();
    Append(menu, 57632);
    menu->AppendSeparator();
    Append(menu, 57642, Kind::Normal, 63471);
    menu->AppendSeparator();
    Append(menu, 33339);
    menu->AppendSeparator();
    Append(menu, 32792, Kind::Normal, 63472);
    return menu;
}

namespace {
// A plain function pointer keeps the table constexpr. Lambdas without captures convert to it,
// which lets builders that need no manager share the signature.
struct MainMenuPopup {
    unsigned titleId;
    wxMenu* (*build)(wxDocManager* manager);
};

// The order here is the order on the menu bar and the index that the functions below take: File is
// 0, View is 2, Insert is 3. Moving a row changes what a stored index means. 63613 also titles the
// Insert popup of the context menu.
constexpr MainMenuPopup kMainMenuPopups[] = {
    {63600, &FileMenu},
    {63601, [](wxDocManager*) { return EditMenu(); }},
    {63602, [](wxDocManager*) { return ViewMenu(); }},
    {63613, [](wxDocManager*) { return InsertMenu(); }},
    {63603, [](wxDocManager*) { return PlayMenu(); }},
    {63604, [](wxDocManager*) { return ToolsMenu(); }},
    {63605, [](wxDocManager*) { return HelpMenu(); }},
};
} // namespace

int GetMainMenuPopupCount()
{
    return static_cast<int>(std::size(kMainMenuPopups));
}

wxString GetMainMenuPopupTitle(int index)
{
    return index >= 0 && index < GetMainMenuPopupCount() ? LoadResString(kMainMenuPopups[index].titleId) : wxString();
}

// Builds a new menu at each call and leaves it to the caller. An index outside the table, such as
// -1 or 7, gives a null pointer, just as the title function gives an empty string.
wxMenu* BuildMainMenuPopup(int index, wxDocManager* manager)
{
    return index >= 0 && index < GetMainMenuPopupCount() ? kMainMenuPopups[index].build(manager) : nullptr;
}

// The bar takes over every popup and deletes it with itself.
wxMenuBar* BuildMainMenuBar(wxDocManager* manager)
{
    auto* bar = new wxMenuBar;
    for (int i = 0; i < GetMainMenuPopupCount(); ++i)
        bar->Append(BuildMainMenuPopup(i, manager), GetMainMenuPopupTitle(i));
    return bar;
}

// Built at the first call and kept, so the reference stays valid. 33409 comes from the convert
// popup of the Edit menu.
const std::vector<int>& GetScriptViewMenuCommands()
{
    static const std::vector<int> ids{57643, 57644, 57635, 57634, 57637, 57632, 57642, 32792, 32771, 33339,
                                      33345, 40187, 40186, 32772, 32773, 32774, 32775, 32776, 32777, 32778,
                                      32820, 32997, 33052, 33055, 33357, 33358, 33383, 33428, 40091, 33315,
                                      33316, 33409};
    return ids;
}

const std::vector<int>& GetUnavailableMenuCommands()
{
    // Find: the Edit menu carries it, and no command of the program answers it.
    static const std::vector<int> ids{57636};
    return ids;
}
