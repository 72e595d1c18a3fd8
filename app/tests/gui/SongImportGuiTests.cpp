// File > Import > From Files and the song finder's Import Songs: the user's road through
// the import dialogs to the results and the song views; a dropped song file that its
// writer still holds.
#include "app/gui/SettingsPage.h"
#include "app/gui/WiringSlideImport.h"
#include "app/gui/WiringSongFinder.h"
#include "app/gui/WiringSongImport.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/ModalQuestions.h"
#include "frame/gui/MainFrame.h"
#include "impex/ImportExportEngine.h"
#include "impex/gui/ImpexExec.h"
#include "impex/gui/ImpexResult.h"
#include "impex/gui/ImportDialogs.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "online/SongFinderCommands.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/Profile.h"
#include "platform/SessionEnd.h"
#include "testsupport/EventPump.h"
#include "testsupport/GtkWarnings.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

class SongImportRoadTest : public LibraryTest {};

wxDialog* ActiveModal()
{
    wxDialog* found = nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal() && dialog->IsShown())
            found = dialog;
    return found;
}

// Runs the command while acting on each modal dialog it opens. Each tick is a timer of its
// own, so the next ticks run inside a dialog a tick opened.
void ActInDialogs(const std::function<void()>& run, const std::function<void(wxDialog*)>& act)
{
    std::vector<std::unique_ptr<wxTimer>> ticks;
    wxDialog* acting = nullptr;
    bool stopped = false;
    std::function<void()> schedule = [&] {
        if (stopped) return;
        auto timer = std::make_unique<wxTimer>();
        timer->Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (stopped) return;
            schedule();
            wxDialog* dialog = ActiveModal();
            if (!dialog || dialog == acting) return;
            acting = dialog;
            act(dialog);
            acting = nullptr;
        });
        timer->StartOnce(40);
        ticks.push_back(std::move(timer));
    };
    schedule();
    run();
    stopped = true;
    for (auto& timer : ticks) timer->Stop();
}

// The user in the import dialogs: picks ChordPro, the files, Import, then reads the
// results and closes them.
struct ImportDialogUser {
    wxArrayString files;
    wxString kindsTitle;
    long resultRows = -1;
    wxString resultTitle;

    void During(const std::function<void()>& run)
    {
        ActInDialogs(run, [this](wxDialog* dialog) { Act(dialog); });
    }

private:
    void Act(wxDialog* dialog)
    {
        if (auto* kinds = dynamic_cast<CDBImportDlg*>(dialog)) {
            kindsTitle = kinds->GetTitle();
            for (unsigned row = 0; row < kinds->GetKindList()->GetCount(); ++row)
                if (kinds->GetKindList()->GetString(row) == "ChordPro file") kinds->SelectRow(int(row));
            kinds->OnOK();
        } else if (auto* path = dynamic_cast<CImpexPathDialog*>(dialog)) {
            path->ChooseFiles(files);
            path->OnOK();
        } else if (auto* options = dynamic_cast<CImportCVDataDlg*>(dialog)) {
            options->RunImportWithFlag();
        } else if (auto* results = dynamic_cast<CImpexResult*>(dialog)) {
            resultRows = results->GetMainList()->GetItemCount();
            resultTitle = results->GetMainList()->GetItemText(0, 0);
            results->EndModal(wxID_OK);
        }
    }
};

} // namespace

TEST_F(SongImportRoadTest, ChosenFilesComeInAndTheResultsShow)
{
    OpenNewLibrary();
    const wxString file = dir + "/grace.cho";
    wxFFile(file, "w").Write("{title:Amazing Grace}\n\nAmazing [G]grace\nhow sweet\n");
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    auto* finder = new CPageSongFinder(-1, FinderDeck, main);
    std::vector<int> changes;
    main->Bind(EVT_SONG_LIBRARY_CHANGED, [&](wxCommandEvent& e) { changes.push_back(e.GetInt()); });

    ImportDialogUser user;
    user.files.Add(file);
    user.During([&] { RunSongImportFromFiles(main); });

    EXPECT_EQ(user.kindsTitle, "Import Songs");
    EXPECT_EQ(user.resultRows, 1);
    EXPECT_EQ(user.resultTitle, "Amazing Grace");
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs WHERE Title='Amazing Grace'"), 1);
    // One song came in: the finder shows it selected; the song views need no reload.
    const CSongListEntry* shown = finder->GetList()->GetFirstSelectedEntry();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Title, "Amazing Grace");
    PumpEvents(50);
    EXPECT_TRUE(changes.empty());
    main->Destroy();
}

// The session ends 20 songs into an import of 2,000 from one file (the termination's
// handler runs inside the import's wait for input): the import stops between songs, the
// songs stored stay, every step of the import ends (the innermost first, as the program's
// later looks end them) and no results show.
TEST_F(SongImportRoadTest, TheSessionsEndStopsAnImportBetweenSongsAndEndsItsSteps)
{
    OpenNewLibrary();
    const wxString file = dir + "/many.cho";
    wxString text;
    for (int i = 0; i < 2000; ++i)
        text += wxString::Format("{title:Song %04d}\n\nLine of song %d\n\n", i, i);
    wxFFile(file, "w").Write(text);
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    int songs = 0;
    wxTimer looks;
    looks.Bind(wxEVT_TIMER, [](wxTimerEvent&) { EndQuestionsForSessionEnd(); });
    CImpexExec::SetProgressHook([&](CImpexExec&) {
        if (++songs == 20) {
            EndQuestionsForSessionEnd();
            looks.Start(50);
        }
    });
    ImportDialogUser user;
    user.files.Add(file);
    user.During([&] { RunSongImportFromFiles(main); });
    looks.Stop();
    CImpexExec::SetProgressHook(nullptr);
    const bool ending = IsSessionEnding();
    SetSessionEnding(false);

    EXPECT_TRUE(ending);
    EXPECT_EQ(user.kindsTitle, "Import Songs");
    const int64_t stored = CountRows(Lib(), "SELECT count(*) FROM Songs");
    EXPECT_GE(stored, 20);
    EXPECT_LE(stored, 21);
    EXPECT_EQ(user.resultRows, -1) << "the results showed at the session's end";
    EXPECT_EQ(InnermostModalDialog(), nullptr);
    main->Destroy();
}

// Import Songs of several songs from a song finder: every song view reloads through the
// main window's change message, and none of them is taken to one of the new songs.
TEST_F(SongImportRoadTest, SeveralSongsFromAFinderReloadEverySongView)
{
    OpenNewLibrary();
    ASSERT_GT(SaveTestSong("Old Hymn", {}), 0);
    const wxString grace = dir + "/grace.cho", holy = dir + "/holy.cho";
    wxFFile(grace, "w").Write("{title:Amazing Grace}\n\nAmazing [G]grace\nhow sweet\n");
    wxFFile(holy, "w").Write("{title:Holy Holy}\n\nHoly [D]holy\nLord God\n");
    CProfileFile profile(dir + "/settings.ini");
    SetControlsProfile(&profile);
    InstallSongFinderConnections();
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    std::vector<int> changes;
    frame->Bind(EVT_SONG_LIBRARY_CHANGED, [&](wxCommandEvent& e) {
        changes.push_back(e.GetInt());
        e.Skip();
    });
    const std::vector<CPageSongFinder*> finders = {new CPageSongFinder(-1, FinderDeck, frame),
                                                   new CPageSongFinder(-1, FinderDeck, frame),
                                                   new CPageSongFinder(-1, FinderCompact, frame)};
    for (CPageSongFinder* finder : finders) {
        finder->Search(wxString(), wxString(), false);
        ASSERT_EQ(finder->GetList()->GetRowCount(), 1);
    }
    finders[0]->GetList()->SelectRow(0);

    ImportDialogUser user;
    user.files.Add(grace);
    user.files.Add(holy);
    user.During([&] { finders[0]->RunCommand(kFinderCmdImportSongs); });

    EXPECT_EQ(user.kindsTitle, "Import Songs");
    EXPECT_EQ(user.resultRows, 2);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 3);
    EXPECT_TRUE(PumpUntil([&] {
        return std::all_of(finders.begin(), finders.end(),
                           [](CPageSongFinder* f) { return f->GetList()->GetRowCount() == 3; });
    }));
    EXPECT_EQ(changes, std::vector<int>{2});
    for (size_t i = 0; i < finders.size(); ++i) {
        EXPECT_EQ(finders[i]->GetList()->GetRowCount(), 3) << "finder " << i;
        const CSongListEntry* selected = finders[i]->GetList()->GetFirstSelectedEntry();
        if (selected) {
            EXPECT_EQ(selected->Title, "Old Hymn") << "finder " << i;
        }
    }

    SetMainFrameWindow(nullptr);
    frame->Destroy();
    PumpEvents(20);
    delete manager;
    GetVerselPaneHooks() = VerselPaneHooks{};
    SetControlsProfile(nullptr);
}

// A dropped song file whose writer never lets it go: the wait ends (at the latest after
// its 40th step) and the song is imported from the file as it is while the writer still
// writes.
TEST_F(SongImportRoadTest, DroppedFileStillBeingWrittenIsImportedAsItIsAfterTheWait)
{
    OpenNewLibrary();
    const wxString file = dir + "/growing.usr";
    WriteTestFile(file, "[File]\r\nType=SongSelect Import File\r\nVersion=3.0\r\n[S A777]\r\n"
                        "Title=Still Writing\r\nAuthor=Someone\r\nFields=Verse 1\r\nWords=First line\r\n");
    const std::string name = file.utf8_string();
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int fd = open(name.c_str(), O_WRONLY | O_APPEND);
        // Bounded, so a writer left behind ends by itself.
        for (int i = 0; fd >= 0 && i < 6000; ++i) {
            if (write(fd, "\r\n", 2) != 2) break;
            usleep(5000);
        }
        _exit(0);
    }
    const bool imported = ImportSongTextFile(file, IMPEX_SONG_SEARCH, false);
    int status = 0;
    const bool stillWriting = waitpid(writer, &status, WNOHANG) == 0;
    kill(writer, SIGKILL);
    waitpid(writer, &status, 0);

    EXPECT_TRUE(stillWriting);
    EXPECT_TRUE(imported);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs WHERE Title='Still Writing'"), 1);
}


namespace {

// The user who looks at every page of File > Import > From Files: each kind's source page,
// left with Back, then the files of ChordPro through the options to the results.
struct ImportPagesVisitor {
    wxArrayString files;
    unsigned nextRow = 0;
    bool filesRoad = false;
    std::vector<wxString> sources;
    bool sawOptions = false;
    bool sawResults = false;

    void Act(wxDialog* dialog)
    {
        if (auto* kinds = dynamic_cast<CDBImportDlg*>(dialog)) {
            wxListBox* list = kinds->GetKindList();
            if (nextRow < list->GetCount()) {
                kinds->SelectRow(int(nextRow++));
            } else {
                for (unsigned row = 0; row < list->GetCount(); ++row)
                    if (list->GetString(row) == "ChordPro file") kinds->SelectRow(int(row));
                filesRoad = true;
            }
            kinds->OnOK();
        } else if (auto* path = dynamic_cast<CImpexPathDialog*>(dialog)) {
            if (filesRoad) {
                path->ChooseFiles(files);
                path->OnOK();
                return;
            }
            sources.push_back(path->GetCaptionText());
            wxButton* back = path->GetBackButton();
            wxCommandEvent click(wxEVT_BUTTON, back->GetId());
            click.SetEventObject(back);
            back->ProcessWindowEvent(click);
        } else if (auto* options = dynamic_cast<CImportCVDataDlg*>(dialog)) {
            sawOptions = true;
            options->RunImportWithFlag();
        } else if (auto* results = dynamic_cast<CImpexResult*>(dialog)) {
            sawResults = true;
            results->EndModal(wxID_OK);
        }
    }
};

} // namespace

// No page of the import, for no source kind, makes the toolkit complain while it shows (a
// control sized below what the desktop draws it at, a widget shown before its parent).
TEST_F(SongImportRoadTest, NoPageOfTheImportRaisesToolkitWarnings)
{
    OpenNewLibrary();
    const wxString file = dir + "/grace.cho";
    wxFFile(file, "w").Write("{title:Amazing Grace}\n\nAmazing [G]grace\n");
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    main->Show();
    ImportPagesVisitor user;
    user.files.Add(file);
    testsupport::GtkWarnings warnings;
    ActInDialogs([&] { RunSongImportFromFiles(main); }, [&](wxDialog* dialog) { user.Act(dialog); });
    EXPECT_TRUE(warnings.Messages().empty()) << warnings.Text();
    EXPECT_EQ(user.sources.size(), 9u);
    EXPECT_TRUE(user.sawOptions);
    EXPECT_TRUE(user.sawResults);
    main->Destroy();
}
