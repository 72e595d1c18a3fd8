// The folder search of the missing-media search in the program's own window: "Find File: "
// and the file's name while the search folders are walked, and Cancel stops the walk
// where it is. The test presses Cancel from inside the walk, at a set entry, so nothing
// depends on how fast the walk runs.
#include "app/gui/WiringMissingMedia.h"
#include "controls/gui/ProgressDisplays.h"
#include "media/MediaData.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

wxTopLevelWindow* FindFileWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window);
            top && top->IsShown() && top->GetTitle().StartsWith("Find File: "))
            return top;
    return nullptr;
}

// Hands the walk to the program's window and runs `atEntry` before each entry.
class Watched : public IFindFileProgress {
public:
    Watched(std::unique_ptr<IFindFileProgress> window, std::function<void(int)> atEntry)
        : m_window(std::move(window)), m_atEntry(std::move(atEntry)) {}
    void NextFolder(int index) override { m_window->NextFolder(index); }
    bool Entry() override
    {
        m_atEntry(++m_entries);
        return m_window->Entry();
    }

private:
    std::unique_ptr<IFindFileProgress> m_window;
    std::function<void(int)> m_atEntry;
    int m_entries = 0;
};

TEST(FindFileWindow, ShownWhileTheFoldersAreWalkedAndCancelStopsTheWalk)
{
    const fs::path root = testsupport::MakeTempDir("findfile");
    for (int i = 0; i < 50; ++i)
        std::ofstream(root / ("clip" + std::to_string(i) + ".mpg")) << "x";
    fs::create_directories(root / "later");
    std::ofstream(root / "later/hymn.mp3") << "x";

    InstallMissingMediaDialogs();
    MissingMediaHooks& hooks = GetMissingMediaHooks();
    const auto window = hooks.findFileProgress;
    ASSERT_TRUE(window);
    const auto savedAsk = hooks.askForFile;
    std::vector<wxString> asked;
    hooks.askForFile = [&](MissingMediaState&, CMediaItem&, int, const wxString& candidate) {
        asked.push_back(candidate);
        return kMissingFileSkipped;
    };
    int cancelAt = 10, entries = 0;
    wxString title;
    hooks.findFileProgress = [&](const wxString& fileName, int folders) -> std::unique_ptr<IFindFileProgress> {
        return std::make_unique<Watched>(window(fileName, folders), [&](int entry) {
            entries = entry;
            if (entry != cancelAt)
                return;
            wxTopLevelWindow* shown = FindFileWindow();
            ASSERT_NE(shown, nullptr) << "the window is up while the folders are walked";
            title = shown->GetTitle();
            auto* cancel = dynamic_cast<wxButton*>(shown->FindWindow(CProgressWnd::IDC_CANCEL));
            ASSERT_NE(cancel, nullptr);
            wxCommandEvent press(wxEVT_BUTTON, cancel->GetId());
            press.SetEventObject(cancel);
            cancel->GetEventHandler()->ProcessEvent(press);
        });
    };

    auto cue = std::make_unique<CMediaItem>(CueTypeSound);
    cue->Soundtrack.SourceType = kSourceFile;
    cue->Soundtrack.Path = "/gone/hymn.mp3";
    MissingMediaState state;
    state.searchFolders = {wxString::FromUTF8(root.string()) + "/"};
    CMissingMediaSearch search(state);
    cue->FindMissingMedia(search);

    EXPECT_EQ(title, "Find File: hymn.mp3");
    EXPECT_EQ(entries, cancelAt) << "no entry is walked after Cancel";
    EXPECT_EQ(cue->Soundtrack.Path, "/gone/hymn.mp3");
    EXPECT_EQ(asked, std::vector<wxString>{""}) << "a stopped search found nothing: the question follows";
    EXPECT_FALSE(state.cancelled) << "Cancel stops this file's search, not the whole search";
    EXPECT_EQ(FindFileWindow(), nullptr);

    // Not stopped: the walk runs to the file and the window goes with the search.
    cancelAt = 0;
    asked.clear();
    cue->FindMissingMedia(search);
    EXPECT_EQ(cue->Soundtrack.Path, wxString::FromUTF8((root / "later/hymn.mp3").string()));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(FindFileWindow(), nullptr);

    hooks.findFileProgress = window;
    hooks.askForFile = savedAsk;
}

} // namespace
