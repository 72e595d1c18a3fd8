// The song synchroniser's reconcile: the reconcile data over the song library, the
// Reconcile dialog, the cue deck as a holder of lyric cues, the panic items, and the
// receivers of a refreshed cue (the script view as one undo step, the cue deck's row, a
// panic item in place). A locked cue is never handed on.
#include "app/gui/WiringDecks.h"

#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "app/SongSync.h"
#include "app/gui/QuilletApp.h"
#include "decks/gui/PlaylistDecks.h"
#include "firing/CueEngine.h"
#include "frame/DeckFiles.h"
#include "frame/ScriptChecks.h"
#include "frame/gui/MainFrame.h"
#include "library/Reconcile.h"
#include "library/SongLibrary.h"
#include "dialogs/library/ReconcileDialog.h"
#include "dialogs/library/UpdateLyricDialogWnd.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/gui/QuilletDoc.h"
#include "online/gui/PaneVersel.h"
#include "controls/gui/ControlHooks.h"

#include <wx/app.h>
#include <wx/docview.h>

namespace {

CQuilletApp* App()
{
    return dynamic_cast<CQuilletApp*>(wxTheApp);
}

CPaneCueDeck* CueDeck()
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    return frame ? dynamic_cast<CPaneCueDeck*>(frame->GetPane(PaneCues)) : nullptr;
}

CPaneVersel* SongsPane()
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    return frame ? dynamic_cast<CPaneVersel*>(frame->GetPane(PaneSongs)) : nullptr;
}

bool ScriptLocked()
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    auto* doc = manager ? dynamic_cast<CQuilletDoc*>(manager->GetCurrentDocument()) : nullptr;
    return doc && doc->Locked != 0;
}

// The cue takes over the source's content and keeps its own unique number.
std::unique_ptr<CMainItem> RefreshedCopy(const CLyricItem& cue, const CLyricItem& source)
{
    std::unique_ptr<CMainItem> copy = CloneItem(cue);
    CloneByArchive(source, *copy);
    copy->UniqueNumber = cue.UniqueNumber;
    return copy;
}

} // namespace

// Message 1089 to the cue's holder.
void RefreshReconciledCue(int holder, CLyricItem* cue, const CLyricItem& source)
{
    if (!cue)
        return;
    switch (holder) {
    case kHolderScript:
        RefreshScriptLyricCue(*cue, source);
        break;
    case kHolderCueDeck:
        if (CPaneCueDeck* deck = CueDeck()) {
            CCueEngine& engine = deck->Engine();
            for (int row = 0; row < engine.Rows().GetCount(); ++row)
                if (engine.Rows().GetItem(row) == cue) {
                    engine.UpdateRowItem(cue, *RefreshedCopy(*cue, source));
                    deck->EngineWindow().SetDocumentModified();
                    break;
                }
        }
        break;
    case kHolderLogo:
    case kHolderBlack:
    case kHolderBars: {
        const int32_t number = cue->UniqueNumber;
        CloneByArchive(source, *cue);
        cue->UniqueNumber = number;
        CQuilletApp* app = App();
        if (app && app->SongSync().Parts().showChangedItem)
            app->SongSync().Parts().showChangedItem(cue);
        break;
    }
    case kHolderQuickLyrics:
        // The Songs pane's song takes the source over in place and is shown again; without
        // the pane nothing holds it.
        if (CPaneVersel* pane = SongsPane(); pane && pane->GetDeckItem() == cue) {
            const int32_t number = cue->UniqueNumber;
            CloneByArchive(source, *cue);
            cue->UniqueNumber = number;
            pane->SetPaneItem();
        }
        break;
    default:
        break;
    }
}

namespace {

class CAppReconcileData : public IReconcileData {
public:
    CAppReconcileData() : m_data(m_library, &RefreshReconciledCue)
    {
        m_library.songsAdded = [] {
            CQuilletApp* app = App();
            if (app && app->SongSync().Parts().requeryAllSongFinders)
                app->SongSync().Parts().requeryAllSongFinders();
        };
    }
    void AddCue(CMainItem* cue, int owner) override
    {
        auto* lyric = dynamic_cast<CLyricItem*>(cue);
        if (!lyric)
            return;
        bool locked = false;
        if (owner == kHolderScript)
            locked = ScriptLocked();
        else if (owner == kHolderCueDeck)
            locked = CueDeck() && CueDeck()->IsDeckLocked();
        m_data.AddLyricItem(lyric, owner, locked);
    }
    void ResolveGroups() override { m_data.ResolveGroups(); }
    void MarkScriptSongs(const std::vector<CMainItem*>& cues) override { m_data.MarkScriptSongs(cues); }
    bool HasDifferences(int kind) const override { return m_data.HasDifferences(kind == 1); }
    CReconcileDataNew& Data() { return m_data; }

private:
    CSongLibraryReconcile m_library;
    CReconcileDataNew m_data;
};

// The cue deck's lyric cues for the synchroniser.
class CCueDeckLyricHolder : public ILyricCueHolder {
public:
    int CompareLyricCuesWithLibrary(const CLyricItem* song) override
    {
        CSongLibraryReconcile library;
        const bool open = IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN);
        int count = 0;
        ForEachCue(song, [&](CLyricItem& cue) {
            if (IsLyricCueOutOfDate(library, open, cue, nullptr))
                ++count;
        });
        return count;
    }
    void UpdateLyricCues(const CLyricItem* song, IUpdateLyricDialog& dialog, const wxString& caption) override
    {
        CQuilletApp* app = App();
        CPaneCueDeck* deck = CueDeck();
        if (!app || !deck || deck->IsDeckLocked() || !app->SongSync().Parts().updateLyricCueAgainstLibrary)
            return;
        ForEachCue(song, [&](CLyricItem& cue) {
            if (app->SongSync().Parts().updateLyricCueAgainstLibrary(cue, dialog, caption))
                deck->EngineWindow().SetDocumentModified();
        });
    }
    void AddLyricCuesToReconcile(IReconcileData& data) override
    {
        ForEachCue(nullptr, [&](CLyricItem& cue) { data.AddCue(&cue, OWNER_CUE_DECK); });
    }

private:
    template <class F>
    void ForEachCue(const CLyricItem* song, F f)
    {
        CPaneCueDeck* deck = CueDeck();
        if (!deck)
            return;
        CCueEngine& engine = deck->Engine();
        for (int row = 0; row < engine.Rows().GetCount(); ++row)
            if (auto* cue = dynamic_cast<CLyricItem*>(engine.Rows().GetItem(row)))
                if (!song || (cue->SongTitle == song->SongTitle && cue->SongID == song->SongID))
                    f(*cue);
    }
};

// The update dialog of one pass: the window asks per cue, its remembered answer holds
// for the rest of the pass. In a locked pass no cue takes the library's version.
class CAppUpdateLyricDialog : public IUpdateLyricDialog {
public:
    CAppUpdateLyricDialog(int templateId, bool passLocked)
        : m_window(GetMainFrameWindow(), templateId, wxString()), m_passLocked(passLocked)
    {
    }
    void SetAnswer(int answer) override { m_window.RememberedAnswer = answer; }
    int GetAnswer() const override { return m_window.RememberedAnswer; }
    bool HasSearchToRepeat() const override { return !m_window.AddedTitle.empty(); }
    CUpdateLyricDialogWnd& Window() { return m_window; }
    bool PassLocked() const { return m_passLocked; }

private:
    CUpdateLyricDialogWnd m_window;
    bool m_passLocked;
};

} // namespace

bool UpdateLyricCueWithDialog(CLyricItem& cue, IUpdateLyricDialog& dialog, const wxString& location,
                              const CLyricItem* copy, int version, bool cueLocked)
{
    auto* ours = dynamic_cast<CAppUpdateLyricDialog*>(&dialog);
    if (!ours)
        return false;
    CUpdateLyricDialogWnd& window = ours->Window();
    window.Location = location;
    CSongLibraryReconcile library;
    const bool changed = UpdateLyricCueAgainstLibrary(window, library, cue, copy, version, false,
                                                      cueLocked || ours->PassLocked(), GetAppOptions().Synchronize);
    window.LibrarySong = nullptr;
    window.CueSong = nullptr;
    return changed;
}

namespace {

void InstallUpdateDialog(CSongSyncParts& sync)
{
    sync.makeUpdateDialog = [](const UpdateLyricDialogSetup& setup) -> std::unique_ptr<IUpdateLyricDialog> {
        return std::make_unique<CAppUpdateLyricDialog>(setup.templateId, setup.flag != 0);
    };
    sync.updateLyricCueAgainstLibrary = [](CLyricItem& cue, IUpdateLyricDialog& dialog, const wxString& caption) {
        return UpdateLyricCueWithDialog(cue, dialog, caption, nullptr, kScriptVersion4, false);
    };
}

} // namespace

void InstallReconcileConnections()
{
    CQuilletApp* app = App();
    if (!app)
        return;
    CSongSyncParts& sync = app->SongSync().Parts();
    InstallUpdateDialog(sync);
    sync.makeReconcileData = []() -> std::unique_ptr<IReconcileData> { return std::make_unique<CAppReconcileData>(); };
    sync.runReconcileDialog = [](IReconcileData& data, int mode) {
        auto* ours = dynamic_cast<CAppReconcileData*>(&data);
        if (!ours)
            return;
        // Modes: 0 the marked songs, 1 the songs that differ, 2 every song.
        CReconcileDialog dialog(ours->Data(), GetMainFrameWindow(), mode);
        dialog.showSong = [](const wxString&, const wxString&) {
            CQuilletApp* current = App();
            if (current && current->SongSync().Parts().requeryAllSongFinders)
                current->SongSync().Parts().requeryAllSongFinders();
        };
        dialog.ShowModal();
    };
    sync.compareLyricWithLibrary = [](const CLyricItem& cue) {
        CSongLibraryReconcile library;
        return IsLyricCueOutOfDate(library, IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN), cue, nullptr);
    };
    sync.panicItems = [] {
        std::vector<CMainItem*> items;
        if (CBuiltInItems* builtIn = GetBuiltInItems())
            for (int rank = 0; rank < CBuiltInItems::kPanicCount; ++rank)
                items.push_back(&builtIn->PanicItem(rank));
        return items;
    };
    static CCueDeckLyricHolder holder;
    sync.cueDeck = []() -> ILyricCueHolder* { return CueDeck() ? &holder : nullptr; };
}
