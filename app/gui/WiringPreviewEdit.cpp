#include "app/gui/WiringPreviewEdit.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "app/SettingsPagesRules.h"
#include "app/WebAddresses.h"
#include "app/gui/QuilletApp.h"
#include "decks/BibleDatabase.h"
#include "decks/BibleVersions.h"
#include "decks/gui/SelectPassageDlg.h"
#include "model/BibleItem.h"
#include "library/OleDb.h"
#include "output/gui/PreviewEditWnd.h"

#include <wx/filename.h>
#include <wx/log.h>

wxString FormatInsertedPassage(const CBibleItem& passage)
{
    wxString text = passage.GetAllText(false);
    text.Trim(true);
    return text + " (" + passage.FormatReference(RefBook | RefChapter | RefVerse | RefAbbreviation, false) + ")";
}

void InstallPreviewEditServices()
{
    CPreviewEditHooks& hooks = PreviewEditHooks();
    hooks.profile = []() -> IProfileValues* { return &GetAppProfile(); };
    hooks.dictionaryExists = [] {
        const CAppOptions& options = GetAppOptions();
        return !options.DictFileName.empty() &&
               wxFileName::FileExists(GetDictionariesFolder(FolderWithSeparator(options.MyCantaFolder)) +
                                      options.DictFileName);
    };
    hooks.bibleHasPageNumbers = [](const wxString& version) {
        const auto versions = GetBibleVersions();
        const int index = versions ? versions->FindAvailableByName(version) : -1;
        if (index < 0)
            return false;
        const CBibleDesc& desc = (*versions)[size_t(index)];
        try {
            CDbSession session;
            if (!OpenBibleDatabase(session, desc.path))
                return false;
            return BibleTableHasPageNumbers(session, BibleVerseTable(desc.name, desc.hasDetails != 0));
        } catch (const COLEDBException& e) {
            wxLogDebug("Bible page numbers of %s: %s", version, e.what());
            return false;
        }
    };
    // Insert Bible Passage: the passage chosen for a working Bible cue, as its plain text
    // followed by its reference in brackets ("Book Ch:Vv", the version abbreviated).
    hooks.choosePassage = [](wxWindow* parent) -> wxString {
        CBibleItem working;
        CSelectPassageDlg dialog(false, &working, 0, parent, &GetAppProfile());
        if (dialog.ShowModal() != wxID_OK || dialog.GetResult().empty() || !dialog.GetResult().front())
            return wxString();
        return FormatInsertedPassage(*dialog.GetResult().front());
    };
    // The spelling dialog comes with the text tools; until then Check Spelling stays
    // disabled.
    hooks.showHelp = [] { wxGetApp().WinHelp(kMainWindowHelpContext, kHelpContextCommand); };
}
