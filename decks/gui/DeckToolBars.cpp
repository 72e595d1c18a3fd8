/*
 * Builds the decks' template combo and advanced tool bars, and runs their pop-up menus. A bar
 * subclass adds its controls in its constructor and calls Finish last; FillTemplates then copies a
 * gallery's rows into the combo, so an index means the same template in both. The operator's
 * choice in the combo is posted to the deck as an event, and SelectTemplate hands an index on to
 * the gallery. Deck menus are built from a command list and a state object, with command ids
 * mapped into the toolkit's range before showing and mapped back afterwards.
 */
#include "decks/gui/DeckToolBars.h"

#include "base/CommandIds.h"
#include "base/HelpTopics.h"
#include "dialogs/model/TemplateDialogs.h"
#include "platform/StringTable.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>

#include <array>

wxDEFINE_EVENT(EVT_DECK_TEMPLATE_CHOSEN, wxCommandEvent);

namespace {

constexpr unsigned kAdvancedBarTitle = 60207;
constexpr unsigned kTemplateHelpContextId = helptopic::kTemplates;
constexpr int kSetDefaultTemplate = 33160;
constexpr int kTemplateHelp = 33162;
// The position in both arrays is the play mode, so they must keep the same length and order: mode
// 2 is item 6640 with the caption "A". The item numbers also serve as the string ids of the menu
// labels.
constexpr std::array<int, 5> kPlayModeItems{6630, 6635, 6640, 6645, 6650};
constexpr std::array<const char*, 5> kPlayModeCaptions{"N", "M", "A", "L", "S"};

// One answer shared by all decks, created on first use. While it is empty, real menus are shown.
std::function<int(const wxMenu&)>& DeckMenuAnswer()
{
    static std::function<int(const wxMenu&)> answer;
    return answer;
}

// The menu at a screen point over the deck, or the tests' answer in place of the operator.
int PopUpMenuAt(wxWindow* deck, wxMenu& menu, const wxPoint& screen)
{
    if (DeckMenuAnswer())
        return DeckMenuAnswer()(menu);
    // The toolkit takes a position in the deck's client coordinates and returns wxID_NONE when the
    // menu is dismissed.
    return deck->GetPopupMenuSelectionFromUser(menu, deck->ScreenToClient(screen));
}

} // namespace

// ---------------------------------------------------------------- template combo

CTemplateComboBox::CTemplateComboBox(wxWindow* parent, wxWindowID id, wxWindow* owner, int width)
    : wxComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr, wxCB_DROPDOWN),
      m_owner(owner)
{
    // Only the operator's choices reach the owner: code selects through SetCurSelQuiet.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        e.Skip();
        if (!m_notify || !m_owner)
            return;
        // Allocated on the heap because wxQueueEvent takes ownership. The deck handles it later,
        // outside the combo's own event, and gets the index as it was when the choice was made.
        auto* chosen = new wxCommandEvent(EVT_DECK_TEMPLATE_CHOSEN, GetId());
        chosen->SetInt(GetSelection());
        chosen->SetEventObject(this);
        wxQueueEvent(m_owner->GetEventHandler(), chosen);
    });
}

void CTemplateComboBox::SetCurSelQuiet(int index)
{
    if (index == GetSelection())
        return;
    // The flag is off just for this call, so a selection event sent from within it goes no further
    // than the handler above.
    m_notify = false;
    SetSelection(index);
    m_notify = true;
}

// ---------------------------------------------------------------- advanced tool bars

CBaseAdvancedToolBars::CBaseAdvancedToolBars(wxWindow* deck) : m_deck(deck)
{
    // The bar is a child window of the deck, which destroys it; this object merely keeps the
    // pointer and must not use it after the deck is gone.
    m_toolBar = new wxAuiToolBar(deck, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_PLAIN_BACKGROUND);
    // ShowBarListMenu shows this name as the bar's entry.
    m_toolBar->SetName(StringTable::Load(kAdvancedBarTitle));
}

CBaseAdvancedToolBars::~CBaseAdvancedToolBars() = default;

// The first caption matches the initial play mode 0. The flag set at the end is what lets
// ShowPlayModeMenu open its menu.
void CBaseAdvancedToolBars::AddPlayModeButton()
{
    m_playModeButton = new wxButton(m_toolBar, kAdvancedPlayMode, kPlayModeCaptions[0], wxDefaultPosition,
                                    wxDefaultSize, wxBU_EXACTFIT);
    m_playModeButton->SetToolTip(StringTable::Load(41856));
    m_toolBar->AddControl(m_playModeButton);
    m_hasPlayModeMenu = true;
}

// Forms a pair with the background button: SetNormalMode does nothing unless both have been added.
void CBaseAdvancedToolBars::AddNormalButton()
{
    m_normalButton = new wxToggleButton(m_toolBar, kAdvancedNormal, StringTable::Load(60239), wxDefaultPosition,
                                        wxDefaultSize, wxBU_EXACTFIT);
    m_normalButton->SetToolTip(StringTable::Load(60239));
    m_toolBar->AddControl(m_normalButton);
}

void CBaseAdvancedToolBars::AddBackgroundButton()
{
    m_backgroundButton = new wxToggleButton(m_toolBar, kAdvancedBackground, StringTable::Load(60240),
                                            wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_backgroundButton->SetToolTip(StringTable::Load(50179));
    m_toolBar->AddControl(m_backgroundButton);
}

void CBaseAdvancedToolBars::AddTemplateControls()
{
    const wxSize icon = m_toolBar->FromDIP(wxSize(16, 16));
    m_toolBar->AddTool(kAdvancedTemplateOptions, StringTable::Load(42766),
                       wxArtProvider::GetBitmapBundle(wxART_LIST_VIEW, wxART_TOOLBAR, icon), StringTable::Load(42766));
    // The combo's parent is the tool bar but its owner is the deck, so the chosen-template event
    // goes straight to the deck.
    m_templateCombo = new CTemplateComboBox(m_toolBar, kAdvancedTemplateCombo, m_deck, m_toolBar->FromDIP(120));
    m_toolBar->AddControl(m_templateCombo);
    m_hasTemplateMenu = true;
}

// Comes after the last control has been added: Realize works out the bar's layout from the items
// present at that moment.
void CBaseAdvancedToolBars::Finish()
{
    m_toolBar->Realize();
    m_toolBar->Show();
}

void CBaseAdvancedToolBars::ShowToolBar(bool show)
{
    if (!m_toolBar)
        return;
    m_toolBar->Show(show);
    // The deck arranges its children again, so the room of a hidden bar is given up and that of a
    // shown one is found.
    if (wxWindow* parent = m_toolBar->GetParent())
        parent->Layout();
}

void CBaseAdvancedToolBars::SetPlayMode(int mode)
{
    if (mode < 0 || mode >= static_cast<int>(kPlayModeItems.size()))
        return;
    // The mode is kept even on a bar without the button. With a button, mode 2 shows "A" and the
    // tooltip string 952.
    m_playMode = mode;
    if (m_playModeButton) {
        m_playModeButton->SetLabel(kPlayModeCaptions[static_cast<size_t>(mode)]);
        m_playModeButton->SetToolTip(StringTable::Load(950u + static_cast<unsigned>(mode)));
    }
}

void CBaseAdvancedToolBars::ShowPlayModeMenu(const wxPoint& screen, int* mode)
{
    if (m_hasPlayModeMenu) {
        wxMenu menu;
        for (size_t i = 0; i < kPlayModeItems.size(); ++i) {
            menu.AppendRadioItem(kPlayModeItems[i], StringTable::Load(static_cast<unsigned>(kPlayModeItems[i])));
            if (static_cast<int>(i) == m_playMode)
                menu.Check(kPlayModeItems[i], true);
        }
        // A dismissed menu returns wxID_NONE, which equals none of the items, so the mode stays as
        // it was.
        const int chosen = m_deck->GetPopupMenuSelectionFromUser(menu, m_deck->ScreenToClient(screen));
        for (size_t i = 0; i < kPlayModeItems.size(); ++i)
            if (kPlayModeItems[i] == chosen)
                SetPlayMode(static_cast<int>(i));
    }
    // Callers may pass null. The current mode is also reported when the menu was dismissed or the
    // bar has none.
    if (mode && m_playMode != -1)
        *mode = m_playMode;
}

// Keeps the two toggles opposite to each other. SetValue sends no toggle event, so the deck is not
// told.
void CBaseAdvancedToolBars::SetNormalMode(bool normal)
{
    if (!m_normalButton || !m_backgroundButton)
        return;
    m_normalButton->SetValue(normal);
    m_backgroundButton->SetValue(!normal);
}

void CBaseAdvancedToolBars::FillTemplates(CChildTemplateDialog* gallery)
{
    if (!m_templateCombo || !gallery)
        return;
    m_templateCombo->Clear();
    // The gallery is kept without ownership for SelectTemplate and the template menu, so it must
    // outlive its use here.
    m_gallery = gallery;
    for (const TemplateGalleryRow& row : gallery->GetRows())
        m_templateCombo->Append(row.name);
    // Clear has left no selection, so the quiet call takes effect even for the index selected
    // before. A gallery without a selection (-1) falls back to entry 0.
    if (m_templateCombo->GetCount() > 0)
        m_templateCombo->SetCurSelQuiet(std::max(0, gallery->GetSelection()));
}

wxString CBaseAdvancedToolBars::GetTemplateName(int index) const
{
    if (!m_templateCombo || index < 0 || index >= static_cast<int>(m_templateCombo->GetCount()))
        return wxString();
    return m_templateCombo->GetString(static_cast<unsigned>(index));
}

void CBaseAdvancedToolBars::SelectTemplate(int index, bool apply)
{
    if (!m_gallery || !m_templateCombo)
        return;
    // Set first, because the calls below are not given the index and work on the gallery's own
    // selection.
    m_gallery->SetSelection(index);
    if (apply)
        m_gallery->ApplySelectedTemplate(true);
    else
        m_gallery->OnTemplateSelected();
}

void CBaseAdvancedToolBars::ShowTemplateMenu(const wxPoint& screen)
{
    if (!m_hasTemplateMenu)
        return;
    // The commands lie above the toolkit's range of menu ids: the menu carries mapped ids.
    wxMenu menu;
    menu.Append(MapCommandId(kSetDefaultTemplate), StringTable::Load(kSetDefaultTemplate));
    menu.AppendSeparator();
    menu.Append(MapCommandId(kTemplateHelp), StringTable::Load(kTemplateHelp));
    menu.Enable(MapCommandId(kSetDefaultTemplate), m_gallery != nullptr);
    menu.Enable(MapCommandId(kTemplateHelp), static_cast<bool>(help));
    const int picked = PopUpMenuAt(m_deck, menu, screen);
    // wxID_NONE is not a mapped id and must not go through the unmapping.
    const int chosen = picked == wxID_NONE ? wxID_NONE : UnmapCommandId(picked);
    // The gallery is tested again although the item is disabled without one: the tests' answer can
    // return any id.
    if (chosen == kSetDefaultTemplate && m_gallery) {
        m_gallery->OnSetAsDefaultTemplate();
        // The gallery lists the new default first; the combo copies its list.
        FillTemplates(m_gallery);
    }
    else if (chosen == kTemplateHelp && help)
        help(static_cast<int>(kTemplateHelpContextId));
}

CBibleAdvancedToolBars::CBibleAdvancedToolBars(wxWindow* deck) : CBaseAdvancedToolBars(deck)
{
    AddTemplateControls();
    Finish();
}

CFileAdvancedToolBars::CFileAdvancedToolBars(wxWindow* deck) : CBaseAdvancedToolBars(deck)
{
    AddNormalButton();
    AddBackgroundButton();
    AddTemplateControls();
    Finish();
}

// ---------------------------------------------------------------- menus

void SetDeckMenuAnswer(std::function<int(const wxMenu& menu)> answer)
{
    DeckMenuAnswer() = std::move(answer);
}

// Builds the menu from the item list, shows it, and lets the state follow the choice before the
// command is returned. Nothing is carried out here; ShowDeckMenu does that.
int PopUpDeckMenu(wxWindow* deck, int menuId, CDeckMenuState& state, const wxPoint& screen)
{
    // The menus' command ids lie above the toolkit's range: the menu carries mapped ids.
    wxMenu menu;
    for (int item : DeckMenuItems(menuId)) {
        // A 0 in the list stands for a separator; one before the first item is dropped.
        if (item == 0) {
            if (menu.GetMenuItemCount() > 0)
                menu.AppendSeparator();
            continue;
        }
        const int id = MapCommandId(item);
        const wxString label = StringTable::Load(DeckMenuLabelId(menuId, item));
        // An item that carries a mark must be named here, since the toolkit accepts Check just for
        // checkable items.
        const bool checkable = item == kDeckMenuAdvancedBar || item == kDeckMenuCrossfadeBar ||
                               item == kDeckMenuSingleColumn || item == kDeckMenuDualColumn ||
                               item == CSongDeckMenu::kSearch;
        if (checkable)
            menu.AppendCheckItem(id, label);
        else
            menu.Append(id, label);
        if (checkable)
            menu.Check(id, state.IsChecked(item));
        menu.Enable(id, state.IsEnabled(item));
    }
    const int picked = PopUpMenuAt(deck, menu, screen);
    const int chosen = picked == wxID_NONE ? wxID_NONE : UnmapCommandId(picked);
    // Done before returning, so that ShowDeckMenu carries out the command with the marks already
    // changed.
    if (chosen != wxID_NONE)
        state.Choose(chosen);
    return chosen;
}

int ShowDeckMenu(wxWindow* deck, int menuId, CDeckMenuState& state, const wxPoint& screen, const DeckMenuTarget& target)
{
    // Help and Close Deck are enabled by whether the target has a handler for them, set anew each
    // time the menu opens.
    state.SetState(kDeckMenuHelp, false, static_cast<bool>(target.help));
    state.SetState(kDeckMenuCloseDeck, false, static_cast<bool>(target.closePane));
    const int chosen = PopUpDeckMenu(deck, menuId, state, screen);
    if (chosen != wxID_NONE)
        ExecuteDeckMenuCommand(chosen, state, target);
    return chosen;
}

bool IsPaneMenuEvent(wxWindow* pane, const wxEvent& event)
{
    // Context-menu events travel up from child windows but keep the window they began in as their
    // event object.
    return event.GetEventObject() == pane;
}

void BindPaneDeckMenu(wxWindow* pane, std::function<void(const wxPoint& screen)> show)
{
    pane->Bind(wxEVT_CONTEXT_MENU, [pane, show = std::move(show)](wxContextMenuEvent& event) {
        if (!IsPaneMenuEvent(pane, event)) {
            event.Skip();
            return;
        }
        show(event.GetPosition() == wxDefaultPosition ? pane->ClientToScreen(wxPoint(0, 0)) : event.GetPosition());
    });
}

void ShowBarListMenu(wxWindow* deck, const std::vector<wxAuiToolBar*>& bars)
{
    wxMenu menu;
    for (size_t i = 0; i < bars.size(); ++i) {
        // Ids are the position plus one, so the second bar has id 2 and is bars[1]. A dismissed
        // menu gives a negative id, which the range test below turns away.
        menu.AppendCheckItem(static_cast<int>(i) + 1, bars[i]->GetName());
        menu.Check(static_cast<int>(i) + 1, bars[i]->IsShown());
    }
    const int chosen = deck->GetPopupMenuSelectionFromUser(menu);
    if (chosen < 1 || chosen > static_cast<int>(bars.size()))
        return;
    wxAuiToolBar* bar = bars[static_cast<size_t>(chosen) - 1];
    bar->Show(!bar->IsShown());
    deck->Layout();
}
