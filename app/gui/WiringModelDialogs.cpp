#include "app/gui/WiringModelDialogs.h"

#include "app/AppCommands.h"
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/WebAddresses.h"
#include "app/gui/AppServicesGui.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/MainFrame.h"
#include "app/gui/QuilletApp.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "dialogs/model/PackerDialogs.h"
#include "dialogs/model/PrintModeDlg.h"
#include "dialogs/model/ScriptPropertiesDlg.h"
#include "model/gui/QuilletDoc.h"

#include <wx/docview.h>

namespace {

CQuilletDoc* OpenScript()
{
    wxDocManager* manager = wxDocManager::GetDocumentManager();
    return manager ? dynamic_cast<CQuilletDoc*>(manager->GetCurrentDocument()) : nullptr;
}

void WritePackerChoices()
{
    CAppProfile& profile = GetAppProfile();
    profile.WriteProfileInt("Packer", "DisabledCues", ThePackerChoices().MissingMediaChoice);
    profile.WriteProfileInt("Packer", "ExistingFolder", ThePackerChoices().ExistingFolderChoice);
}

} // namespace

void InstallModelDialogHooks(CQuilletApp& app)
{
    ModelDialogHooks& hooks = GetModelDialogHooks();
    hooks.help = [&app](unsigned context) { app.WinHelp(context, kHelpContextCommand); };
    hooks.exchangePromptHelpContext = [](unsigned context) { return unsigned(ExchangePromptHelpContext(context)); };
    hooks.applyTemplateWarningOff = [] { return &GetAppOptions().DoNotShowApplyTemplateDialog; };
    hooks.userDataFolder = [] { return GetAppOptions().MyCantaFolder; };
    hooks.programFolder = [&app] { return app.GetProgramFolder(); };
    hooks.printMarginRect = [&app](const wxPrintout& printout) {
        const MonitorRect rect = GetPrintMarginRect(printout, app.GetPrintMargins());
        return wxRect(rect.left, rect.top, rect.Width(), rect.Height());
    };
    hooks.relabelStandardButtons = [](wxWindow* dialog) { RelabelStandardButtons(dialog); };
    hooks.copyTextToClipboard = [](const wxString& text) { return CopyTextToClipboard(text); };
    hooks.getProfileString = [](const wxString& section, const wxString& key, const wxString& def) {
        return GetAppProfile().GetProfileString(section, key, def);
    };
    hooks.getProfileInt = [](const wxString& section, const wxString& key, int def) {
        return GetAppProfile().GetProfileInt(section, key, def);
    };
    hooks.writeProfileInt = [](const wxString& section, const wxString& key, int value) {
        GetAppProfile().WriteProfileInt(section, key, value);
    };
    SongPrintSettings& songs = TheSongPrintSettings();
    CAppProfile& profile = GetAppProfile();
    songs.TopMargin = profile.GetProfileInt("CantaSinger", "Top margin", songs.TopMargin);
    songs.BottomMargin = profile.GetProfileInt("CantaSinger", "Bottom margin", songs.BottomMargin);
    songs.LeftMargin = profile.GetProfileInt("CantaSinger", "Left margin", songs.LeftMargin);
    songs.RightMargin = profile.GetProfileInt("CantaSinger", "Right margin", songs.RightMargin);
    songs.Orientation = static_cast<int16_t>(profile.GetProfileInt("CantaSinger", "Paper orientation", songs.Orientation));
    songs.PaperSize = static_cast<int16_t>(profile.GetProfileInt("CantaSinger", "Paper size", songs.PaperSize));
    ThePackerChoices().MissingMediaChoice = GetAppProfile().GetProfileInt("Packer", "DisabledCues", 0);
    ThePackerChoices().ExistingFolderChoice = GetAppProfile().GetProfileInt("Packer", "ExistingFolder", 0);
}

bool RunModelDialogCommand(CQuilletApp& app, int commandId)
{
    if (commandId != ID_PACKER && commandId != ID_SCRIPT_PROPERTIES)
        return false;
    CQuilletDoc* script = OpenScript();
    if (!script)
        return false;
    wxWindow* parent = app.GetMainFrame();
    if (commandId == ID_SCRIPT_PROPERTIES) {
        ShowScriptProperties(parent, script->Cues, *script);
        return true;
    }
    // Missing media first: the user goes to the media check instead of the packer.
    if (!CheckMissingMediaForPacking(parent, *script))
        app.PostCommandToMainWindow(ID_CHECK_MEDIA_FILES);
    else
        RunPackerWizard(parent, *script);
    WritePackerChoices();
    return true;
}
