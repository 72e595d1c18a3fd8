/*
 * Runs the checks a script needs after opening or on request: it searches for missing media, lays
 * text cues out into pages again and updates lyric cues from the song library. ReconcileSongs
 * chains them in that order; the other public entry points run one step each. Long passes hold a
 * PassScope, whose shared depth keeps a stop request in force until the outermost pass ends. After
 * calls that may show a dialog they ask Interrupted and leave without touching the cues again,
 * because the script may have been replaced meanwhile. Results reach the view through Rebuild and
 * the document through its modified flag.
 */
#include "frame/ScriptChecks.h"

#include "base/GlobalHelpers.h"
#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/StatusProgress.h"
#include "model/TextItem.h"

#include <algorithm>
#include <ctime>

namespace {

// Resource string ids for LoadResString: the message box texts first, then the titles of the
// progress displays.
enum : unsigned {
    kAllMediaValid = 32962,
    kRepaginateQuestion = 51773,
    kOldSongsUpdated = 51750,
    kSearchProgress = 64105,
    kPaginationProgress = 64106,
    kReconcileProgress = 64107,
};

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// Null for a null item or another cue type, so callers can test the result directly. The type is
// checked before the static cast, which verifies nothing itself.
CSectionItem* AsSection(CItem* item)
{
    return item && item->GetCueType() == CueTypeSection ? static_cast<CSectionItem*>(item) : nullptr;
}

// Counts sections as well as their children: two plain cues and a section with three children give
// 6. This matches the visits of ForEachScriptCue, so a progress range set from it ends exactly at
// the last visit.
int CountFlat(CMainScriptDoc& doc)
{
    int count = 0;
    ForEachScriptCue(doc, [&count](CMainItem&) { ++count; });
    return count;
}

// A null song matches every lyric cue, which turns a pass for one song into a pass for the whole
// script. Otherwise title and id must both agree.
bool SameSong(const CLyricItem& cue, const CLyricItem* song)
{
    return !song || (cue.SongTitle == song->SongTitle && cue.SongID == song->SongID);
}

} // namespace

// Nested scopes that share a counter act as one pass: only the one that raises it from 0 to 1
// calls the begin hook. With a null counter each scope begins and ends a pass of its own.
LyricPassScope::LyricPassScope(const ScriptCheckHooks& hooks, const wxString& title, bool locked, int* openPasses)
    : m_hooks(hooks), m_openPasses(openPasses)
{
    if (m_openPasses && (*m_openPasses)++ > 0)
        return;
    if (m_hooks.beginLyricPass)
        m_hooks.beginLyricPass(title, locked);
}

LyricPassScope::~LyricPassScope()
{
    // The mirror of the constructor: the end hook runs only when the counter falls back to 0, so
    // an inner scope cannot close the pass of an outer one.
    if (m_openPasses && --*m_openPasses > 0)
        return;
    if (m_hooks.endLyricPass)
        m_hooks.endLyricPass();
}

// Visits in script order, a section before its children, and goes one level deep. The visitor must
// not delete the visited cue, which is looked at again afterwards, nor add or remove children
// while they are iterated. Passes that may show dialogs take a list from FlatCues instead.
void ForEachScriptCue(CMainScriptDoc& doc, const std::function<void(CMainItem&)>& visit)
{
    for (int i = 0; i < doc.Cues.GetSize(); ++i) {
        auto* cue = static_cast<CMainItem*>(doc.Cues[i]);
        visit(*cue);
        if (CSectionItem* section = AsSection(cue))
            for (CItem* child : section->Children)
                visit(*static_cast<CMainItem*>(child));
    }
}

CScriptChecks::CScriptChecks(CReportViewCore& core, CEditingCommands& editing, ILyricReconcileOps* lyrics)
    : m_core(core), m_editing(editing), m_lyrics(lyrics)
{
}

// Declared first in a pass, so that it is destroyed last: the progress display and the lyric pass
// have ended before passesEnded is called.
CScriptChecks::PassScope::PassScope(CScriptChecks& checks) : m_checks(checks)
{
    ++m_checks.m_depth;
}

CScriptChecks::PassScope::~PassScope()
{
    // An inner pass leaves the stop request standing, so stopping the media search during an open
    // also stops the steps that would follow. The flag is cleared before the hook runs, so a pass
    // started from there does not begin already stopped.
    if (--m_checks.m_depth > 0)
        return;
    m_checks.m_stopRequested = false;
    if (m_checks.m_hooks.passesEnded)
        m_checks.m_hooks.passesEnded();
}

// A request made while no pass runs is dropped. The flag is cleared only at the end of an
// outermost pass, so a stale one would cut short the next pass at its first check.
void CScriptChecks::RequestStop()
{
    if (Busy())
        m_stopRequested = true;
}

bool CScriptChecks::Interrupted(const CMainScriptDoc* doc) const
{
    // The view (and its core) may be gone: the flags are looked at first.
    if (m_abandoned || m_stopRequested)
        return true;
    if (m_hooks.programEnding && m_hooks.programEnding())
        return true;
    // Another document, or none, means that the cue pointers the pass collected may no longer be
    // valid.
    return m_core.GetDocument() != doc;
}

// A snapshot of pointers, not of cues: it stays usable while the rows are rebuilt, but not once
// the script is closed. Its users therefore check Interrupted before they go on to the next cue.
std::vector<CMainItem*> CScriptChecks::FlatCues(CMainScriptDoc& doc)
{
    std::vector<CMainItem*> cues;
    ForEachScriptCue(doc, [&cues](CMainItem& cue) { cues.push_back(&cue); });
    return cues;
}

int CScriptChecks::Ask(const wxString& text, unsigned type) const
{
    // Without a message box hook the answer is IDOK, so a question such as the one in
    // CheckPagination counts as agreed to.
    return m_hooks.messageBox ? m_hooks.messageBox(text, type) : IDOK;
}

// The rows come first, then the sound-control targets, and the hook last, so that its receiver
// finds both renewed.
void CScriptChecks::Rebuild()
{
    m_core.RebuildRows();
    m_core.ResolveSoundControlTargets();
    if (m_hooks.rowsRebuilt)
        m_hooks.rowsRebuilt();
}

// No document counts as locked, which keeps callers that test only this from starting a change.
bool CScriptChecks::Locked() const
{
    return !m_core.GetDocument() || m_core.GetDocument()->Locked != 0;
}

int CScriptChecks::Version() const
{
    return m_core.GetDocument() ? m_core.GetDocument()->Version : kScriptVersion4;
}

wxString CScriptChecks::DocumentName() const
{
    const CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc)
        return wxString();
    // A script that was never saved has no path and is named by its title.
    return doc->GetPathName().empty() ? doc->GetTitle() : doc->GetPathName();
}

// ---------------------------------------------------------------- media

int CScriptChecks::CountCuesWithMissingMedia() const
{
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc)
        return 0;
    int count = 0;
    for (int i = 0; i < doc->Cues.GetSize(); ++i) {
        auto* cue = static_cast<CMainItem*>(doc->Cues[i]);
        if (CSectionItem* section = AsSection(cue)) {
            // A section's own media state is not looked at; its children count one by one. A
            // section with two broken children adds 2.
            for (CItem* child : section->Children)
                count += static_cast<CMainItem*>(child)->HasValidMedia(0) ? 0 : 1;
        } else if (!cue->HasValidMedia(0)) {
            ++count;
        }
    }
    return count;
}

void CScriptChecks::CheckMissingMedia()
{
    PassScope scope(*this);
    const CMainScriptDoc* doc = m_core.GetDocument();
    const int count = CountCuesWithMissingMedia();
    if (count == 0) {
        Ask(LoadResString(kAllMediaValid), MB_OK | MB_ICONINFORMATION);
        return;
    }
    bool manual = false, otherDrives = false, prompt = true;
    if (m_hooks.searchOptions)
        m_hooks.searchOptions(manual, otherDrives, prompt);
    // The question is a dialog during which the script can be closed or replaced, hence the check
    // even after a yes.
    if (!m_hooks.askSearch || !m_hooks.askSearch(count, DocumentName(), otherDrives, prompt) || Interrupted(doc))
        return;
    SearchMissingMedia(otherDrives, prompt);
}

void CScriptChecks::CheckMissingMediaOnOpen(int version)
{
    PassScope scope(*this);
    const CMainScriptDoc* doc = m_core.GetDocument();
    if (Locked() || CountCuesWithMissingMedia() == 0)
        return;
    // For a script older than version 3 the flag is raised around the search. Nothing returns
    // between raising and lowering it, so a declined or interrupted search lowers it too.
    const bool old = version < kScriptVersion3;
    if (old && m_hooks.oldScriptFlag)
        m_hooks.oldScriptFlag(true);
    bool manual = false, otherDrives = false, prompt = true;
    if (m_hooks.searchOptions)
        m_hooks.searchOptions(manual, otherDrives, prompt);
    // Without the manual option the search starts unasked. This is also the case when no options
    // hook is set, because manual starts as false.
    if (!manual || (m_hooks.askSearch && m_hooks.askSearch(CountCuesWithMissingMedia(), DocumentName(), otherDrives,
                                                           prompt) && !Interrupted(doc)))
        SearchMissingMedia(otherDrives, prompt);
    if (old && m_hooks.oldScriptFlag)
        m_hooks.oldScriptFlag(false);
}

bool CScriptChecks::SearchMissingMedia(bool otherDrives, bool promptBeforeReplace)
{
    PassScope scope(*this);
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || !m_hooks.makeSearchState)
        return false;
    CStatusProgressScope progress(0, doc->Cues.GetSize(), LoadResString(kSearchProgress));
    // The state carries the user's cancel and the changed mark across all cues of this search,
    // while the replaced flags of the search object are reset for each cue.
    std::unique_ptr<MissingMediaState> state = m_hooks.makeSearchState(doc->GetPathName(), otherDrives,
                                                                       promptBeforeReplace);
    if (!state || Interrupted(doc))
        return false;
    progress.Step(1);
    CMissingMediaSearch search(*state);
    bool anyChange = false;
    // Set when the script must not be touched again (after the search's dialogs).
    bool interrupted = false;

    auto searchOne = [&](CMainItem& cue) {
        auto* media = dynamic_cast<CMediaItem*>(&cue);
        if (!media)
            return;
        // The cue under search is selected and scrolled to, so the user sees which one a dialog is
        // about; the selection is cleared again once the cue is done.
        m_core.SelectCueRow(&cue, 0, false);
        search.PictureReplaced = search.SoundtrackReplaced = false;
        media->FindMissingMedia(search);
        // Searching can show dialogs. The result is kept in the outer variable because returning
        // here leaves only the lambda; the loops test it and end the whole search.
        if ((interrupted = Interrupted(doc)))
            return;
        const bool found = search.PictureReplaced || search.SoundtrackReplaced;
        // A new picture makes the old thumbnails wrong, so they are dropped and the rows rebuilt
        // at once. Sound cues skip this, as they do in RefreshMediaCues.
        if (found && media->GetCueType() != CueTypeSound) {
            media->FreeThumbnails();
            Rebuild();
        }
        // A change noted in the state without a replaced medium still marks the script modified,
        // but the return value reports only media that were found.
        if (found || state->changed) {
            doc->SetModifiedFlag(true);
            anyChange = anyChange || found;
        }
        m_core.Rows().ClearSelection();
    };

    // The list is taken first: a rebuild never changes the script's cues.
    std::vector<CMainItem*> cues;
    for (CItem* cue : doc->Cues)
        cues.push_back(static_cast<CMainItem*>(cue));
    for (size_t i = 0; i < cues.size(); ++i) {
        if (Interrupted(doc))
            return anyChange;
        CMainItem* cue = cues[i];
        if (CSectionItem* section = AsSection(cue)) {
            bool missing = false;
            for (CItem* child : section->Children)
                missing = missing || !static_cast<CMainItem*>(child)->HasValidMedia(0);
            if (missing) {
                // The searched cues are shown: a closed section opens meanwhile.
                const bool closed = section->Expanded == 0;
                if (closed)
                    m_core.SetCueRowExpanded(section->UniqueNumber, true);
                for (CItem* child : section->Children) {
                    // A cancel leaves only this inner loop, so the section opened for the search
                    // is closed again before the outer loop ends on the same condition.
                    if (state->cancelled || search.Stopped)
                        break;
                    if (!static_cast<CMainItem*>(child)->HasValidMedia(0))
                        searchOne(*static_cast<CMainItem*>(child));
                    if (interrupted)
                        return anyChange;
                }
                if (closed)
                    m_core.SetCueRowExpanded(section->UniqueNumber, false);
            }
        } else if (!cue->HasValidMedia(0)) {
            searchOne(*cue);
            if (interrupted)
                return anyChange;
        }
        progress.Step(static_cast<int>(i) + 1);
        if (state->cancelled || search.Stopped)
            break;
    }
    return anyChange;
}

// With restricted set, only cues that use a media file lose their thumbnails. The return value
// tells whether any cue qualified, and only then are the rows rebuilt.
bool CScriptChecks::RefreshMediaCues(bool restricted)
{
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc)
        return false;
    bool freed = false;
    ForEachScriptCue(*doc, [&](CMainItem& cue) {
        auto* media = dynamic_cast<CMediaItem*>(&cue);
        if (!media || media->GetCueType() == CueTypeSound || (restricted && !media->UsesMediaFile()))
            return;
        media->FreeThumbnails();
        freed = true;
    });
    if (freed)
        Rebuild();
    return freed;
}

// ---------------------------------------------------------------- pagination

bool CScriptChecks::AreTextCuesPaginated() const
{
    CMainScriptDoc* doc = m_core.GetDocument();
    // No document reads as paginated, so nobody is asked to repaginate nothing.
    if (!doc)
        return true;
    CStatusProgressScope progress(0, CountFlat(*doc), LoadResString(kPaginationProgress));
    bool paginated = true;
    int step = 0;
    ForEachScriptCue(*doc, [&](CMainItem& cue) {
        // The walk cannot be broken off, so after the first cue that needs new pages the remaining
        // visits do nothing.
        if (!paginated)
            return;
        progress.Step(++step);
        if (cue.IsTextItem() && static_cast<CTextItem&>(cue).NeedsRepagination())
            paginated = false;
    });
    return paginated;
}

// Looks at top-level cues only. An empty size means that no usable size was found, and callers
// must test for it before dividing by the width.
PageSize CScriptChecks::GetCommonTextPageSize() const
{
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc)
        return {};
    PageSize first;
    bool haveFirst = false;
    for (CItem* item : doc->Cues) {
        if (!item)
            return {};
        if (!item->IsTextItem())
            continue;
        auto* text = static_cast<CTextItem*>(item);
        const int type = text->GetCueType();
        // Other text cues, and cues without a page, say nothing about the layout and are passed
        // over.
        const bool counts = text->Foreground.SourceType == kSourceEmbeddedText || type == CueTypeBible ||
                            type == CueTypeLyric;
        if (!counts || text->GetPageCount() < 1)
            continue;
        const PageSize size{text->TextData.SizeScreenX, text->TextData.SizeScreenY};
        if (!haveFirst) {
            first = size;
            haveFirst = true;
            continue;
        }
        return size == first ? first : PageSize{};
    }
    return first;
}

void CScriptChecks::CheckPagination(bool fromVersion3)
{
    PassScope scope(*this);
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || Interrupted(doc))
        return;
    bool repaginate = fromVersion3;
    bool all = fromVersion3;
    // A version 3 script is repaginated in full without a question. Otherwise a locked script, or
    // one whose pages are in order, falls through with repaginate still false and nothing happens;
    // a yes to the question covers only the cues that need it.
    if (!Locked() && !AreTextCuesPaginated() && !fromVersion3) {
        wxString question = LoadResString(kRepaginateQuestion);
        question.Replace("%1", DocumentName());
        repaginate = Ask(question, MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
        all = false;
        // The box may have outlived the script, or been closed by the shutdown.
        if (Interrupted(doc))
            return;
    }
    if (!repaginate)
        return;
    RepaginateCues(all);
    // A pass cut short leaves the script unmarked: nothing of it is saved unasked.
    if (Interrupted(doc))
        return;
    doc->SetModifiedFlag(true);
    Rebuild();
}

// The busy test keeps the command from starting a second pass from inside a running one, for
// instance while a dialog of that pass is open.
bool CScriptChecks::CanRepaginateTextCues() const
{
    return !Locked() && !Busy() && !m_abandoned;
}

void CScriptChecks::RepaginateTextCues()
{
    // Passing true takes the version 3 route: all text cues, no question.
    if (CanRepaginateTextCues())
        CheckPagination(true);
}

// Returns whether a lyric cue's words were changed by the library, not whether pages were made.
// The modified flag follows the same rule here; CheckPagination sets it for the new pages.
bool CScriptChecks::RepaginateCues(bool all)
{
    PassScope scope(*this);
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc)
        return false;
    // The list is taken first: a new pagination never adds or removes cues.
    const std::vector<CMainItem*> cues = FlatCues(*doc);
    CStatusProgressScope progress(0, static_cast<int>(cues.size()), LoadResString(kReconcileProgress));
    const bool locked = Locked();
    LyricPassScope pass(m_hooks, doc->GetTitle(), locked, &m_openLyricPasses);
    bool anyLyricChanged = false;
    bool anyPaginated = false;
    // False when the pass was cut short: the cues after the cut keep their old pages.
    const bool completed = [&] {
        int step = 0;
        for (CMainItem* item : cues) {
            if (Interrupted(doc))
                return false;
            // Non-text cues are only counted in the progress. Text cues get their pages first and
            // the library comparison second, so an update from the record works on a cue already
            // laid out.
            if (item->IsTextItem()) {
                auto& text = static_cast<CTextItem&>(*item);
                if (all || text.NeedsRepagination()) {
                    const int64_t before = text.ModificationTime;
                    text.Repaginate(0, 1);
                    text.ModificationTime = Now();
                    // New pages are no new version of the song: the comparison with its
                    // library record goes by the cue's own age (an up-to-date cue and its
                    // record then take the new pages and the same time together).
                    if (text.GetCueType() == CueTypeLyric)
                        text.ModificationTime = before;
                    text.FreeThumbnails();
                    anyPaginated = true;
                    if (m_hooks.followCurrentCue)
                        m_hooks.followCurrentCue(text);
                    if (Interrupted(doc))
                        return false;
                    if (text.GetCueType() == CueTypeLyric && !BringLyricUpToDate(static_cast<CLyricItem&>(text), *doc,
                                                                                 all, locked, anyLyricChanged))
                        return false;
                }
            }
            progress.Step(++step);
        }
        return true;
    }();
    // One rebuild for the whole pass, a cut-short one included: a script that outlives
    // the cut (a New or Open cancelled at its save question) shows the new pages of the
    // cues done so far. A script that went, or another one in its place, is left alone.
    if (anyPaginated && !m_abandoned && m_core.GetDocument() == doc)
        Rebuild();
    if (completed && anyLyricChanged)
        doc->SetModifiedFlag(true);
    return anyLyricChanged;
}

// False means only that the pass was interrupted and the caller must stop at once. An unchanged
// cue, or no lyric operations at all, gives true; changedAny is set on a change and never reset,
// so it adds up over the pass.
bool CScriptChecks::BringLyricUpToDate(CLyricItem& lyric, const CMainScriptDoc& doc, bool all, bool locked,
                                       bool& changedAny)
{
    // A cue in step with its record keeps it as it is: new pages are no new words, and a
    // record stamped now would pass for the more recent copy of the song against every
    // script that still holds it (this one too, when it is not saved).
    if (!m_lyrics || !m_lyrics->IsLyricCueOutOfDate(lyric))
        return true;
    // Noted before the update and whatever its outcome, so that ReconcileSongs does not compare
    // the cue, and perhaps ask the user, a second time.
    m_comparedOnOpen.push_back(lyric.UniqueNumber);
    const bool changed = m_lyrics->UpdateLyricCueAgainstLibrary(lyric, nullptr, all ? kScriptVersion3 : kScriptVersion4,
                                                                0, locked);
    // The update may have shown a dialog, so the lyric reference must not be used before this
    // check. The same holds after the hook below.
    if (Interrupted(&doc))
        return false;
    if (!changed)
        return true;
    changedAny = true;
    if (m_hooks.lyricCueChanged)
        m_hooks.lyricCueChanged(lyric);
    if (Interrupted(&doc))
        return false;
    lyric.FreeThumbnails();
    if (m_lyrics->CollectedText() && m_hooks.requeryAllSongFinders)
        m_hooks.requeryAllSongFinders();
    return true;
}

// ---------------------------------------------------------------- songs

void CScriptChecks::ReconcileSongs(int version, bool locked)
{
    PassScope scope(*this);
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || Interrupted(doc))
        return;
    // The overlay takes the shape the script's text was laid out for.
    if (m_hooks.adjustOverlayMatchScript && m_hooks.adjustOverlayMatchScript() && m_hooks.screenMode &&
        m_hooks.screenMode() < 2 && version >= kScriptVersion3) {
        const PageSize size = GetCommonTextPageSize();
        const PageSize layout = m_hooks.overlayLayoutSize ? m_hooks.overlayLayoutSize() : PageSize{};
        if (size.Width > 0 && size.Height > 0 && !(size == layout) && m_hooks.overlaySize &&
            m_hooks.setOverlayHeight) {
            const int64_t width = m_hooks.overlaySize().Width;
            // Scales the height to the page's proportions and rounds to the nearest pixel by
            // adding half the divisor: an overlay 1366 wide with a 1024 x 768 page gives (1049088
            // + 512) / 1024 = 1025. The product is formed in 64 bits so that it cannot overflow an
            // int.
            m_hooks.setOverlayHeight(static_cast<int>((width * size.Height + size.Width / 2) / size.Width));
            if (m_hooks.createOutputWindows)
                m_hooks.createOutputWindows();
        }
    }
    if (m_hooks.clearRemoteFolder)
        m_hooks.clearRemoteFolder();
    // RebuildRows selects the cues in this list; emptying it keeps numbers left from an earlier
    // command from selecting rows in the new script.
    m_core.SelectAfter().clear();
    Rebuild();
    CheckMissingMediaOnOpen(version);
    if (Interrupted(doc))
        return;
    // Emptied before the repagination fills it, because unique numbers noted for an earlier script
    // could match cues of this one.
    m_comparedOnOpen.clear();
    CheckPagination(version == kScriptVersion3);
    if (Interrupted(doc))
        return;
    if (!m_lyrics || !m_hooks.canUpdateSongCues || !m_hooks.canUpdateSongCues())
        return;

    LyricPassScope pass(m_hooks, doc->GetTitle(), locked, &m_openLyricPasses);
    CStatusProgressScope progress(0, doc->Cues.GetSize(), LoadResString(kReconcileProgress));
    std::vector<CMainItem*> cues;
    for (CItem* cue : doc->Cues)
        cues.push_back(static_cast<CMainItem*>(cue));
    int step = 0;
    for (CMainItem* cue : cues) {
        if (Interrupted(doc))
            return;
        if (cue->GetCueType() == CueTypeLyric) {
            auto& lyric = static_cast<CLyricItem&>(*cue);
            // A version 3 script's lyric cues were left to the repagination above, and so
            // is every cue that the repagination compared with its record already.
            const bool compared = std::find(m_comparedOnOpen.begin(), m_comparedOnOpen.end(), lyric.UniqueNumber) !=
                                  m_comparedOnOpen.end();
            // Older than version 3 updates without asking whether the cue is out of date; newer
            // than 3 only when it is; exactly 3 not at all. The short circuit keeps the library
            // from being questioned about cues already compared.
            const bool update = !compared && (version < kScriptVersion3 || (version > kScriptVersion3 &&
                                                                            m_lyrics->IsLyricCueOutOfDate(lyric)));
            const bool changed = update && m_lyrics->UpdateLyricCueAgainstLibrary(lyric, nullptr, version, 0, locked);
            if (Interrupted(doc))
                return;
            if (changed) {
                if (m_hooks.lyricCueChanged)
                    m_hooks.lyricCueChanged(lyric);
                if (Interrupted(doc))
                    return;
                lyric.FreeThumbnails();
                doc->SetModifiedFlag(true);
            }
            // Stopping the dialog ends only the loop. Changes made so far are kept, and the
            // closing steps below still run.
            if (m_lyrics->DialogResult() == kUpdateDialogStopped)
                break;
        }
        progress.Step(++step);
    }
    // Set before the rebuild, which keeps the top row, so the script is shown from its beginning
    // even if the search scrolled it.
    m_core.Rows().SetTopRow(0);
    if (doc->IsModified())
        Rebuild();
    if (m_lyrics->CollectedText() && m_hooks.requeryAllSongFinders)
        m_hooks.requeryAllSongFinders();
    if (version < kScriptVersion3)
        Ask(LoadResString(kOldSongsUpdated), MB_OK | MB_ICONINFORMATION);
}

// Updates the lyric cues of one song, or of all songs when it is null, including those inside
// sections. The passed cue itself is skipped, as it is the source of the update.
void CScriptChecks::UpdateSongCues(const CLyricItem* song, int flags)
{
    PassScope scope(*this);
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || !m_lyrics || !m_hooks.canUpdateSongCues || !m_hooks.canUpdateSongCues())
        return;
    // The list is taken first: an update never adds or removes cues.
    const std::vector<CMainItem*> cues = FlatCues(*doc);
    CStatusProgressScope progress(0, static_cast<int>(cues.size()), LoadResString(kReconcileProgress));
    const bool locked = Locked();
    bool changed = false;
    int step = 0;
    for (CMainItem* item : cues) {
        if (Interrupted(doc))
            return;
        progress.Step(++step);
        if (item->GetCueType() != CueTypeLyric || item == song || !SameSong(static_cast<CLyricItem&>(*item), song))
            continue;
        auto* cue = static_cast<CLyricItem*>(item);
        // The update works on a copy, so an interruption during its dialog leaves the script's cue
        // as it was. Only after the check is the result carried over through the editing commands.
        std::unique_ptr<CMainItem> copy = CloneItem(*cue);
        auto* lyricCopy = dynamic_cast<CLyricItem*>(copy.get());
        const bool updated = lyricCopy &&
                             m_lyrics->UpdateLyricCueAgainstLibrary(*lyricCopy, song, Version(), flags, locked);
        if (Interrupted(doc))
            return;
        if (updated) {
            m_editing.UpdateCueFromCopy(*cue, *lyricCopy);
            changed = true;
        }
        // Tested after the copy is taken over, so the cue on which the user stopped keeps its
        // update, and the rebuild after the loop covers it.
        if (m_lyrics->DialogResult() == kUpdateDialogStopped)
            break;
    }
    if (changed) {
        doc->SetModifiedFlag(true);
        Rebuild();
    }
}

void CScriptChecks::AddLyricCuesToReconcile()
{
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || !m_lyrics)
        return;
    // Only the top level: lyric cues inside sections are not reconciled.
    for (CItem* cue : doc->Cues)
        if (cue->GetCueType() == CueTypeLyric)
            m_lyrics->AddCueToReconcile(static_cast<CLyricItem&>(*cue), Locked());
}

void CScriptChecks::CompareLyricCuesWithLibrary(const CLyricItem* song)
{
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || !m_lyrics)
        return;
    const bool locked = Locked();
    // Walks the live list without a snapshot or interruption checks, so the comparison must not
    // add, remove or replace cues while it runs.
    ForEachScriptCue(*doc, [&](CMainItem& cue) {
        if (cue.GetCueType() == CueTypeLyric && &cue != song && SameSong(static_cast<CLyricItem&>(cue), song))
            m_lyrics->CompareLyricWithLibrary(static_cast<CLyricItem&>(cue), song, Version(), locked);
    });
}
