/*
 * Keeps a deck's rows and its script file in step through new, open and save, and runs the checks
 * that follow an open. The rows own the cues while a deck is shown; the document's array holds
 * them only during a load or a save. Section cues get no row: they wait in m_sections until
 * GatherCues puts them back among the others for a write. An open fills the rows first, then
 * searches missing media, checks the pagination and compares the lyric cues with the song library,
 * in that order. CCueEngineListDocument presents the cue engine's rows as such a list, and
 * CDeckFiles reaches windows and dialogs through hooks.
 */
#include "frame/DeckFiles.h"

#include "base/GlobalHelpers.h"
#include "firing/CueEngine.h"
#include "library/SongLoadSave.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/StatusProgress.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

#include <wx/filefn.h>

#include <cstdint>
#include <ctime>

namespace {

// String ids for LoadResString. The two new-file names are format strings that take the counter,
// and the repagination question holds %1 where the deck's name goes.
enum : unsigned {
    kAppCaption = 57344,
    kNewScriptName = 50241,
    kNewPlaylistName = 50242,
    kAllMediaValid = 32962,
    kRepaginateQuestion = 51773,
    kFileDoesNotExist = 51828,
    kOpenScriptProgress = 61440,
    kPaginateProgress = 64440,
    kReconcileProgress = 64441,
    kPaginationCheckProgress = 64442,
};

// The new-file counters are shared by every deck of the process: kind 0, 2 and 3.
int32_t g_newScriptCounter = 0;
int32_t g_newPlaylistCounter = 0;
int32_t g_newAudioPlaylistCounter = 0;

// The cast rests on the cue type alone, so a cue that reports CueTypeLyric has to be a CLyricItem.
// Null and other cues give null.
CLyricItem* AsLyric(CMainItem* cue)
{
    return cue && cue->GetCueType() == CueTypeLyric ? static_cast<CLyricItem*>(cue) : nullptr;
}

bool SameSong(const CLyricItem& cue, const CLyricItem* song)
{
    // No song stands for every song, which lets callers pass null to reach all lyric cues.
    // Otherwise both title and id must agree; a shared id with a different title is another song.
    return !song || (cue.SongTitle == song->SongTitle && cue.SongID == song->SongID);
}

// The document's array carries the rows' cues only for the length of a write.
class BorrowedCues {
public:
    explicit BorrowedCues(CScriptDoc& doc) : m_doc(doc) {}
    // Runs on each way out of a save, a cancelled or failed one included. The rows and m_sections
    // still own the cues, so the document must not be left holding them.
    ~BorrowedCues() { m_doc.Cues.RemoveAll(); }
    BorrowedCues(const BorrowedCues&) = delete;
    BorrowedCues& operator=(const BorrowedCues&) = delete;

private:
    CScriptDoc& m_doc;
};

// A script file keeps a section's children after it; the deck nests them as the script
// does, so they go with their section and get no row of their own.
void NestSectionChildren(CMainItemArray& cues)
{
    // A child finds its place in the section by its flat number.
    for (int i = 0; i < cues.GetSize(); ++i)
        static_cast<CMainItem*>(cues[i])->Index = i;
    CSectionItem* current = nullptr;
    for (int i = 0; i < cues.GetSize();) {
        auto* cue = static_cast<CMainItem*>(cues[i]);
        if (auto* section = dynamic_cast<CSectionItem*>(cue)) {
            current = section;
            ++i;
            continue;
        }
        // A section followed by A, B and C with a ChildrenCount of 2 takes A and B, and C stays in
        // the list. After a removal i stays put, because the next cue has moved into its place. A
        // new section becomes current even when the one before is not yet full.
        if (current && current->ChildrenCount >= 1 && current->Children.GetSize() < current->ChildrenCount) {
            cues.RemoveAt(i);
            current->AppendLoadedChild(cue);
        } else {
            ++i;
        }
    }
}

} // namespace

int FindLyricSongRecord(const CLyricItem& cue)
{
    return FindSongRecordInLibrary(cue.SongTitle, cue.SongID);
}

// ---------------------------------------------------------------- the engine's rows

int CCueEngineListDocument::GetRowCount() const
{
    return m_engine.Rows().GetCount();
}

CMainItem* CCueEngineListDocument::GetRowCue(int row) const
{
    return m_engine.Rows().GetItem(row);
}

void CCueEngineListDocument::InsertRow(int listNumber, std::unique_ptr<CMainItem> cue)
{
    m_engine.InsertRow(listNumber, std::move(cue), false);
}

void CCueEngineListDocument::DeleteAllRows()
{
    m_engine.Rows().DeleteAll();
}

void CCueEngineListDocument::UpdateRowItem(int row, std::unique_ptr<CMainItem> copy)
{
    // Does nothing for an empty row or a null copy. The engine gets the copy by reference, and the
    // copy itself ends with this call.
    if (CMainItem* cue = m_engine.Rows().GetItem(row); cue && copy)
        m_engine.UpdateRowItem(cue, *copy);
}

void CCueEngineListDocument::SetPlaceholder(bool on)
{
    CCueRows& rows = m_engine.Rows();
    rows.SetPlaceholder(on);
    // An empty list gets one row without a cue. GatherCues recognises exactly this state, a single
    // row with a null cue, as a deck with nothing in it.
    if (on && rows.GetCount() == 0)
        rows.Insert(0, nullptr, -1, false);
}

void CCueEngineListDocument::SetRedraw(bool on)
{
    if (setRedraw)
        setRedraw(on);
}

void CCueEngineListDocument::EnsureVisible(int row)
{
    m_engine.Rows().EnsureVisible(row);
}

void CCueEngineListDocument::SelectRow(int row, bool selected, bool focus)
{
    CCueRows& rows = m_engine.Rows();
    rows.Select(row, selected);
    // Only a call that also moves the focus reports the row as changed.
    if (focus) {
        rows.SetFocused(row);
        rows.NotifyChanged(row);
    }
}

bool CCueEngineListDocument::IsRowSelected(int row) const
{
    return m_engine.Rows().IsSelected(row);
}

void CCueEngineListDocument::RefreshRowText(int row)
{
    m_engine.Rows().NotifyChanged(row);
}

void CCueEngineListDocument::RefreshThumbnail(int row)
{
    m_engine.RefreshRowImage(row);
}

bool CCueEngineListDocument::HasThumbnailImages() const
{
    return m_engine.GetViewMode() == CueViewThumbnails;
}

void CCueEngineListDocument::ClearThumbnailImages()
{
    m_engine.ClearThumbnails();
}

void CCueEngineListDocument::ApplyViewMode()
{
    m_engine.ApplyViewMode();
}

// ---------------------------------------------------------------- counters

void CDeckFiles::ResetNewFileCounters()
{
    g_newScriptCounter = g_newPlaylistCounter = g_newAudioPlaylistCounter = 0;
}

void CDeckFiles::ResetPlaylistCounter()
{
    g_newAudioPlaylistCounter = 0;
}

CDeckFiles::CDeckFiles(int kind, int deckIndex, ICueListDocument& list, IDeckRecentCombo& combo,
                       ILyricReconcileOps* lyrics)
    : m_kind(kind), m_deckIndex(deckIndex), m_list(list), m_combo(combo), m_lyrics(lyrics),
      m_template(std::make_unique<CScriptDocTemplate>())
{
    // A new audio deck window starts its playlist names at 1 again.
    ResetPlaylistCounter();
    m_template->waitCursor = [this](bool on) { Wait(on); };
}

CDeckFiles::~CDeckFiles() = default;

void CDeckFiles::SetDocumentFactory(CScriptDocTemplate::DocumentFactory factory)
{
    // The wait cursor callback belongs to the template, so the new one has to be given it again.
    // Capturing this is sound because the template is a member and goes with the deck.
    m_template = std::make_unique<CScriptDocTemplate>(std::move(factory));
    m_template->waitCursor = [this](bool on) { Wait(on); };
}

CScriptDoc* CDeckFiles::GetDeckDocument()
{
    // Creates the document when there is none. Locked, Version and DocumentName use GetDocument
    // instead, so that a mere query creates nothing.
    return m_template->EnsureDocument();
}

int CDeckFiles::Ask(const wxString& text, unsigned type) const
{
    if (m_hooks.checks.messageBox)
        return m_hooks.checks.messageBox(text, type);
    MessageBoxRequest box;
    box.text = text;
    box.caption = LoadResString(kAppCaption);
    box.type = type;
    return PlatformMessageBox(box);
}

void CDeckFiles::Wait(bool on) const
{
    if (m_hooks.waitCursor)
        m_hooks.waitCursor(on);
}

bool CDeckFiles::Locked() const
{
    const CScriptDoc* doc = m_template->GetDocument();
    return doc && doc->Locked != 0;
}

int CDeckFiles::Version() const
{
    const CScriptDoc* doc = m_template->GetDocument();
    // Without a document the deck counts as one of version 4, so the version checks after an open
    // do not treat it as old.
    return doc ? doc->Version : kScriptVersion4;
}

wxString CDeckFiles::DocumentName() const
{
    const CScriptDoc* doc = m_template->GetDocument();
    if (!doc)
        return wxString();
    // A deck that has never been saved is known by its title, and that title also stands in the
    // recent list until a save replaces it with a path.
    return doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
}

// ---------------------------------------------------------------- the deck file

void CDeckFiles::InitializeDeck()
{
    m_combo.UseCueTypeImages();
    m_combo.ClearSelection();
    PruneRecentFiles();
    ResetNewFileCounters();
    if (m_hooks.postStartFile)
        m_hooks.postStartFile();
    m_list.ApplyViewMode();
}

void CDeckFiles::PruneRecentFiles()
{
    // The loop runs over a copy, since each removal changes the combo's own list. The titles of
    // unsaved decks are not files either, so they go as well.
    const std::vector<wxString> recent = m_combo.RecentPaths();
    for (auto it = recent.rbegin(); it != recent.rend(); ++it)
        if (!wxFileExists(*it))
            m_combo.RemoveFromRecent(*it);
}

void CDeckFiles::DropKeptSections()
{
    m_sections.clear();
}

void CDeckFiles::NewDeckDocument()
{
    CScriptDoc* doc = GetDeckDocument();
    if (!doc)
        return;
    // A save that fails or is cancelled stops here, before any row is touched.
    if (doc->IsModified() && !SaveFromCueList(*this))
        return;
    m_list.DeleteAllRows();
    DropKeptSections();

    wxString name;
    if (m_kind == kDeckKindCues) {
        name = wxString::Format(LoadResString(kNewScriptName), ++g_newScriptCounter);
    } else if (m_kind == kDeckKindPlaylist || m_kind == kDeckKindAudioPlaylist) {
        // A reference, so that the increment below reaches the shared counter of this kind.
        int32_t& counter = m_kind == kDeckKindPlaylist ? g_newPlaylistCounter : g_newAudioPlaylistCounter;
        name = wxString::Format(LoadResString(kNewPlaylistName), ++counter);
        m_list.SetPlaceholder(true);
    } else {
        m_combo.ClearSelection();
    }
    doc->SetModifiedFlag(false);
    if (name.empty())
        return;
    doc = m_template->OpenDocumentFile(wxString());
    if (!doc)
        return;
    // The title goes on the document the open returned, which need not be the one fetched at the
    // start.
    doc->SetTitle(name);
    const std::vector<wxString> recent = m_combo.RecentPaths();
    // When the top entry is no file, for instance the title of a new deck that was never saved, it
    // makes way for the new title, so such names do not pile up.
    if (!recent.empty() && !wxFileExists(recent.front()))
        m_combo.RemoveFromRecent(recent.front());
    m_combo.AddToRecent(name);
    m_combo.ShowPath(name);
}

bool CDeckFiles::OpenDeckFile(const wxString& path, bool addToRecent)
{
    if (m_hooks.closeCueProperties)
        m_hooks.closeCueProperties();
    CScriptDoc* doc = GetDeckDocument();
    if (!doc)
        return false;
    Wait(true);
    // Ends the wait cursor on every return below, the early ones for a cancelled save or a failed
    // open included.
    struct WaitEnd {
        const CDeckFiles& files;
        ~WaitEnd() { files.Wait(false); }
    } waitEnd{*this};

    if (doc->IsModified() && !SaveFromCueList(*this))
        return false;
    // Title and path are read before the open, because afterwards the document describes the new
    // file. They are needed to put the old title back after a failure, or to take it off the
    // recent list after a success.
    const bool hadNoFile = doc->GetPathName().empty();
    const wxString oldName = doc->GetTitle();
    if (!OpenDeckDocument(*m_template, path, &m_combo, addToRecent)) {
        // A new deck's name stands in the combo in place of a path.
        if (hadNoFile && !oldName.empty())
            m_combo.ShowPath(oldName);
        return false;
    }
    // Fetched again, since the open may have changed which document the template holds.
    doc = m_template->GetDocument();
    if (hadNoFile && !oldName.empty() && !wxFileExists(oldName))
        m_combo.RemoveFromRecent(oldName);

    const int missing = [&] {
        m_list.SetRedraw(false);
        m_list.DeleteAllRows();
        DropKeptSections();
        m_list.ClearThumbnailImages();
        const int count = [&] {
            // Has to come before the rows are built: children still in the flat list would each
            // get a row.
            NestSectionChildren(doc->Cues);
            // The rows take the cues over: the document's array lets go of them first.
            std::vector<std::unique_ptr<CMainItem>> cues;
            for (CItem* item : doc->Cues)
                cues.emplace_back(static_cast<CMainItem*>(item));
            doc->Cues.RemoveAll();
            int found = 0;
            CStatusProgressScope progress(0, static_cast<int>(cues.size()), LoadResString(kOpenScriptProgress));
            // Holds indexes and not pointers, because m_sections can move its elements as it
            // grows.
            std::vector<size_t> waiting;   // kept sections that wait for the next row's cue
            int n = 0;
            for (size_t i = 0; i < cues.size(); ++i) {
                progress.Step(static_cast<int>(i) + 1);
                CMainItem* cue = cues[i].get();
                // The number counts the kept sections too, so it can run ahead of the row: after
                // one section, the next cue has Index 1 but stands in row 0.
                cue->Index = n;
                if (!cue->HasValidMedia(0))
                    ++found;
                if (cue->GetCueType() == CueTypeSection) {
                    waiting.push_back(m_sections.size());
                    // The anchor is still unknown here; the row count is kept as a second way to
                    // find the place if the anchor is later gone.
                    m_sections.push_back({std::move(cues[i]), nullptr, m_list.GetRowCount()});
                    ++n;
                    continue;
                }
                // The slide pictures are made before the row exists, and only when the list shows
                // thumbnails.
                if (cue->GetCueType() == CueTypePowerPoint && m_list.HasThumbnailImages())
                    if (auto* show = dynamic_cast<CPowerPointItem*>(cue))
                        CPowerPointItem::UpdateSlideImages(*show);
                // All sections since the last row share this cue as their anchor. Those at the end
                // of the file never get one, and GatherCues puts them last.
                for (size_t k : waiting)
                    m_sections[k].anchor = cue;
                waiting.clear();
                m_list.InsertRow(n, std::move(cues[i]));
                ++n;
            }
            return found;
        }();
        m_list.EnsureVisible(0);
        m_list.SetRedraw(true);
        return count;
    }();

    // A locked deck is not searched. With manual off the search starts at once; with it on the
    // user is asked first, and a missing askSearch hook counts as a no.
    if (missing > 0 && !Locked()) {
        bool manual = false, otherDrives = false, prompt = true;
        if (m_hooks.checks.searchOptions)
            m_hooks.checks.searchOptions(manual, otherDrives, prompt);
        if (!manual)
            SearchMissingMedia(otherDrives, prompt);
        else if (m_hooks.checks.askSearch && m_hooks.checks.askSearch(missing, DocumentName(), otherDrives, prompt))
            SearchMissingMedia(otherDrives, prompt);
    }
    if (Version() >= kScriptVersion3)
        CheckPagination();
    ReconcileLyricsOnOpen();
    m_list.EnsureVisible(0);
    return true;
}

void CDeckFiles::OnOpenDeckFile()
{
    wxString path;
    if (!m_hooks.askOpenPath || !m_hooks.askOpenPath(path))
        return;
    OpenDeckFile(path, true);
    m_list.ApplyViewMode();
}

void CDeckFiles::OnRecentFileChange()
{
    CScriptDoc* doc = GetDeckDocument();
    if (!doc)
        return;
    const wxString previous = doc->GetPathName();
    const wxString oldName = doc->GetTitle();
    const wxString entry = m_combo.GetSelectedPath();
    const bool hadNoPath = previous.empty();
    if (entry == previous && m_combo.HasSelection())
        return;
    // The combo already shows the new choice, so a cancelled save has to put the old name or path
    // back.
    if (!SaveFromCueList(*this)) {
        m_combo.ShowPath(hadNoPath ? oldName : previous);
        return;
    }
    // Cleared so that OpenDeckFile, which saves a modified deck first, does not go through the
    // same save again.
    doc->SetModifiedFlag(false);
    if (hadNoPath && !oldName.empty() && !wxFileExists(oldName))
        m_combo.RemoveFromRecent(oldName);
    if (!entry.empty() && wxFileExists(entry)) {
        OpenDeckFile(entry, false);
        m_list.ApplyViewMode();
        m_combo.ShowPath(entry);
        return;
    }
    Ask(LoadResString(kFileDoesNotExist), MB_OK | MB_ICONINFORMATION);
    // The chosen file is gone, so the list is cleaned and the first entry left is opened instead.
    // With none left the deck is emptied.
    PruneRecentFiles();
    const std::vector<wxString> recent = m_combo.RecentPaths();
    if (!recent.empty()) {
        OpenDeckFile(recent.front(), false);
        m_combo.ShowPath(recent.front());
    } else {
        m_list.DeleteAllRows();
        DropKeptSections();
        doc->SetModifiedFlag(false);
    }
}

bool CDeckFiles::SaveDeck()
{
    // A deck without a file has an empty path name, so DoSave then gets an empty path whether or
    // not ask is set.
    const bool ask = !m_combo.HasSelection() || m_combo.GetSelectedPath().empty();
    return SaveCueListToFile(*this, ask);
}

bool CDeckFiles::SaveDeckAs()
{
    return SaveCueListToFile(*this, true);
}

bool CDeckFiles::SaveDeckIfModified()
{
    return SaveFromCueList(*this);
}

bool CDeckFiles::GatherCues(CScriptDoc& doc)
{
    doc.Cues.RemoveAll();
    // Returns false for a deck that holds only the placeholder row; the array is then empty and
    // the kept sections are not added.
    if (m_list.GetRowCount() == 1 && !m_list.GetRowCue(0))
        return false;
    for (int row = 0; row < m_list.GetRowCount(); ++row)
        if (CMainItem* cue = m_list.GetRowCue(row))
            doc.Cues.Add(cue);
    // Each section goes right before its anchor. With S1 and S2 both anchored to X, S1 is put
    // before X, then X is found one place later and S2 goes in there, which gives S1, S2, X as in
    // the file.
    for (const KeptSection& kept : m_sections) {
        int at = -1;
        if (kept.anchor) {
            for (int i = 0; i < doc.Cues.GetSize() && at < 0; ++i)
                if (doc.Cues[i] == kept.anchor)
                    at = i;
        }
        // An anchor that is no longer in the deck leaves the remembered row, cut to the number of
        // cues: row 5 with 3 cues in the array gives 3. A section that never had an anchor goes to
        // the end.
        if (at < 0)
            at = kept.anchor ? std::min(kept.row, doc.Cues.GetSize()) : doc.Cues.GetSize();
        doc.Cues.InsertAt(at, kept.section.get());
    }
    return true;
}

void CDeckFiles::ReplaceRecentTop(CScriptDoc& doc, const wxString& oldName)
{
    const std::vector<wxString> recent = m_combo.RecentPaths();
    // The top entry goes if it is the old name or the path just saved, so adding the path below
    // replaces it and does not list the deck twice.
    if (!recent.empty() && (recent.front() == oldName || recent.front() == doc.GetPathName()))
        m_combo.RemoveFromRecent(recent.front());
    m_combo.UseCueTypeImages();
    if (!doc.GetPathName().empty()) {
        m_combo.AddToRecent(doc.GetPathName());
        m_combo.ShowPath(doc.GetPathName());
    }
}

bool SaveFromCueList(CDeckFiles& deck)
{
    CScriptDoc* doc = deck.GetDeckDocument();
    if (!doc)
        return false;
    // An unmodified deck counts as saved. False from this function means that the caller must
    // leave the deck as it is.
    if (!doc->IsModified())
        return true;
    // Read before the write, because a save can give the document a new path and ReplaceRecentTop
    // needs the old name.
    const wxString oldName = deck.DocumentName();
    BorrowedCues borrowed(*doc);
    deck.GatherCues(*doc);
    const bool goOn = doc->SaveModified();
    if (goOn)
        deck.ReplaceRecentTop(*doc, oldName);
    return goOn;
}

bool SaveCueListToFile(CDeckFiles& deck, bool saveAs)
{
    CScriptDoc* doc = deck.GetDeckDocument();
    if (!doc)
        return false;
    // The cue deck's lyric cues are compared with the song library before each save.
    if (deck.Kind() == kDeckKindCues && deck.m_hooks.libraryAvailable && deck.m_hooks.libraryAvailable())
        deck.UpdateLyricRowsAgainstLibrary(kScriptVersion4);
    const wxString oldName = deck.DocumentName();
    BorrowedCues borrowed(*doc);
    // Comes after the lyric comparison, so that the file gets the updated rows.
    const bool placeholder = !deck.GatherCues(*doc);
    if (!doc->DoSave(saveAs ? wxString() : doc->GetPathName(), true))
        return false;
    deck.ReplaceRecentTop(*doc, oldName);
    // A deck with only the placeholder is written without cues, and after the save its empty row
    // is removed too.
    if (placeholder)
        deck.List().DeleteAllRows();
    return true;
}

// ---------------------------------------------------------------- missing media

int CDeckFiles::SearchScope() const
{
    if (m_kind == kDeckKindCues)
        return 1;
    return m_deckIndex != 0 ? 3 : 2;
}

int CDeckFiles::CountCuesWithMissingMedia() const
{
    int count = 0;
    for (int row = 0; row < m_list.GetRowCount(); ++row)
        if (CMainItem* cue = m_list.GetRowCue(row); cue && !cue->HasValidMedia(0))
            ++count;
    return count;
}

void CDeckFiles::CheckMissingMedia()
{
    const int count = CountCuesWithMissingMedia();
    if (count == 0) {
        Ask(LoadResString(kAllMediaValid), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // These values hold when no searchOptions hook is set. Unlike OpenDeckFile, the check was
    // asked for by the user, so manual is not looked at and askSearch comes up in any case.
    bool manual = false, otherDrives = false, prompt = true;
    if (m_hooks.checks.searchOptions)
        m_hooks.checks.searchOptions(manual, otherDrives, prompt);
    if (m_hooks.checks.askSearch && m_hooks.checks.askSearch(count, DocumentName(), otherDrives, prompt))
        SearchMissingMedia(otherDrives, prompt);
}

void CDeckFiles::SearchMissingMedia(bool includeOtherDrives, bool promptBeforeReplace)
{
    CScriptDoc* doc = GetDeckDocument();
    if (!doc || !m_hooks.makeSearchState)
        return;
    Wait(true);
    std::unique_ptr<MissingMediaState> state =
        m_hooks.makeSearchState(doc->GetPathName(), includeOtherDrives, promptBeforeReplace, SearchScope());
    if (state) {
        CMissingMediaSearch search(*state);
        for (int row = 0; row < m_list.GetRowCount(); ++row) {
            auto* media = dynamic_cast<CMediaItem*>(m_list.GetRowCue(row));
            if (!media || media->HasValidMedia(0))
                continue;
            m_list.EnsureVisible(row);
            m_list.SelectRow(row, true);
            search.PictureReplaced = search.SoundtrackReplaced = false;
            // The flag covers the whole search, so it is set aside and cleared to see what this
            // row alone changes, and joined with the earlier value below. If row 1 changed and row
            // 2 did not, it still ends up true.
            const bool wasChanged = state->changed;
            state->changed = false;
            media->FindMissingMedia(search);
            const bool found = search.PictureReplaced || search.SoundtrackReplaced;
            if (found || state->changed) {
                // Only a replaced file calls for a new thumbnail, and sound cues are left out; the
                // row text is refreshed for any change.
                if (found && media->GetCueType() != CueTypeSound) {
                    media->FreeThumbnails();
                    m_list.RefreshThumbnail(row);
                }
                m_list.RefreshRowText(row);
                doc->SetModifiedFlag(true);
            }
            state->changed = state->changed || wasChanged;
            m_list.SelectRow(row, false);
            // Tested last, so that the row where the user stopped is still refreshed and
            // unselected.
            if (state->cancelled || search.Stopped)
                break;
        }
    }
    if (m_list.GetRowCount() > 0) {
        m_list.EnsureVisible(0);
        m_list.SelectRow(0, true, true);
    }
    Wait(false);
}

// ---------------------------------------------------------------- pagination

bool CDeckFiles::AreAllTextCuesPaginated() const
{
    // An audio playlist is not looked through at all and counts as paginated.
    if (m_kind == kDeckKindAudioPlaylist)
        return true;
    CStatusProgressScope progress(0, m_list.GetRowCount(), LoadResString(kPaginationCheckProgress));
    for (int row = 0; row < m_list.GetRowCount(); ++row) {
        progress.Step(row + 1);
        CMainItem* cue = m_list.GetRowCue(row);
        if (cue && cue->IsTextItem() && static_cast<CTextItem*>(cue)->NeedsRepagination())
            return false;
    }
    return true;
}

void CDeckFiles::CheckPagination()
{
    CScriptDoc* doc = GetDeckDocument();
    // A locked deck is left alone without a question, and the cues are scanned only when it is not
    // locked.
    if (!doc || Locked() || AreAllTextCuesPaginated())
        return;
    wxString question = LoadResString(kRepaginateQuestion);
    question.Replace("%1", DocumentName());
    if (Ask(question, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    PaginateTextCues();
    doc->SetModifiedFlag(true);
}

void CDeckFiles::PaginateTextCues()
{
    CStatusProgressScope progress(0, m_list.GetRowCount(), LoadResString(kPaginateProgress));
    for (int row = 0; row < m_list.GetRowCount(); ++row) {
        progress.Step(row + 1);
        CMainItem* cue = m_list.GetRowCue(row);
        if (!cue || !cue->IsTextItem())
            continue;
        auto* text = static_cast<CTextItem*>(cue);
        // Cues that are up to date are passed over and so keep their thumbnails and their
        // modification time.
        if (!text->NeedsRepagination())
            continue;
        text->Repaginate(0, 1);
        text->FreeThumbnails();
        m_list.RefreshThumbnail(row);
        if (m_list.IsRowSelected(row)) {
            // Selecting a row that is already selected would be no change, so it is unselected
            // first; the list then handles the new pages as a fresh selection.
            m_list.SelectRow(row, false);
            m_list.SelectRow(row, true);
        }
        // New pages are no new words: a lyric cue keeps its age and its record is left
        // as it is, so neither passes for a newer copy of the song.
        if (!AsLyric(cue))
            text->ModificationTime = static_cast<int64_t>(std::time(nullptr));
        if (m_hooks.checks.followCurrentCue)
            m_hooks.checks.followCurrentCue(*cue);
    }
}

// ---------------------------------------------------------------- lyric cues

void CDeckFiles::ReconcileLyricsOnOpen()
{
    if (!m_hooks.checks.canUpdateSongCues || !m_hooks.checks.canUpdateSongCues())
        return;
    CScriptDoc* doc = GetDeckDocument();
    if (!doc)
        return;
    // The automatic way needs both options set to 1 and a file of version 3 or later; a missing
    // hook counts as not set. In all other cases the rows go through
    // UpdateLyricRowsAgainstLibrary.
    const bool automatic = m_hooks.reconcileMode && m_hooks.reconcileMode() == 1 &&
                           Version() >= kScriptVersion3 && m_hooks.synchronizeOption &&
                           m_hooks.synchronizeOption() == 1;
    if (automatic) {
        std::vector<CLyricItem*> changed;
        for (int row = 0; row < m_list.GetRowCount(); ++row) {
            CLyricItem* lyric = AsLyric(m_list.GetRowCue(row));
            if (!lyric)
                continue;
            const int record = m_hooks.findSongRecord ? m_hooks.findSongRecord(*lyric) : FindLyricSongRecord(*lyric);
            // The song is not in the library. It is offered for saving there when the library is
            // available, and the cue is refreshed only if the offer was taken.
            if (record < 0) {
                const bool available = m_hooks.libraryAvailable && m_hooks.libraryAvailable();
                if (available && m_hooks.promptSaveToSongLibrary && m_hooks.promptSaveToSongLibrary(*lyric)) {
                    lyric->FreeThumbnails();
                    m_list.RefreshThumbnail(row);
                    m_list.RefreshRowText(row);
                    doc->SetModifiedFlag(true);
                }
                continue;
            }
            const int64_t before = lyric->ModificationTime;
            // A load that leaves the modification time as it was brought nothing new, so that cue
            // is not passed on. The changed ones are collected and handed to reconcileSongs in one
            // call after the loop.
            if (m_hooks.loadFromSongLibrary && m_hooks.loadFromSongLibrary(*lyric, record) &&
                lyric->ModificationTime != before)
                changed.push_back(lyric);
        }
        if (!doc->GetPathName().empty() && m_hooks.checks.requeryAllSongFinders)
            m_hooks.checks.requeryAllSongFinders();
        if (!changed.empty() && m_hooks.reconcileSongs)
            m_hooks.reconcileSongs(changed);
        return;
    }
    UpdateLyricRowsAgainstLibrary(Version());
    if (m_hooks.checks.requeryAllSongFinders)
        m_hooks.checks.requeryAllSongFinders();
}

// The version comes from the caller: an open passes that of the file, a save passes version 4.
void CDeckFiles::UpdateLyricRowsAgainstLibrary(int version)
{
    CScriptDoc* doc = GetDeckDocument();
    if (!m_lyrics || !doc)
        return;
    const bool locked = Locked();
    LyricPassScope pass(m_hooks.checks, DocumentName(), locked);
    CStatusProgressScope progress(0, m_list.GetRowCount(), LoadResString(kReconcileProgress));
    for (int row = 0; row < m_list.GetRowCount(); ++row) {
        progress.Step(row + 1);
        CLyricItem* lyric = AsLyric(m_list.GetRowCue(row));
        if (!lyric)
            continue;
        m_list.EnsureVisible(row);
        m_list.SelectRow(row, true);
        // The row takes the record's content through a copy, as every update of a row does.
        std::unique_ptr<CMainItem> copy = CloneItem(*lyric);
        CLyricItem* copyLyric = AsLyric(copy.get());
        // A false result drops the copy, and the row keeps its cue untouched.
        if (copyLyric && m_lyrics->UpdateLyricCueAgainstLibrary(*copyLyric, nullptr, version, 0, locked)) {
            m_list.UpdateRowItem(row, std::move(copy));
            m_list.RefreshThumbnail(row);
            m_list.RefreshRowText(row);
            doc->SetModifiedFlag(true);
        }
        m_list.SelectRow(row, false);
        // A stop ends the pass only after this row has been finished; rows already updated stay
        // updated.
        if (m_lyrics->DialogResult() == kUpdateDialogStopped)
            break;
    }
}

void CDeckFiles::UpdateLyricCues(const CLyricItem* song, int flags)
{
    if (!m_lyrics || !m_hooks.checks.canUpdateSongCues || !m_hooks.checks.canUpdateSongCues())
        return;
    for (int row = 0; row < m_list.GetRowCount(); ++row) {
        CLyricItem* lyric = AsLyric(m_list.GetRowCue(row));
        // The cue the change came from is skipped by its address, so it is not updated from
        // itself. With a null song all lyric cues of the deck are visited.
        if (!lyric || lyric == song || !SameSong(*lyric, song))
            continue;
        std::unique_ptr<CMainItem> copy = CloneItem(*lyric);
        auto* copyLyric = AsLyric(copy.get());
        if (!copyLyric)
            continue;
        if (m_lyrics->UpdateLyricCueAgainstLibrary(*copyLyric, song, Version(), flags, Locked())) {
            // The box is closed only when a row really changes, and before the row takes over the
            // new content.
            if (m_hooks.closeCueProperties)
                m_hooks.closeCueProperties();
            m_list.UpdateRowItem(row, std::move(copy));
        }
    }
}

void CDeckFiles::AddLyricCuesToReconcile()
{
    if (!m_lyrics)
        return;
    for (int row = 0; row < m_list.GetRowCount(); ++row)
        if (CLyricItem* lyric = AsLyric(m_list.GetRowCue(row)))
            m_lyrics->AddCueToReconcile(*lyric, Locked());
}

void CDeckFiles::CompareLyricCuesWithLibrary(const CLyricItem* song)
{
    if (!m_lyrics)
        return;
    for (int row = 0; row < m_list.GetRowCount(); ++row) {
        CLyricItem* lyric = AsLyric(m_list.GetRowCue(row));
        // The row's own cue is handed over here, not a copy as in UpdateLyricCues, and the deck
        // itself changes no row.
        if (lyric && lyric != song && SameSong(*lyric, song))
            m_lyrics->CompareLyricWithLibrary(*lyric, song, Version(), Locked());
    }
}
