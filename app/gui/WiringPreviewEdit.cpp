#include "app/gui/WiringPreviewEdit.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "app/SettingsPagesRules.h"
#include "app/WebAddresses.h"
#include "app/gui/QuilletApp.h"
#include "base/GlobalHelpers.h"
#include "decks/BibleDatabase.h"
#include "decks/BibleVersions.h"
#include "decks/gui/SelectPassageDlg.h"
#include "editor/SpellChecker.h"
#include "cueeditor/bars/gui/SpellDialogs.h"
#include "library/OleDb.h"
#include "model/BibleItem.h"
#include "output/gui/PreviewEditWnd.h"
#include "platform/MessageBox.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

wxString FormatInsertedPassage(const CBibleItem& passage)
{
    wxString text = passage.GetAllText(false);
    text.Trim(true);
    return text + " (" + passage.FormatReference(RefBook | RefChapter | RefVerse | RefAbbreviation, false) + ")";
}

bool CheckSpellingWithAppDictionaries(CTextControl& control, long from, long to, SpellCheckOptions& options,
                                      wxWindow* parent)
{
    const CAppOptions& appOptions = GetAppOptions();
    const wxString folder = GetDictionariesFolder(FolderWithSeparator(appOptions.MyCantaFolder));
    try {
        SpellCheckerLib::CSpellChecker checker;
        checker.OpenDictionary(folder + appOptions.DictFileName);
        if (!appOptions.CustomDictFileName.empty()) {
            const wxString custom = folder + appOptions.CustomDictFileName;
            // The user's word list starts empty; the first added word makes it.
            if (!wxFileName::FileExists(custom))
                wxFile().Create(custom);
            checker.OpenCustomDictionary(custom);
        }
        checker.SetAlwaysSuggest(options.AlwaysSuggest != 0);
        checker.SetIgnoreWordsInUppercase(options.IgnoreWordsInUppercase != 0);
        checker.SetIgnoreWordsWithNumbers(options.IgnoreWordsWithNumbers != 0);
        SpellSession session;
        session.checker = &checker;
        session.control = &control;
        const bool finished = SpellCheckRange(session, from, to, parent);
        options.AlwaysSuggest = checker.GetAlwaysSuggest() ? 1 : 0;
        options.IgnoreWordsInUppercase = checker.GetIgnoreWordsInUppercase() ? 1 : 0;
        options.IgnoreWordsWithNumbers = checker.GetIgnoreWordsWithNumbers() ? 1 : 0;
        return finished;
    } catch (const SpellCheckerLib::CSpellCheckerException& e) {
        ShowWindowMessageBox(parent, wxString::FromUTF8(e.what()), wxString(), MB_OK | MB_ICONSTOP);
        return false;
    }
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
    hooks.checkSpelling = [](CTextControl& control, long from, long to, SpellCheckOptions& options, wxWindow* parent) {
        return CheckSpellingWithAppDictionaries(control, from, to, options, parent);
    };
    hooks.showHelp = [] { wxGetApp().WinHelp(kMainWindowHelpContext, kHelpContextCommand); };
}
