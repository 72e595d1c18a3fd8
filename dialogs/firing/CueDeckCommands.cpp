/*
 * Ties a deck window to its cue engine: menu choices, key presses and finished label edits go in
 * as engine calls, and the enabled and checked state of each command comes back through update
 * events. The menu builder and the bindings both pass their ids through MapCommandId, which is how
 * a chosen entry finds its handler. The handlers keep plain pointers to the engine, the list and
 * the window, so all three must live as long as events can arrive. The clipboard class puts the
 * window system's clipboard behind the engine's interface.
 */
#include "dialogs/firing/CueDeckCommands.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "dialogs/firing/CueListCtrl.h"
#include "model/Item.h"
#include "model/ItemClipboard.h"
#include "model/gui/ItemClipboardGui.h"

#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/window.h>

namespace {

// Labels of the deck menus (their own texts: the main menu's differ).
enum : unsigned {
    // These are string resource numbers that count up by one, so a new name in the middle would
    // shift the label of every later entry. kTextInsertFirst comes out as 64719, and its eleven
    // labels run to 64729, just below kTextDeleteCue.
    kTextThumbnails = 64700,
    kTextIcons,
    kTextList,
    kTextArrangeBy,
    kTextNumber,
    kTextName,
    kTextType,
    kTextModified,
    kTextCut,
    kTextCopy,
    kTextPaste,
    kTextDelete,
    kTextSelectAll,
    kTextCopyToScript,
    kTextMoveToScript,
    kTextEditCue,
    kTextRename,
    kTextClone,
    kTextInsert,
    kTextInsertFirst,   // the eleven entries of the Insert submenu follow
};
constexpr unsigned kTextInsertSound = 33093;
constexpr unsigned kTextDeleteCue = 64730;
constexpr unsigned kTextPlay = 73200;
// Plays the selected cue; the deck that shows the menu runs it.
constexpr int kPlayCueId = 1023;

// The order is that of the labels from kTextInsertFirst: 32795 gets text 64719 and 40093, the
// eleventh, gets 64729. An id added here needs its label at the same place in the run, and an
// entry in kDeckCommandIds to reach the engine.
constexpr int kInsertIds[] = {32795, 32796, 32797, 32798, 32799, 33360, 33361, 32925, 33033, 33053, 40093};

// Every command id a deck window forwards to its engine.
constexpr int kDeckCommandIds[] = {
    4099,  4100,  4101,  4103,  4104,  4105,  4106,  1025,  57635, 1026,  57634, 1027,  57637, 57632, 57642,
    33296, 33295, 32806, 33346, 32803, 32795, 32796, 32797, 32798, 32799, 33360, 33361, 32925, 33033, 33053,
    40093, 33076, 33078, 33269, 33093,
};

// Takes the plain command number and maps it here, so callers must not map it first.
void Append(wxMenu& menu, int id, unsigned text, wxItemKind kind = wxITEM_NORMAL)
{
    menu.Append(MapCommandId(id), LoadResString(text), wxString(), kind);
}

void AppendViews(wxMenu& menu)
{
    // The view entries are check items because the update handler sets a mark only on checkable
    // ones. No mark is set here; the engine supplies it.
    Append(menu, 4099, kTextThumbnails, wxITEM_CHECK);
    Append(menu, 4100, kTextIcons, wxITEM_CHECK);
    Append(menu, 4101, kTextList, wxITEM_CHECK);
    auto* arrange = new wxMenu;
    Append(*arrange, 4103, kTextNumber, wxITEM_CHECK);
    Append(*arrange, 4104, kTextName, wxITEM_CHECK);
    Append(*arrange, 4105, kTextType, wxITEM_CHECK);
    Append(*arrange, 4106, kTextModified, wxITEM_CHECK);
    menu.AppendSubMenu(arrange, LoadResString(kTextArrangeBy));
}

void AppendInsert(wxMenu& menu)
{
    auto* insert = new wxMenu;
    unsigned text = kTextInsertFirst;
    for (int id : kInsertIds)
        Append(*insert, id, text++);
    menu.AppendSubMenu(insert, LoadResString(kTextInsert));
}

} // namespace

// ---- clipboard ----

bool CCueClipboardWx::PutCueBlock(const std::vector<uint8_t>& block)
{
    return PutClipboardBlock(GetScriptClipboardFormat(), block);
}

bool CCueClipboardWx::GetCueBlock(std::vector<uint8_t>& block)
{
    return ReadClipboardBlock(GetScriptClipboardFormat(), block);
}

std::vector<wxString> CCueClipboardWx::GetFiles()
{
    return ClipboardFiles();
}

bool CCueClipboardWx::HasCuesOrFiles()
{
    // From the cache: an enabling check must not wait on the window system.
    const ClipboardOffer& offer = CachedClipboardOffer();
    // The answer is only as fresh as the cached offer; GetCueBlock and GetFiles do the actual
    // reading.
    return offer.cues || offer.files;
}

// ---- menus ----

std::unique_ptr<wxMenu> BuildCueDeckMenu(int menuId)
{
    if (menuId == IDR_PLAYLIST_MENU) {
        // The audio deck's list: one menu with and without a selection.
        auto menu = std::make_unique<wxMenu>();
        Append(*menu, 33093, kTextInsertSound);
        Append(*menu, 33269, kTextDeleteCue);
        Append(*menu, 33076, kTextCopyToScript);
        Append(*menu, 33078, kTextEditCue);
        return menu;
    }
    // Null tells the context menu handler to leave the event to the list.
    if (menuId != IDR_CUEBOX_MENU && menuId != IDR_CUEBOX_SELECTED_MENU)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    if (menuId == IDR_CUEBOX_SELECTED_MENU) {
        Append(*menu, kPlayCueId, kTextPlay);
        menu->AppendSeparator();
        Append(*menu, 1025, kTextCut);
        Append(*menu, 1026, kTextCopy);
    }
    // Paste stands outside both selection blocks because it needs no selected cue; without one the
    // menu starts here.
    Append(*menu, 1027, kTextPaste);
    if (menuId == IDR_CUEBOX_SELECTED_MENU) {
        Append(*menu, 57632, kTextDelete);
        menu->AppendSeparator();
        Append(*menu, 33296, kTextCopyToScript);
        Append(*menu, 33295, kTextMoveToScript);
        menu->AppendSeparator();
        Append(*menu, 32806, kTextEditCue);
        Append(*menu, 33346, kTextRename);
        Append(*menu, 32803, kTextClone);
    }
    Append(*menu, 57642, kTextSelectAll);
    menu->AppendSeparator();
    AppendInsert(*menu);
    menu->AppendSeparator();
    AppendViews(*menu);
    return menu;
}

// ---- commands ----

void BindCueDeckCommands(wxWindow& window, CCueEngine& engine, CCueListCtrl& list, int sourceId)
{
    CCueEngine* e = &engine;
    for (int id : kDeckCommandIds) {
        // The lambda holds the unmapped id, so the engine sees the plain number whatever
        // MapCommandId made of it for the window system.
        window.Bind(wxEVT_MENU, [e, id](wxCommandEvent&) { e->OnEditCommand(id); }, MapCommandId(id));
        window.Bind(
            wxEVT_UPDATE_UI,
            [e, id](wxUpdateUIEvent& event) {
                // Both flags start false, so a command the engine leaves untouched is shown
                // disabled and unmarked.
                bool enabled = false, checked = false;
                e->OnUpdateEditCommand(id, enabled, checked);
                event.Enable(enabled);
                if (event.IsCheckable())
                    event.Check(checked);
            },
            MapCommandId(id));
    }

    // The deck's own context menus pop up over the window that takes their commands;
    // other menu ids go to the list's own handling.
    CCueListCtrl* l = &list;
    wxWindow* w = &window;
    list.Bind(wxEVT_CONTEXT_MENU, [l, w](wxContextMenuEvent& event) {
        // The list is asked at each opening, so the menu follows its state at that moment.
        std::unique_ptr<wxMenu> menu = BuildCueDeckMenu(l->GetContextMenuId());
        if (!menu) {
            event.Skip();
            return;
        }
        // A menu opened from the keyboard may carry no position. The default is passed on as it
        // is, since converting it would turn the marker into an ordinary point.
        const wxPoint at = event.GetPosition() == wxDefaultPosition ? wxDefaultPosition
                                                                     : w->ScreenToClient(event.GetPosition());
        // PopupMenu returns only after the menu has closed, so the local pointer can own it.
        w->PopupMenu(menu.get(), at);
    });

    // The deck names the cue when its label edit ends.
    list.Bind(wxEVT_LIST_END_LABEL_EDIT, [e, &window](wxListEvent& event) {
        const int row = static_cast<int>(event.GetIndex());
        CMainItem* cue = e->Rows().GetItem(row);
        // A cancelled edit, a row without a cue and an empty name are all vetoed, which keeps the
        // old label and leaves the cue as it was.
        if (event.IsEditCancelled() || !cue || event.GetLabel().empty()) {
            event.Veto();
            return;
        }
        cue->SetTitle(event.GetLabel());
        e->Rows().NotifyChanged(row);
        // A new name can move the row only when the deck is sorted by name. The sort waits until
        // this event is over, so rows don't change places while the list is still ending its edit.
        if (e->GetSortKey() == CueSortName)
            window.CallAfter([e] { e->SortRows(); });
        if (auto* deck = dynamic_cast<ICueDeckWindow*>(&window))
            deck->SetDocumentModified();
    });

    if (engine.GetDeckKind() != CueListSoundPlaylist)
        return;
    // The hook sees a key before the list's own handling does. Keys the engine turns down are
    // skipped so that the list still gets them. Ctrl counts only without Alt, which keeps Ctrl+Alt
    // combinations from acting as Ctrl shortcuts.
    list.Bind(wxEVT_CHAR_HOOK, [e, sourceId](wxKeyEvent& event) {
        if (!e->OnAudioDeckKey(event.GetKeyCode(), event.ControlDown() && !event.AltDown(), sourceId))
            event.Skip();
    });
}
