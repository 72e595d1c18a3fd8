// Opening a deck file of 1,000 cues into a deck's list: once with a list that keeps the
// rows without a window (the file side alone: reading, nesting, the rows taking their
// cues, the checks that run on open), and once into the cue deck's real list control in
// List view on a display, painted. Media cues, comments, control cues and a few
// sections; every media file exists, so no search starts. Run under xvfb-run.
//
//   DeckFilesBench [--cues N]
// The target (< 50 ms) holds for an optimised (Release) build; in a Debug build the
// script reader alone takes about twice as long.
#include "WindowBenchMain.h"

#include "base/GlobalHelpers.h"
#include "dialogs/firing/CueEngineWnd.h"
#include "dialogs/firing/CueListCtrl.h"
#include "frame/DeckFiles.h"
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "platform/MessageBox.h"

#include "BenchTiming.h"

#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

class BenchList : public ICueListDocument {
public:
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    CMainItem* GetRowCue(int row) const override { return rows[row].get(); }
    void InsertRow(int, std::unique_ptr<CMainItem> cue) override { rows.push_back(std::move(cue)); }
    void DeleteAllRows() override { rows.clear(); }
    void UpdateRowItem(int row, std::unique_ptr<CMainItem> copy) override { rows[row] = std::move(copy); }
    std::vector<std::unique_ptr<CMainItem>> rows;
};

class BenchCombo : public IDeckRecentCombo {
public:
    void AddToRecent(const wxString& path) override { recent.insert(recent.begin(), path); }
    void ShowPath(const wxString& path) override { selected = path; }
    std::vector<wxString> RecentPaths() const override { return recent; }
    void RemoveFromRecent(const wxString&) override {}
    wxString GetSelectedPath() const override { return selected; }
    bool HasSelection() const override { return !selected.empty(); }
    void ClearSelection() override { selected.clear(); }
    std::vector<wxString> recent;
    wxString selected;
};

int g_cueCount = 1000;

bool OpenDeckFiles()
{
    MessageBoxTestMode::Enable(true);
    const int cueCount = g_cueCount;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cantivo-deck-files-bench";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const wxString path = (dir / "deck.cvk").string();

    CScriptDoc doc(true);
    const int kinds[] = {CueTypeComment, CueTypeSound, CueTypeScriptControl, CueTypeComment, CueTypeSoundControl};
    int made = 0;
    int32_t unique = 0;
    while (made < cueCount) {
        if (made % 100 == 50) {
            auto section = std::make_unique<CSectionItem>();
            section->UniqueNumber = unique++;
            CSectionItem* s = section.get();
            doc.Cues.Add(section.release());
            ++made;
            for (int c = 0; c < 3 && made < cueCount; ++c, ++made) {
                auto child = std::make_unique<CCommentItem>();
                child->Title = wxString::Format("child %d", made);
                child->UniqueNumber = unique++;
                s->InsertChild(child.release());
            }
            continue;
        }
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(kinds[made % 5], true);
        if (!cue)
            cue = std::make_unique<CCommentItem>();
        cue->SetTitle(wxString::Format("Deck cue number %d", made));
        cue->UniqueNumber = unique++;
        doc.Cues.Add(cue.release());
        ++made;
    }
    if (!doc.OnSaveDocument(path)) {
        std::fprintf(stderr, "cannot write %s\n", static_cast<const char*>(path.utf8_str()));
        return false;
    }
    doc.DeleteContents();
    const auto refuse = [](const wxString&, unsigned) { return IDCANCEL; };

    BenchList list;
    BenchCombo combo;
    CDeckFiles deck(kDeckKindCues, 0, list, combo);
    deck.Hooks().checks.messageBox = refuse;
    const benchtiming::Timing open = benchtiming::Measure(9, [&] {
        if (!deck.OpenDeckFile(path, false))
            std::fprintf(stderr, "open failed\n");
    });
    CScriptDoc reader(true);
    const benchtiming::Timing read = benchtiming::Measure(9, [&] {
        reader.OnOpenDocument(path);
        reader.DeleteContents();
    });
    std::printf("deck file: %d cues (%d rows, %d sections kept)\n", made, list.GetRowCount(), deck.KeptSectionCount());
    std::printf("open into rows without a window: median %.2f ms, worst %.2f ms (target < 50 ms) %s\n", open.median,
                open.worst, benchverdict::Below(open.median, 50));
    std::printf("of which the script reader alone: median %.2f ms\n", read.median);

    // The cue deck's own window: the engine's rows mirrored by the list control in List
    // view, frozen while the file fills it, then painted.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "deck", wxPoint(0, 0), wxSize(600, 800));
    auto* window = new CCueEngineWnd(frame, wxID_ANY, CueListDeck, 100, IDR_CUEBOX_MENU, IDR_CUEBOX_SELECTED_MENU,
                                     kCueDeckSourceId);
    frame->Show();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    CCueListCtrl& control = window->List();
    CCueEngineListDocument rows(window->Engine());
    rows.setRedraw = [&control](bool on) {
        if (!on)
            control.Freeze();
        else if (control.IsFrozen())
            control.Thaw();
    };
    BenchCombo deckCombo;
    CDeckFiles cueDeck(kDeckKindCues, 100, rows, deckCombo);
    cueDeck.Hooks().checks.messageBox = refuse;
    cueDeck.InitializeDeck();
    std::vector<double> opened, painted;
    const benchtiming::Timing shown = benchtiming::Measure(9, [&] {
        const auto start = std::chrono::steady_clock::now();
        if (!cueDeck.OpenDeckFile(path, false))
            std::fprintf(stderr, "open into the list failed\n");
        const auto filled = std::chrono::steady_clock::now();
        control.Update();
        opened.push_back(std::chrono::duration<double, std::milli>(filled - start).count());
        painted.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - filled).count());
    });
    std::sort(opened.begin(), opened.end());
    std::sort(painted.begin(), painted.end());
    const bool listed = control.GetItemCount() == rows.GetRowCount() && control.GetItemCount() > 0 &&
                        control.HasFlag(wxLC_LIST);
    std::printf("open into the cue deck's list (List view): median %.2f ms, %d rows (target < 50 ms)%s %s\n",
                opened[opened.size() / 2], control.GetItemCount(), listed ? "" : " -- the list is not filled",
                benchverdict::Below(opened[opened.size() / 2], 50));
    std::printf("  then its first paint (the list lays out every row's text): median %.2f ms; "
                "open and paint together: median %.2f ms, worst %.2f ms\n",
                painted[painted.size() / 2], shown.median, shown.worst);
    frame->Destroy();
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    std::filesystem::remove_all(dir);
    // The target is the open into the list; the first paint is the toolkit's own layout
    // of every row's text and is reported beside it.
    return listed && open.median < 50 && opened[opened.size() / 2] < 50;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cues") == 0 && i + 1 < argc) {
            g_cueCount = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--cues N]\n", argv[0]);
            return 1;
        }
    }
    int toolkitArgc = 1;
    return benchmain::RunWindowBenchmarks(toolkitArgc, argv, {OpenDeckFiles});
}
