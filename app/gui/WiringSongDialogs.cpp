/*
 * Hands the song dialogs, the New Song Wizard and the song finder their links to the main window,
 * the options and the finder pages, as lambdas in their hook tables. The lambdas run long after
 * this and look up the window and options at each call. The wizard's help is the exception: it is
 * settled here once, so the application must already know whether it has a help book.
 */
#include "app/gui/WiringSongDialogs.h"

#include "app/AppOptions.h"
#include "app/WebAddresses.h"
#include "app/gui/QuilletApp.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/SongViews.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "dialogs/library/SongWizard.h"
#include "model/ItemFactory.h"
#include "online/SongList.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/SelectSongDlg.h"

void InstallSongDialogConnections()
{
    SongDialogHooks& hooks = GetSongDialogHooks();
    hooks.postLibraryChanged = [](int reason, int index) {
        PostSongLibraryChangedEvent(GetMainFrameWindow(), reason, index);
    };
    hooks.requeryAllFinders = [] { CPageSongFinderContainer::RequeryAll(wxString(), wxString(), false); };
    hooks.showSongInFinders = [](const wxString& title, const wxString& songId) {
        CPageSongFinderContainer::RequeryAll(title, songId, false);
    };
    // Insert commands of lyric cues ask for their songs; other cues keep their chooser.
    InsertCommandServices insert = GetInsertCommandServices();
    // The earlier chooser is captured by value, so it outlives the replacement below; each further
    // run of this function would wrap one more layer around it.
    auto others = insert.itemsFromDialog;
    insert.itemsFromDialog = [others](CMainItem& templ, CMainItemArray& list, int command, bool allowMany) {
        if (templ.GetCueType() != CueTypeLyric) {
            if (others)
                others(templ, list, command, allowMany);
            else
                list.Add(CloneItem(templ).release());
            return;
        }
        ChooseSongsForInsert(list, allowMany, GetMainFrameWindow());
    };
    SetInsertCommandServices(std::move(insert));

    SongWizardHooks& wizard = GetSongWizardHooks();
    wizard.useWizardForNewSongs = [] { return GetAppOptions().UseWizardForNewSongs != 0; };
    wizard.showIntroduction = [] { return GetAppOptions().ShowSongWizardIntroduction != 0; };
    wizard.setShowIntroduction = [](bool on) { GetAppOptions().ShowSongWizardIntroduction = on ? 1 : 0; };
    // Returns the context that was in force before, so that the caller can put it back with a
    // second call.
    wizard.setHelpContext = [](int context) { return int(ExchangePromptHelpContext(uint32_t(context))); };
    if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp); app && app->HasHelpBook())
        wizard.showHelp = [app] { app->WinHelp(HelpCommandContext(), kHelpContextCommand); };
    else
        wizard.showHelp = nullptr;
    // The finder pages search for the new song, so that it is the one they show.
    wizard.notifyOpener = [](wxWindow*, int record, const wxString& title, const wxString& songId) {
        // A negative record leaves the finder pages as they are.
        if (record >= 0)
            CPageSongFinderContainer::RequeryAll(title, songId, false);
    };
    SongFinderHooks& finder = GetSongFinderHooks();
    finder.songGroupManager = [](wxWindow* parent) {
        CSongGroupManager manager(parent);
        manager.DoModal();
    };
    finder.addToSongGroup = [](wxWindow* parent, std::vector<wxString>& groups) {
        CAddSongGroupDlg dialog(parent);
        // On cancel the caller's groups stay untouched.
        if (dialog.DoModal() != wxID_OK)
            return false;
        groups = dialog.m_chosenNames;
        return true;
    };
    finder.removeFromSongGroup = [](wxWindow* parent, CListSong& list) {
        std::vector<int> records;
        // Each search goes on after the row just found: with rows 2 and 5 selected the calls give
        // 2, 5 and then -1, which ends the loop. Rows without an entry are left out of the
        // records.
        for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            if (const CSongListEntry* entry = list.GetEntry(int(row)))
                records.push_back(entry->Record);
        CRemoveFromSongGroupDlg dialog(parent, std::move(records));
        dialog.DoModal();
    };
    finder.newSongWizard = [] { RunNewSongWizard(GetMainFrameWindow()); };
}
