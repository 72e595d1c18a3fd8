// File > Import > From Files: the user's road from the chooser to the result dialog.
#include "app/gui/SettingsPage.h"
#include "app/gui/WiringSongImport.h"
#include "controls/gui/FileDialogs.h"
#include "impex/gui/ImpexResult.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "testsupport/EventPump.h"

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/filectrl.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <vector>

namespace {

class SongImportRoadTest : public LibraryTest {};

} // namespace

TEST_F(SongImportRoadTest, ChosenFilesComeInAndTheResultsShow)
{
    OpenNewLibrary();
    const wxString file = dir + "/grace.cho";
    wxFFile(file, "w").Write("{title:Amazing Grace}\n\nAmazing [G]grace\nhow sweet\n");
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    std::vector<int> changes;
    main->Bind(EVT_SONG_LIBRARY_CHANGED, [&](wxCommandEvent& e) { changes.push_back(e.GetInt()); });

    // The user: picks the file in the chooser, then reads the results and closes them.
    wxString chooserTitle;
    long resultRows = -1;
    wxString resultTitle;
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* chooser = dynamic_cast<CSPFileDialog*>(window); chooser && chooser->IsModal()) {
                chooserTitle = chooser->GetTitle();
                wxArrayString paths;
                chooser->GetFileCtrl()->GetPaths(paths);
                if (paths.size() != 1 || paths[0] != file) {
                    chooser->GetFileCtrl()->SetPath(file);
                    return;
                }
                wxCommandEvent ok(wxEVT_BUTTON, chooser->GetOkButton()->GetId());
                ok.SetEventObject(chooser->GetOkButton());
                chooser->GetOkButton()->ProcessWindowEvent(ok);
                return;
            }
            if (auto* results = dynamic_cast<CImpexResult*>(window); results && results->IsModal()) {
                resultRows = results->GetMainList()->GetItemCount();
                resultTitle = results->GetMainList()->GetItemText(0, 0);
                results->EndModal(wxID_OK);
                return;
            }
        }
    });
    user.Start(50);
    RunSongImportFromFiles(main);
    user.Stop();

    EXPECT_EQ(chooserTitle, "Import Songs");
    EXPECT_EQ(resultRows, 1);
    EXPECT_EQ(resultTitle, "Amazing Grace");
    EXPECT_GE(FindSongRecord("Amazing Grace", "U-0001"), 0);
    PumpUntil([&] { return !changes.empty(); });
    EXPECT_EQ(changes, (std::vector<int>{2}));
    main->Destroy();
}
