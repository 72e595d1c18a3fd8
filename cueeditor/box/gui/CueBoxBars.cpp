/*
 * Supplies the cue box with the bars of its current page and runs their commands on the box's copy
 * of the cue. Rebuild picks the page, control and object bars from a cache, hides those that drop
 * out and places those that come in; Refill only fills the current ones again. Commands reach the
 * handlers bound on the box in the constructor, pass IsCommandEnabled and end in RunCommand. For a
 * Bible cue the version combo joins in, and the book list loaded for it also serves to read
 * passages typed in the foreground combo. The copy comes from the shared context at each use, and
 * changes go back to the box through page notifications.
 */
#include "cueeditor/box/gui/CueBoxBars.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "decks/BibleCue.h"
#include "decks/BibleVersions.h"
#include "decks/gui/BibleControls.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/DragDropControls.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/SongSave.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/box/gui/ObjectBars.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "dialogs/library/SongRecordDialogs.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"

#include <wx/combobox.h>
#include <wx/sizer.h>

namespace {

constexpr int kVersionComboId = 1017;
constexpr unsigned kMissingSongData = 51820, kMissingSongDataCaption = 51822, kSongExists = 51731;
constexpr unsigned kSaveSongCaption = 67724;   // "Save Song"

// A bar the toolkit could not make is reported and left out; the box goes on.
template <class Bar>
Bar* Checked(Bar* bar, wxWindow* owner, unsigned message)
{
    // An object whose native window was not made counts as a failure too, just like a null
    // pointer.
    if (bar && bar->GetHandle())
        return bar;
    // Destroy removes the half-made window from its parent. The callers store the null returned
    // below in their cache slot, so the next request tries to make the bar again.
    if (bar)
        bar->Destroy();
    ShowWindowMessageBox(owner, LoadResString(message), wxString(), MB_OK | MB_ICONSTOP);
    return nullptr;
}

wxString SelectedVersion(const CBibleVersionComboBox& combo)
{
    // With no list entry selected the index is -1 and the combo's own text is taken; from 0 on it
    // is the entry's string.
    const int selection = combo.GetSelection();
    return selection < 0 ? combo.GetValue() : combo.GetString(static_cast<unsigned>(selection));
}

} // namespace

// Only the version combo is made here, hidden at the top of the column; the bars follow on first
// need. Without a column there is no version combo, which the methods using m_versions have to
// test for.
CCueBoxBars::CCueBoxBars(CCuePropertiesDialog2& box, CueEditContext& context, wxWindow* barPlace, wxWindow* column)
    : m_box(box), m_context(context), m_place(barPlace), m_column(column)
{
    if (m_column) {
        m_versions = new CBibleVersionComboBox(m_column, kVersionComboId);
        m_versions->Hide();
        if (wxSizer* sizer = m_column->GetSizer())
            sizer->Prepend(m_versions, 0, wxEXPAND | wxBOTTOM, ScaleByDpi(2));
        // Each handler keeps its own reference to the flag, so the flag can still be read once
        // this object is gone. The handlers are not unbound, so the test has to come before any
        // member is touched.
        auto alive = m_alive;
        m_versions->Bind(wxEVT_COMBOBOX, [this, alive](wxCommandEvent&) {
            // An event raised while UpdateVersionCombo fills the list is not a choice of the user
            // and must not load a passage.
            if (*alive && !m_filling)
                OnVersionChosen();
        });
    }
    auto alive = m_alive;
    auto command = [this, alive](wxCommandEvent& event) {
        if (*alive)
            OnCommand(event);
        else
            event.Skip();
    };
    // A bar's click arrives under the toolkit's id of the command; the bars' own tools ask
    // for their state by the command's id, the menus' items by the toolkit's.
    for (int command_id : {int(kBarEdit), int(kBarRefresh), int(kBarSaveSong), int(kBarSaveSongAs), int(kBarSyncData)}) {
        m_box.Bind(wxEVT_MENU, command, MapCommandId(command_id));
        for (int id : {command_id, MapCommandId(command_id)})
            m_box.Bind(wxEVT_UPDATE_UI, [this, alive](wxUpdateUIEvent& event) {
                if (*alive)
                    OnUpdate(event);
            }, id);
    }
}

CCueBoxBars::~CCueBoxBars()
{
    *m_alive = false;
}

void CCueBoxBars::HideBars()
{
    // The casts give the three pointers the one type the braced list needs; a null pointer stays
    // null through them.
    for (CBaseBar* bar : {static_cast<CBaseBar*>(m_pageBar), static_cast<CBaseBar*>(m_controlBar),
                          static_cast<CBaseBar*>(m_objectBar)})
        if (bar)
            bar->Hide();
    // These members only point into the cache, so clearing them loses no bar: the kept pointers
    // still hold the windows for the next Rebuild.
    m_pageBar = nullptr;
    m_controlBar = nullptr;
    m_objectBar = nullptr;
}

void CCueBoxBars::Release()
{
    HideBars();
    // A hidden combo takes no room in the sizer, so the column is laid out again only when the
    // combo was visible.
    if (m_versions && m_versions->IsShown()) {
        m_versions->Hide();
        m_column->Layout();
    }
}

CContentToolBar* CCueBoxBars::PageBar(int page, int type)
{
    // Mode and slot go together: a lyric cue on the Foreground page has mode 1 and slot 1, other
    // cues there have mode 0 and slot 0. Background is slot 2 and whatever is left slot 3, both
    // with mode 0.
    const int mode = page == PageForeground && type == CueTypeLyric ? 1 : 0;
    const int slot = page == PageForeground ? mode : (page == PageBackground ? 2 : 3);
    // A reference to the slot, so that assigning kept below fills the cache as well.
    CContentToolBar*& kept = m_keptPageBars[slot];
    if (kept) {
        // The renewed bar has an empty path list, so whoever shows it has to call FillPathList
        // afterwards, as Rebuild does.
        kept->Renew();
        return kept;
    }
    switch (page) {
    case PageForeground:
        kept = Checked(new CContentToolBarFG(&m_box, &m_context, mode), &m_box, kErrorCreatingDialog);
        // A passage typed or chosen for a Bible cue is the box's to read.
        if (kept && mode == 0 && kept->GetPathCombo()) {
            auto alive = m_alive;
            CDragDropComboBox* combo = kept->GetPathCombo();
            auto take = [this, alive, combo](wxCommandEvent& event) {
                // Skipped first, so that other handlers of the combo still get the choice or the
                // Enter key.
                event.Skip();
                // The bar in slot 0 also serves cues that are not Bible cues, so the kind is
                // tested at each event and not when the handler is bound.
                if (*alive && !m_filling && m_context.copy && m_context.copy->GetCueType() == CueTypeBible)
                    TakeTypedPassage(combo->GetValue());
            };
            combo->Bind(wxEVT_COMBOBOX, take);
            combo->Bind(wxEVT_TEXT_ENTER, take);
        }
        break;
    case PageBackground:
        kept = Checked(new CContentToolBarBG(&m_box, &m_context, 0), &m_box, kErrorCreatingBG);
        break;
    default:
        kept = Checked(new CContentToolBarST(&m_box, &m_context, 0), &m_box, kErrorCreatingST);
        break;
    }
    return kept;
}

CContentToolBarControl* CCueBoxBars::ControlBar()
{
    // Both combos depend on the cue in the context, so a kept bar has them filled again before it
    // is handed out.
    if (m_keptControlBar) {
        m_keptControlBar->FillKindCombo();
        m_keptControlBar->FillReferenceCombo();
        return m_keptControlBar;
    }
    return m_keptControlBar = Checked(new CContentToolBarControl(&m_box, &m_context, 0), &m_box, kErrorCreatingDialog);
}

CObjectBar* CCueBoxBars::ObjectBar()
{
    const int type = m_context.copy ? m_context.copy->GetCueType() : -1;
    const int slot = type == CueTypeText ? 0 : (type == CueTypeLyric ? 1 : (type == CueTypeBible ? 2 : -1));
    // The slot is -1 without a copy and for other kinds of cue; this test has to stand before the
    // slot is used as an index.
    if (slot < 0 || m_context.multiple)
        return nullptr;
    CObjectBar*& kept = m_keptObjectBars[slot];
    if (kept)
        return kept;
    kept = CreateObjectBar(m_column, &m_context);
    // A null from CreateObjectBar is passed on without a message; an object lacking its window is
    // reported and dropped.
    if (kept && !kept->GetHandle())
        kept = Checked<CObjectBar>(kept, &m_box, kErrorCreatingDialog);
    if (kept) {
        // The bar joins the sizer once, when it is made. Later it is only shown and hidden, and
        // keeps its place in the column.
        if (wxSizer* sizer = m_column->GetSizer())
            sizer->Add(kept, 0, wxEXPAND | wxTOP, ScaleByDpi(2));
        // The width of -1 leaves the width to the sizer, while the height is held at what the tool
        // bar wants.
        kept->SetMinSize(wxSize(-1, kept->GetToolBar()->GetBestSize().y));
    }
    return kept;
}

wxSize CCueBoxBars::NaturalSize()
{
    // Width and height grow separately: bars of 300 by 30 and 200 by 60 give 300 by 60.
    wxSize size;
    const auto take = [&size](CBaseBar* bar) {
        if (!bar)
            return;
        // Measuring hides the bar even when it is the one on screen. Rebuild tests IsShown for its
        // current bars and so brings such a bar back.
        bar->Hide();
        const wxSize natural = bar->NaturalSize();
        size.x = std::max(size.x, natural.x);
        size.y = std::max(size.y, natural.y);
    };
    // The types only matter on the Foreground page, where text stands for mode 0 and lyric for
    // mode 1; the Background and Soundtrack calls ignore them.
    take(PageBar(PageForeground, CueTypeText));
    take(PageBar(PageForeground, CueTypeLyric));
    take(PageBar(PageBackground, CueTypeImage));
    take(PageBar(PageSoundtrack, CueTypeSound));
    // The Command page's bar at its tallest: with its time-trigger row.
    if (CContentToolBarControl* control = ControlBar()) {
        control->ShowAllControls();
        take(control);
        // The kept bar is put back to its small form, else it would stay at the height used for
        // measuring.
        control->ShowTriggerControls(false);
    }
    return size;
}

void CCueBoxBars::Rebuild()
{
    // The old pointers are set aside while the members are chosen anew. Comparing the two sets
    // tells which bars leave, which stay and which have just come.
    CBaseBar* const shown[3] = {m_pageBar, m_controlBar, m_objectBar};
    m_pageBar = nullptr;
    m_controlBar = nullptr;
    m_objectBar = nullptr;
    CMainItem* cue = m_context.copy;
    const int page = m_context.page;
    const int type = cue ? cue->GetCueType() : -1;
    // Script-control and sound-control cues get no page bar, even on a layer page. The Command
    // page asks for no such distinction and gives its bar to any cue.
    const bool controlCue = cue && (cue->IsScriptControl() || type == CueTypeSoundControl);
    if (cue && page == PageCommand) {
        m_controlBar = ControlBar();
    } else if (cue && !controlCue && cue->IsMediaItem() &&
               (page == PageForeground || page == PageBackground || page == PageSoundtrack)) {
        m_pageBar = PageBar(page, type);
    }
    if (cue && page == PageForeground && m_column && !m_context.multiple)
        m_objectBar = ObjectBar();
    // The bars that stay are neither hidden nor placed again: every move and every
    // showing has the window painted anew.
    for (CBaseBar* bar : shown)
        if (bar && bar != m_pageBar && bar != m_controlBar && bar != m_objectBar)
            bar->Hide();
    if (!cue) {
        UpdateVersionCombo();
        return;
    }
    if (m_pageBar) {
        // With several cues on the Foreground page the bar stays hidden though m_pageBar still
        // points to it; Refill makes the same test and leaves its list alone.
        if (m_context.multiple && page == PageForeground) {
            m_pageBar->Hide();
        } else {
            if (m_pageBar != shown[0] || !m_pageBar->IsShown()) {
                m_pageBar->PlaceOverWindow(m_place);
                m_pageBar->Show();
                m_pageBar->Raise();
            }
            m_pageBar->FillPathList();
        }
    }
    if (m_controlBar) {
        if (m_controlBar != shown[1] || !m_controlBar->IsShown()) {
            m_controlBar->PlaceOverWindow(m_place);
            m_controlBar->Show();
            m_controlBar->Raise();
        }
        m_controlBar->ShowTriggerControls(cue->IsMediaItem() && !m_context.multiple &&
                                          cue->LoopCommand.ControlType == ControlTimeTrigger);
        // The trigger row may just have been shown or hidden, which changes the bar's height, so
        // the bar is placed again even when it was there before.
        m_controlBar->PlaceOverWindow(m_place);
    }
    if (m_objectBar) {
        m_objectBar->UpdateButtons();
        m_objectBar->Show();
    }
    UpdateVersionCombo();
    if (m_column)
        m_column->Layout();
}

void CCueBoxBars::Refill()
{
    // Works on the current bars only: none is made, shown, hidden or moved. A change of page or
    // cue kind therefore needs Rebuild.
    const bool multiple = m_context.multiple;
    if (m_pageBar && !(multiple && m_pageBar->GetLayer() == kLayerForeground)) {
        m_pageBar->FillPathList();
        m_pageBar->UpdateButtons();
    }
    if (m_controlBar) {
        m_controlBar->FillKindCombo();
        m_controlBar->FillReferenceCombo();
    }
    if (m_objectBar)
        m_objectBar->UpdateButtons();
}

// ---------------------------------------------------------------- Bible version

void CCueBoxBars::UpdateVersionCombo()
{
    if (!m_versions)
        return;
    CMainItem* cue = m_context.copy;
    // The combo belongs to a single Bible cue on the Foreground page; everywhere else it is hidden
    // and its room goes back to the column.
    const bool shown = cue && m_context.page == PageForeground && !m_context.multiple &&
                       cue->GetCueType() == CueTypeBible;
    if (shown != m_versions->IsShown()) {
        m_versions->Show(shown);
        m_column->Layout();
    }
    if (!shown)
        return;
    auto* bible = static_cast<CBibleItem*>(cue);
    m_filling = true;
    m_versions->FillComboBox();
    // The search minds upper and lower case. A version that is not on the list leaves the
    // selection as FillComboBox left it.
    const int index = m_versions->FindString(bible->Version, true);
    if (index != wxNOT_FOUND)
        m_versions->SetSelection(index);
    wxString version = bible->Version;
    // From here on m_books holds the books of the cue's version, against which TakeTypedPassage
    // reads what is typed.
    m_books.LoadBooks(version, &bible->Version);
    m_filling = false;
}

void CCueBoxBars::OnVersionChosen()
{
    CMainItem* cue = m_context.copy;
    if (!cue || cue->GetCueType() != CueTypeBible)
        return;
    auto* bible = static_cast<CBibleItem*>(cue);
    wxString version = SelectedVersion(*m_versions);
    // The books go into a local list first: a version without readable books returns here with the
    // cue and m_books unchanged. m_books follows only after the passage has been loaded.
    CBibleBookList books;
    if (!books.LoadBooks(version) || books.GetNames().empty())
        return;
    // The chapters and verses stay; the book is the version's own, else its first.
    wxString book = bible->Book;
    // The lookup is made without spaces, so "1 John" is searched as "1John".
    book.Replace(" ", "");
    int found = books.FindBook(book);
    if (found < 0)
        found = 0;
    const int number = books.GetNumbers()[static_cast<size_t>(found)];
    // The range is worked on in local copies; the cue's own chapters and verses are not touched
    // before the load below.
    int firstChapter = bible->FirstChapter, lastChapter = bible->LastChapter;
    int firstVerse = bible->FirstVerse, lastVerse = bible->LastVerse;
    books.ClampRange(number, firstChapter, lastChapter, firstVerse, lastVerse);
    if (!LoadBibleCuePassageByNumber(*bible, version, number, firstChapter, lastChapter, firstVerse, lastVerse, true))
        return;
    m_books.LoadBooks(version);
    SendCuePageNotify(&m_box, NotifyRefresh | NotifyLight | NotifyNoStamp);
}

bool CCueBoxBars::TakeTypedPassage(const wxString& text)
{
    CMainItem* cue = m_context.copy;
    if (!cue || cue->GetCueType() != CueTypeBible)
        return false;
    auto* bible = static_cast<CBibleItem*>(cue);
    // Text equal to the cue's present reference means that nothing new was entered, for example
    // Enter on the reference already shown, so the passage is not loaded again.
    if (text.empty() || text == bible->FormatReference(23, false))
        return false;
    // Parsing starts from the passage the cue has now, not from an empty one.
    CBiblePassage passage = PassageOfCue(*bible);
    passage.Version = bible->Version;
    wxString typed = text;
    bool versionChanged = false;
    // The parser is also given the version picked in the combo; when the box has no combo, the
    // cue's own version takes its place.
    const wxString comboVersion = m_versions ? SelectedVersion(*m_versions) : bible->Version;
    if (!m_books.ParseReference(passage, typed, comboVersion, versionChanged))
        return false;
    if (!LoadBibleCuePassageByNumber(*bible, passage.Version, passage.BookNumber, passage.FirstChapter,
                                     passage.LastChapter, passage.FirstVerse, passage.LastVerse, true))
        return false;
    SendCuePageNotify(&m_box, NotifyRefresh | NotifyLight);
    return true;
}

// ---------------------------------------------------------------- content bar commands

bool CCueBoxBars::IsCommandEnabled(int id) const
{
    // The one gate for the tools' state and for running a command. RunCommand relies on it: an
    // enabled edit or refresh proves that m_pageBar and its media exist, an enabled sync command
    // that its hook is set.
    CMainItem* cue = m_context.copy;
    if (!cue)
        return false;
    const bool lyric = cue->GetCueType() == CueTypeLyric;
    const int mode = m_pageBar ? m_pageBar->GetMode() : -1;
    CMediaData* media = m_pageBar ? m_pageBar->GetLayerMedia() : nullptr;
    switch (id) {
    case kBarEdit: {
        if (!media || media->SourceType != kSourceFile || media->Path.empty())
            return false;
        const ContentBarHooks& hooks = GetContentBarHooks();
        // The outside program is looked up by the type of the medium on this layer, which can
        // differ from the type of the cue.
        const int layerType = media->GetCueTypeForLayer(cue->GetCueType(), m_pageBar->GetLayer());
        return hooks.canEditExternally ? hooks.canEditExternally(media->Path, layerType) : false;
    }
    case kBarRefresh: return media && media->SourceType == kSourceFile && FileExists(media->Path);
    case kBarSaveSong:
    // Mode 1 is given only to the Foreground bar of a lyric cue, so a song can be saved from that
    // page alone.
    case kBarSaveSongAs: return lyric && mode == 1;
    case kBarSyncData:
        return lyric && !static_cast<CLyricItem*>(cue)->SynchoraSongGUID.empty() &&
               GetContentBarHooks().syncLinkDialog != nullptr;
    default: return false;
    }
}

void CCueBoxBars::OnUpdate(wxUpdateUIEvent& event)
{
    event.Enable(IsCommandEnabled(UnmapCommandId(event.GetId())));
}

void CCueBoxBars::OnCommand(wxCommandEvent& event)
{
    const int id = UnmapCommandId(event.GetId());
    // A disabled command is skipped and not swallowed, so that another handler can still take it.
    if (!IsCommandEnabled(id)) {
        event.Skip();
        return;
    }
    RunCommand(id);
}

void CCueBoxBars::RunCommand(int id)
{
    CMainItem* cue = m_context.copy;
    // OnCommand has tested this already, but RunCommand is public and can be called directly; the
    // cases below use their pointers without further tests.
    if (!cue || !IsCommandEnabled(id))
        return;
    switch (id) {
    case kBarEdit: {
        CMediaData* media = m_pageBar->GetLayerMedia();
        const int layerType = media->GetCueTypeForLayer(cue->GetCueType(), m_pageBar->GetLayer());
        if (GetContentBarHooks().editExternally)
            GetContentBarHooks().editExternally(media->Path, layerType);
        break;
    }
    case kBarRefresh: {
        CMediaData* media = m_pageBar->GetLayerMedia();
        auto* item = cue->IsMediaItem() ? static_cast<CMediaItem*>(cue) : nullptr;
        // Stopping comes first: it stores text being edited in the preview and ends playback
        // before the source is replaced.
        m_box.Stop();
        media->SetSource(media->Path, kSourceFile, item, m_pageBar->GetLayer());
        // The path stays the same, so reloading the file does not count as a change of the cue.
        SendCuePageNotify(&m_box, NotifyRefresh | NotifyLight | NotifyNotModified);
        break;
    }
    case kBarSaveSong: m_box.SaveSongData(); break;
    case kBarSaveSongAs: {
        auto& song = *static_cast<CLyricItem*>(cue);
        wxString title = song.SongTitle, songId = song.SongID, name = song.GetName();
        // A song from the library or a new one is saved under the title and ID it has, provided it
        // has an ID and the library does not hold it yet. Any other song goes through the dialog,
        // which starts with its title and a unique ID.
        if (m_box.IsOpenedFromLibrary() || m_box.IsNewSong()) {
            if (song.SongID.empty()) {
                ShowWindowMessageBox(&m_box, LoadResString(kMissingSongData), LoadResString(kMissingSongDataCaption),
                                     MB_OK | MB_ICONSTOP);
                break;
            }
            // The result is a record index, so 0 is already a match; only a negative result lets
            // the save go on.
            if (FindSongRecordInLibrary(song.SongTitle, song.SongID) >= 0) {
                ShowWindowMessageBox(&m_box, LoadResString(kSongExists), wxString(), MB_OK | MB_ICONWARNING);
                break;
            }
        } else {
            CSaveSongDialog dialog(&m_box);
            dialog.m_song = &song;
            dialog.m_caption = LoadResString(kSaveSongCaption);
            dialog.m_title = song.SongTitle;
            dialog.m_songId = MakeUniqueSongID(song.SongID, true, false);
            if (dialog.DoModal() != wxID_OK)
                break;
            title = dialog.m_title;
            songId = dialog.m_songId;
            name = dialog.m_cueName;
        }
        // Both refusals and a cancelled dialog leave the switch before this point, so the song is
        // renamed only for a save that goes ahead.
        song.SongTitle = title;
        song.SongID = songId;
        song.SetTitle(name);
        // Only a successful save is remembered and marks the box modified. The notification after
        // it goes out either way, because title and name have changed by then and the caption
        // shows them.
        if (SaveSongToLibrary(song, true)) {
            m_box.RememberSong(song.SongTitle, song.SongID);
            m_box.SetModified(true);
            NotifyEditedSongSaved(song);
        }
        SendCuePageNotify(&m_box, NotifyRefresh | NotifyLight | NotifyCaption | NotifyNotModified);
        break;
    }
    case kBarSyncData: {
        auto& song = *static_cast<CLyricItem*>(cue);
        if (!GetContentBarHooks().syncLinkDialog(song))
            break;
        // Without the GUID IsCommandEnabled turns the sync command off, so clearing it also
        // disables the button.
        song.SynchoraSongGUID.clear();
        song.SynchoraSongTitle.clear();
        song.SynchoraCreate.clear();
        song.SynchoraModified.clear();
        m_box.SetModified(true);
        break;
    }
    default: break;
    }
}
