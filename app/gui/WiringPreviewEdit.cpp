#include "app/gui/WiringPreviewEdit.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "app/SettingsPagesRules.h"
#include "app/WebAddresses.h"
#include "app/gui/QuilletApp.h"
#include "decks/BibleDatabase.h"
#include "decks/BibleVersions.h"
#include "library/OleDb.h"
#include "output/gui/PreviewEditWnd.h"

#include <wx/filename.h>
#include <wx/log.h>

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
    // The spelling dialog and the passage dialog come with the text tools and the Bible
    // decks' passage picker; until then their commands stay disabled.
    hooks.showHelp = [] { wxGetApp().WinHelp(kMainWindowHelpContext, kHelpContextCommand); };
}
