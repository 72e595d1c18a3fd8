/*
 * Gives the text, lyric or Bible cue in the context's copy a tool bar that adds, removes and
 * changes its pages. A click or menu choice arrives in OnTool, which opens a split button's menu
 * or, where IsCommandEnabled allows it, passes the command to the subclass's RunCommand. That
 * changes the copy through shared rule functions, and NotifyBox tells the box. Menus are built
 * anew on each opening; m_tips keeps the tips of the last one for OnHighlight. Buttons and m_tips
 * use the program's own command ids and menu entries the toolkit's, so ids are mapped going into a
 * menu and unmapped coming back.
 */
#include "cueeditor/box/gui/ObjectBars.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/ThemedToolBar.h"
#include "decks/BibleCue.h"
#include "decks/BiblePassage.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/ObjectBarRules.h"
#include "cueeditor/box/gui/CueBoxViews.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/box/gui/PropertiesPreview.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "library/LyricStanzaEditing.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr unsigned kTextBarTitle = 60202;     // "Oblect ToolBar"
constexpr unsigned kLyricBarTitle = 60203;    // "Lyric Oblect ToolBar"
constexpr unsigned kTipAddBlank = 60028, kTipDeleteFromPlayOrder = 60029, kTipAddVerse = 60030,
                   kTipAddStanza = 60031, kTipRemoveFromPlayOrder = 60032;
constexpr unsigned kAddAll = 60080, kPreviousVerse = 60081, kNextVerse = 60082;
constexpr unsigned kAskDeleteStanza = 51829, kAskDeleteObject = 39924;
// Captions of the bars' buttons and menus, written by this program's developers.
enum : unsigned {
    kCaptionAdd = 67700, kCaptionAddStanza = 67701, kCaptionNew = 67702, kCaptionStanza = 67703,
    kCaptionTitle = 67704, kCaptionBlank = 67705, kCaptionRename = 67706, kCaptionDuplicate = 67707,
    kCaptionDelete = 67708,
};
// Doubled after scaling in OnSetSelected: where ScaleByDpi leaves 10 as it is, a pointer at x 500
// puts the tip at x 520, clear of the pointer.
constexpr int kTipDistance = 10;

wxBitmap BarArt(int id)
{
    const wxSize size(ScaleByDpi(16), ScaleByDpi(16));
    // An id without a case here gets the minus picture, so a new adding button needs its own case.
    switch (id) {
    case CObjectBarText::kAdd: case kLyricAddStanza: case kBibleAdd:
        return wxArtProvider::GetBitmap(wxART_PLUS, wxART_TOOLBAR, size);
    default: return wxArtProvider::GetBitmap(wxART_MINUS, wxART_TOOLBAR, size);
    }
}

} // namespace

// ---------------------------------------------------------------- tip entries

void CToolTipControl::OnSetSelected(bool selected, wxWindow* owner)
{
    // An entry with an empty tip counts as not selected, so moving onto it leaves no floating
    // window. OnHighlight also comes here for entries whose window has not been created yet.
    if (!selected || m_tip.empty()) {
        m_window.Hide();
        m_window.Destroy();
        return;
    }
    m_window.Create(m_id, false, owner);
    m_window.SetText(m_tip);
    // Beside the pointer, which lies over the highlighted entry.
    const wxPoint at = wxGetMousePosition();
    m_window.Show(at.x + ScaleByDpi(kTipDistance) * 2, at.y, 0);
}

// ---------------------------------------------------------------- base

CObjectBar::CObjectBar(wxWindow* parent, CueEditContext* context) : CBaseBar(parent), m_context(context)
{
    // The tool bar's clicks and the choices in a popped-up menu both arrive as wxEVT_MENU, so one
    // handler serves both.
    Bind(wxEVT_MENU, &CObjectBar::OnTool, this);
    Bind(wxEVT_MENU_HIGHLIGHT, &CObjectBar::OnHighlight, this);
    Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
        event.Skip();
        for (auto& [id, tip] : m_tips)
            tip->OnSetSelected(false, this);
    });
}

CObjectBar::~CObjectBar() = default;

// Has to be called from the subclass's constructor body: there the virtual IsCommandEnabled and
// the dynamic_cast below already see the subclass, while in CObjectBar's own constructor
// IsCommandEnabled would still be pure virtual.
void CObjectBar::Build(unsigned title, const std::vector<int>& buttons, const std::vector<int>& dropDown)
{
    m_bar = new CThemedToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORZ_LAYOUT | wxAUI_TB_TEXT);
    m_bar->SetName(LoadResString(title));
    m_bar->SetToolBitmapSize(wxSize(ScaleByDpi(16), ScaleByDpi(16)));
    bool first = true;
    for (int id : buttons) {
        if (id == 0) {
            m_bar->AddSeparator();
            continue;
        }
        unsigned tip = 0, caption = 0;
        switch (id) {
        case CObjectBarText::kAdd: tip = kTipAddBlank; caption = kCaptionAdd; break;
        case CObjectBarText::kRemove: tip = kTipDeleteFromPlayOrder; break;
        case kLyricAddStanza: tip = kTipAddStanza; caption = kCaptionAddStanza; break;
        case kBibleAdd: tip = kTipAddVerse; caption = kCaptionAdd; break;
        // An id without a case of its own is taken for a remove button, and its tip depends on
        // whether this is the lyric bar.
        default: tip = dynamic_cast<CObjectBarLyric*>(this) ? kTipRemoveFromPlayOrder : kTipDeleteFromPlayOrder; break;
        }
        // The first button shows its caption beside its icon.
        m_bar->AddTool(id, first && caption ? LoadResString(caption) : wxString(), BarArt(id), LoadResString(tip));
        // The separator branch skips this line, so a leading separator would not cost the first
        // button its caption.
        first = false;
        if (std::find(dropDown.begin(), dropDown.end(), id) != dropDown.end())
            m_bar->SetToolDropDown(id, true);
    }
    m_bar->Realize();
    m_bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &CObjectBar::OnDropDown, this);
    AddRow(m_bar);
    SetReady();
    UpdateButtons();
    // Enabling follows the copy's current page, which the tree and the preview change.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(IsCommandEnabled(UnmapCommandId(event.GetId()))); });
}

// Compares each tool with IsCommandEnabled and touches just those that differ, so a call that
// finds nothing changed causes no repaint.
void CObjectBar::UpdateButtons()
{
    if (!m_bar)
        return;
    bool changed = false;
    for (size_t i = 0; i < m_bar->GetToolCount(); ++i) {
        wxAuiToolBarItem* item = m_bar->FindToolByIndex(static_cast<int>(i));
        if (!item || item->GetKind() == wxITEM_SEPARATOR)
            continue;
        const bool enabled = IsCommandEnabled(item->GetId());
        if (m_bar->GetToolEnabled(item->GetId()) != enabled) {
            m_bar->EnableTool(item->GetId(), enabled);
            changed = true;
        }
    }
    if (changed)
        m_bar->Refresh();
}

void CObjectBar::NotifyBox(bool caption)
{
    if (wxWindow* box = wxGetTopLevelParent(this))
        SendCuePageNotify(box, NotifyRefresh | NotifyLight | (caption ? unsigned(NotifyCaption) : 0u));
}

// ProcessEvent runs the handlers before it returns, so whatever the box stores into the copy is
// there when the calling command goes on to change it.
void CObjectBar::NotifyBeforeChange()
{
    wxWindow* box = wxGetTopLevelParent(this);
    if (!box)
        return;
    wxCommandEvent event(EVT_CUE_OBJECT_BAR_CHANGE);
    event.SetEventObject(this);
    box->GetEventHandler()->ProcessEvent(event);
}

// The menu gets the mapped id while m_tips is keyed by the plain one. The returned pointer belongs
// to m_tips and dies when the next menu is built.
CToolTipControl* CObjectBar::AddTipEntry(wxMenu& menu, int id, const wxString& caption, const wxString& tip)
{
    menu.Append(MapCommandId(id), caption);
    auto control = std::make_unique<CToolTipControl>(id, tip);
    CToolTipControl* raw = control.get();
    m_tips[id] = std::move(control);
    return raw;
}

bool CObjectBar::Ask(unsigned question)
{
    return ShowWindowMessageBox(wxGetTopLevelParent(this), LoadResString(question), wxString(),
                                MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

void CObjectBar::OnTool(wxCommandEvent& event)
{
    // Menu entries carry the toolkit's ids of the commands.
    const int id = UnmapCommandId(event.GetId());
    // A click on the face of a split button opens the same menu as its arrow, so such a button has
    // no command of its own.
    if (HasMenu(id)) {
        ShowMenu(id);
        return;
    }
    // Asked again here because the copy may have changed since the button was last drawn.
    if (IsCommandEnabled(id))
        RunCommand(id);
    UpdateButtons();
}

void CObjectBar::OnDropDown(wxAuiToolBarEvent& event)
{
    ShowMenu(event.GetId());
}

void CObjectBar::ShowMenu(int id)
{
    // The lyric bar tells the preview before any of its commands, opening its menu too.
    if (dynamic_cast<CObjectBarLyric*>(this))
        NotifyBeforeChange();
    // PopupMenu returns after the menu has closed, so the local owner keeps the menu alive for as
    // long as it is needed.
    std::unique_ptr<wxMenu> menu = BuildMenu(id);
    if (!menu || !m_bar)
        return;
    // GetToolRect counts from the tool bar's corner and PopupMenu from this window's. With the bar
    // at (4, 2) and the button's bottom left at (0, 25), the menu opens at (4, 27).
    const wxRect rect = m_bar->GetToolRect(id);
    PopupMenu(menu.get(), m_bar->GetPosition() + rect.GetBottomLeft());
    for (auto& [entry, tip] : m_tips)
        tip->OnSetSelected(false, this);
    UpdateButtons();
}

void CObjectBar::OnHighlight(wxMenuEvent& event)
{
    event.Skip();
    // The loop hides the tips of the other entries as it shows the matching one. An entry without
    // a control in m_tips, such as Rename, matches none and so clears them all.
    for (auto& [id, tip] : m_tips)
        tip->OnSetSelected(id == UnmapCommandId(event.GetMenuId()), this);
}

// ---------------------------------------------------------------- text bar

CObjectBarText::CObjectBarText(wxWindow* parent, CueEditContext* context) : CObjectBar(parent, context)
{
    Build(kTextBarTitle, {kAdd, kRemove}, {});
}

bool CObjectBarText::IsCommandEnabled(int id) const
{
    auto* cue = m_context && m_context->copy && m_context->copy->IsTextItem()
                    ? static_cast<CTextItem*>(m_context->copy)
                    : nullptr;
    switch (id) {
    case kAdd: return cue != nullptr;
    case kRemove: return cue && CanRemoveTextBarPage(*cue);
    default: return false;
    }
}

void CObjectBarText::RunCommand(int id)
{
    // The cast has no check of its own: callers must have had a yes from IsCommandEnabled first,
    // as OnTool does.
    auto* cue = static_cast<CTextItem*>(m_context->copy);
    if (id == kAdd) {
        // The in-place editing window of the preview inserts the page after the current one.
        auto* box = dynamic_cast<CCuePropertiesDialog2*>(wxGetTopLevelParent(this));
        if (box && box->GetViews() && box->GetViews()->GetPreviewPage())
            box->GetViews()->GetPreviewPage()->RouteCommand(kAddCommand);
        // The edit windows' notices reach the box through the preview's own handler, so this
        // branch sends none.
        return;
    }
    if (id == kRemove && RemoveTextBarPage(*cue))
        NotifyBox(false);
}

// ---------------------------------------------------------------- lyric bar

CObjectBarLyric::CObjectBarLyric(wxWindow* parent, CueEditContext* context) : CObjectBar(parent, context)
{
    Build(kLyricBarTitle, {kLyricAddStanza, kLyricRemove}, {kLyricAddStanza});
}

// The kind is tested on each call because the static_cast is valid for a lyric cue alone; callers
// take null as nothing to work on.
CLyricItem* CObjectBarLyric::Song() const
{
    return m_context && m_context->copy && m_context->copy->GetCueType() == CueTypeLyric
               ? static_cast<CLyricItem*>(m_context->copy)
               : nullptr;
}

bool CObjectBarLyric::IsCommandEnabled(int id) const
{
    CLyricItem* song = Song();
    if (!song)
        return false;
    // Relies on the "add all" entry and the stanza entries having ids in one unbroken range; other
    // ids are left to the rule function.
    if (id >= kLyricAddAllEntry && id <= kLyricLastStanza)
        return true;
    return IsLyricBarCommandEnabled(*song, id);
}

std::unique_ptr<wxMenu> CObjectBarLyric::BuildMenu(int id)
{
    CLyricItem* song = Song();
    if (id != kLyricAddStanza || !song)
        return nullptr;
    // The entries of the last opening go first: every stanza is listed once.
    m_tips.clear();
    auto menu = std::make_unique<wxMenu>();
    AddTipEntry(*menu, kLyricAddAllEntry, LoadResString(kAddAll), wxString());
    // Each stanza's id is the first stanza id plus its index in Content, which RunCommand
    // subtracts again. Stanzas beyond the last id of the range get no entry.
    for (size_t i = 0; i < song->Content.size() && kLyricFirstStanza + static_cast<int>(i) <= kLyricLastStanza; ++i) {
        // Added with the first stanza, so a song without stanzas does not get two separators in a
        // row.
        if (i == 0)
            menu->AppendSeparator();
        const CVerse10WithText& stanza = song->Content[i];
        const bool page = stanza.SlideType == SlideTitle || stanza.SlideType == SlideBlank;
        AddTipEntry(*menu, kLyricFirstStanza + static_cast<int>(i), stanza.GetName(), page ? wxString() : stanza.Text);
    }
    menu->AppendSeparator();
    // AppendSubMenu hands this menu to its parent, which deletes it.
    auto* made = new wxMenu;
    made->Append(MapCommandId(kLyricNewStanza), LoadResString(kCaptionStanza));
    made->Append(MapCommandId(kLyricTitle), LoadResString(kCaptionTitle));
    made->Append(MapCommandId(kLyricBlank), LoadResString(kCaptionBlank));
    menu->AppendSubMenu(made, LoadResString(kCaptionNew));
    menu->AppendSeparator();
    for (int entry : {int(kLyricRename), int(kLyricDuplicate), int(kLyricDelete)}) {
        const unsigned caption = entry == kLyricRename ? kCaptionRename
                                 : entry == kLyricDuplicate ? kCaptionDuplicate
                                                            : kCaptionDelete;
        menu->Append(MapCommandId(entry), LoadResString(caption));
        // Set once while building, which is enough because the menu is made again at each opening.
        menu->Enable(MapCommandId(entry), IsCommandEnabled(entry));
    }
    return menu;
}

void CObjectBarLyric::RunCommand(int id)
{
    CLyricItem* song = Song();
    if (!song)
        return;
    // Comes before the dialogs too, since they read song->Content and should find the text typed
    // in place there.
    NotifyBeforeChange();
    wxWindow* box = wxGetTopLevelParent(this);
    switch (id) {
    case kLyricAddAllEntry:
        AddAllStanzas(*song);
        NotifyBox(false);
        break;
    case kLyricTitle:
    case kLyricBlank:
        AddTitleOrBlankPage(*song, id == kLyricTitle);
        NotifyBox(false);
        break;
    case kLyricNewStanza: {
        CNewStanzaDialog dialog(song->Content, box);
        if (dialog.DoModal() != wxID_OK || dialog.m_position < 0)
            break;
        AddStanzaToPlayOrder(*song, dialog.m_position);
        NotifyBox(false);
        break;
    }
    case kLyricRename:
    case kLyricDuplicate: {
        // Negative when no stanza belongs to the current page; the dialog needs a valid index, so
        // nothing opens then.
        const int index = CurrentGroupStanza(*song);
        if (index < 0)
            break;
        CStanzaDuplicateDialog dialog(song->Content, index, id == kLyricRename, box);
        if (dialog.DoModal() != wxID_OK)
            break;
        if (id == kLyricRename)
            RenameStanza(*song, index, dialog.m_stanza, dialog.m_position);
        else
            DuplicateStanza(*song, dialog.m_stanza, dialog.m_chosen, dialog.m_position);
        NotifyBox(false);
        break;
    }
    case kLyricDelete:
        // The order matters: the deletion runs after the operator's OK, and the box is told after
        // a deletion that succeeded.
        if (!Ask(kAskDeleteStanza) || !DeleteCurrentGroupStanza(*song))
            break;
        NotifyBox(false);
        break;
    case kLyricRemove:
        if (song->CurrentPage < 0 || !Ask(kAskDeleteObject))
            break;
        DeleteCurrentStanza(*song);
        NotifyBox(false);
        break;
    default:
        // The third stanza's entry has the id kLyricFirstStanza + 2 and so adds Content[2]. The
        // second notice goes out if the stanza was really added.
        if (id >= kLyricFirstStanza && id <= kLyricLastStanza) {
            NotifyBox(false);
            if (AddStanzaToPlayOrder(*song, id - kLyricFirstStanza))
                NotifyBox(false);
        }
        break;
    }
}

// ---------------------------------------------------------------- Bible bar

CObjectBarBible::CObjectBarBible(wxWindow* parent, CueEditContext* context) : CObjectBar(parent, context)
{
    Build(kLyricBarTitle, {kBibleAdd, kBibleRemove}, {kBibleAdd});
}

CBibleItem* CObjectBarBible::Bible() const
{
    return m_context && m_context->copy && m_context->copy->GetCueType() == CueTypeBible
               ? static_cast<CBibleItem*>(m_context->copy)
               : nullptr;
}

bool CObjectBarBible::IsCommandEnabled(int id) const
{
    CBibleItem* cue = Bible();
    if (!cue)
        return false;
    switch (id) {
    case kBibleRemove: return cue->IsBoundaryPage(cue->CurrentPage);
    // A cue that starts at verse 1 has this entry greyed, one that starts at verse 2 does not.
    case kBiblePreviousVerse: return cue->FirstVerse > 1;
    default: return true;
    }
}

wxString CObjectBarBible::VerseText(int chapter, int verse) const
{
    CBibleItem* cue = Bible();
    if (!cue)
        return wxString();
    CBiblePassage passage;
    // Loads a passage whose first and last verse are the same, then picks its verse slide, since a
    // passage can hold slides of other types.
    LoadBiblePassage(passage, cue->Version, cue->BookNumber, chapter, chapter, verse, verse, 0, false);
    for (const CBibleVerseSlide& slide : passage.slides)
        if (slide.type == BibleSlideVerse)
            return slide.text;
    return wxString();
}

int CObjectBarBible::LastVerseOfChapter(int chapter) const
{
    CBibleItem* cue = Bible();
    if (!cue)
        return 0;
    CBibleBookList books;
    // LoadBooks gets a copy that it may change. The comparison afterwards, ignoring case, turns
    // down the book list of another version, whose chapters may end at other verses; the answer is
    // then 0.
    wxString version = cue->Version;
    if (!books.LoadBooks(version) || !version.IsSameAs(cue->Version, false))
        return 0;
    return books.GetLastVerse(cue->BookNumber, chapter);
}

std::unique_ptr<wxMenu> CObjectBarBible::BuildMenu(int id)
{
    CBibleItem* cue = Bible();
    if (id != kBibleAdd || !cue)
        return nullptr;
    m_tips.clear();
    auto menu = std::make_unique<wxMenu>();
    int chapter = 0, verse = 0;
    wxString previous, next;
    // Without slides there is no verse to count from, so both entries stay without tips.
    if (!cue->Slides.IsEmpty()) {
        if (PreviousBibleVerse(*cue, chapter, verse))
            previous = VerseText(chapter, verse);
        if (NextBibleVerse(*cue, LastVerseOfChapter(cue->LastChapter), chapter, verse))
            next = VerseText(chapter, verse);
    }
    AddTipEntry(*menu, kBiblePreviousVerse, LoadResString(kPreviousVerse), previous);
    menu->Enable(MapCommandId(kBiblePreviousVerse), IsCommandEnabled(kBiblePreviousVerse));
    // Not greyed at the end of the text: AddNeighbourVerse then finds no next verse and returns
    // without a change.
    AddTipEntry(*menu, kBibleNextVerse, LoadResString(kNextVerse), next);
    auto* made = new wxMenu;
    made->Append(MapCommandId(kBibleTitle), LoadResString(kCaptionTitle));
    made->Append(MapCommandId(kBibleBlank), LoadResString(kCaptionBlank));
    menu->AppendSeparator();
    menu->AppendSubMenu(made, LoadResString(kCaptionNew));
    return menu;
}

void CObjectBarBible::AddNeighbourVerse(bool next)
{
    CBibleItem* cue = Bible();
    if (!cue || cue->Version.empty())
        return;
    int chapter = 0, verse = 0;
    {
        wxBusyCursor wait;
        const bool found = next ? NextBibleVerse(*cue, LastVerseOfChapter(cue->LastChapter), chapter, verse)
                                : PreviousBibleVerse(*cue, chapter, verse);
        if (!found)
            return;
    }
    NotifyBeforeChange();
    int index = -1;
    {
        wxBusyCursor wait;
        index = AddBibleCueVerse(*cue, cue->Version, cue->BookNumber, chapter, verse, next);
    }
    // No verse was added, so the current page stays and the box gets no refresh.
    if (index < 0)
        return;
    // The new verse becomes the current page, at the index that TakeCueSettingsForNewPage returns.
    cue->CurrentPage = TakeCueSettingsForNewPage(*cue, index);
    NotifyBox(true);
}

void CObjectBarBible::RunCommand(int id)
{
    CBibleItem* cue = Bible();
    if (!cue)
        return;
    switch (id) {
    case kBiblePreviousVerse: AddNeighbourVerse(false); break;
    case kBibleNextVerse: AddNeighbourVerse(true); break;
    case kBibleTitle:
    case kBibleBlank:
        AppendBibleTitleOrBlank(*cue, id == kBibleTitle);
        NotifyBox(false);
        break;
    case kBibleRemove:
        if (!Ask(kAskDeleteObject))
            break;
        // Checked after the question and right before the removal, so the index is valid and the
        // page begins a stanza when RemoveBibleGroup runs.
        if (cue->CurrentPage < 0 || cue->CurrentPage >= cue->Slides.GetSize() ||
            !cue->Slides[cue->CurrentPage].StartsStanza())
            break;
        // The box is told in either case; the result decides whether the caption is refreshed as
        // well.
        NotifyBox(RemoveBibleGroup(*cue));
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- choice

CObjectBar* CreateObjectBar(wxWindow* parent, CueEditContext* context)
{
    // Several cues edited together get no bar, because its commands work on the pages of one cue.
    // A bar that is made belongs to its parent window, which deletes it.
    if (!context || !context->copy || context->multiple)
        return nullptr;
    switch (context->copy->GetCueType()) {
    case CueTypeText: return new CObjectBarText(parent, context);
    case CueTypeLyric: return new CObjectBarLyric(parent, context);
    case CueTypeBible: return new CObjectBarBible(parent, context);
    default: return nullptr;
    }
}
