// Opening a deck file of 1,000 cues into a deck's list: the file side only (reading,
// nesting, the rows taking their cues, the checks that run on open), with a list that
// keeps the rows without a window. Media cues, comments, control cues and a few
// sections; every media file exists, so no search starts.
//
//   DeckFilesBench [--cues N]
// The target holds for an optimised (Release) build; in a Debug build the script reader
// alone takes about twice as long.
#include "base/GlobalHelpers.h"
#include "frame/DeckFiles.h"
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "platform/MessageBox.h"

#include "BenchTiming.h"

#include <wx/init.h>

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

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    int cueCount = 1000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cues") == 0 && i + 1 < argc) {
            cueCount = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--cues N]\n", argv[0]);
            return 1;
        }
    }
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
        return 1;
    }
    doc.DeleteContents();

    BenchList list;
    BenchCombo combo;
    CDeckFiles deck(kDeckKindCues, 0, list, combo);
    deck.Hooks().checks.messageBox = [](const wxString&, unsigned) { return IDCANCEL; };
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
    std::printf("open into the list: median %.2f ms, worst %.2f ms (target < 50 ms)\n", open.median, open.worst);
    std::printf("of which the script reader alone: median %.2f ms\n", read.median);
    std::filesystem::remove_all(dir);
    return open.median < 50 ? 0 : 2;
}
