#include "base/GlobalHelpers.h"
#include "controls/gui/FileDialogs.h"
#include "frame/ScriptDocTemplate.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/ReportView.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ScriptChecksView.h"
#include "model/ItemClipboard.h"
#include "model/ScriptDoc.h"
#include "model/gui/QuilletDoc.h"
#include "platform/Paths.h"

#include <wx/app.h>

std::unique_ptr<CSPFileDialog> CMyDocManager::MakeScriptFileDialog(const wxString& fileName, unsigned titleId,
                                                                   long flags, bool openDialog, wxWindow* parent)
{
    auto dialog = std::make_unique<CSPFileDialog>(openDialog, wxString(), fileName,
                                                  OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | flags,
                                                  BuildScriptFileFilter(openDialog), parent);
    dialog->SetDialogTitle(LoadResString(titleId));
    if (GetFrameHooks().lastScriptFolder)
        if (const wxString* folder = GetFrameHooks().lastScriptFolder())
            dialog->SetInitialFolder(*folder);
    return dialog;
}

bool CMyDocManager::DoPromptFileName(wxString& fileName, unsigned titleId, long flags, bool openDialog,
                                     wxWindow* parent)
{
    if (!parent)
        parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    std::unique_ptr<CSPFileDialog> dialog = MakeScriptFileDialog(fileName, titleId, flags, openDialog, parent);
    if (dialog->DoModal() != wxID_OK)
        return false;
    fileName = dialog->GetPathName();
    if (GetFrameHooks().lastScriptFolder)
        if (wxString* folder = GetFrameHooks().lastScriptFolder())
            *folder = Paths::FolderOf(fileName);
    return true;
}

wxDocument* CMyDocManager::CreateDocument(const wxString& path, long flags)
{
    if (!(flags & wxDOC_NEW) && !path.empty()) {
        CScriptDoc probe;   // says why, once
        if (!probe.OnOpenDocument(path))
            return nullptr;
        // The open below takes these cues instead of reading the file a second time.
        CScriptDoc::KeepReadForNextOpen(probe, path);
    }
    wxDocument* document = wxDocManager::CreateDocument(path, flags);
    // Nothing is kept past this open, also when it did not happen (its save question
    // was cancelled).
    CScriptDoc::DropKeptRead();
    return document;
}

void CMyDocManager::InstallSaveNamePrompt()
{
    CScriptDoc::SetSaveNameChooser([](wxString& name, int& filter) {
        wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        std::unique_ptr<CSPFileDialog> dialog = MakeScriptFileDialog(name, 61441, 0, false, parent);
        dialog->SetDefaultExtension("cvk");
        dialog->SetInitialFilterIndex(filter == 1 ? 2 : 1);
        if (dialog->DoModal() != wxID_OK)
            return false;
        name = dialog->GetPathName();
        filter = dialog->GetFilterIndex() == 2 ? 1 : 0;
        if (GetFrameHooks().lastScriptFolder)
            if (wxString* folder = GetFrameHooks().lastScriptFolder())
                *folder = Paths::FolderOf(name);
        return true;
    });
}

void CMyDocManager::OnFileNewCommand(wxCommandEvent& event)
{
    // A script pass waiting on a box stops first: its script is not closed under it.
    if (ScriptPassRunning()) {
        RunWhenScriptPassesEnded([this, event] {
            wxCommandEvent again(event);
            OnFileNewCommand(again);
        });
        return;
    }
    // The cue properties box goes first: its apply question may cancel the new script.
    if (GetFrameHooks().closeCueBox && !GetFrameHooks().closeCueBox())
        return;
    wxDocManager::OnFileNew(event);
}

void CMyDocManager::OnFileOpenCommand(wxCommandEvent&)
{
    wxString name;
    if (!DoPromptFileName(name, 61440, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, true))
        return;
    if (GetFrameHooks().closeCueBox && !GetFrameHooks().closeCueBox())
        return;
    if (GetFrameHooks().openScriptFile)
        GetFrameHooks().openScriptFile(name);
    else
        CreateDocument(name, wxDOC_SILENT);
}

namespace {

class CScriptFileTemplate : public wxDocTemplate {
public:
    using wxDocTemplate::wxDocTemplate;
    // The toolkit matches the filter's extensions with case: a script from a Windows
    // folder ("SUNDAY.CVK") or an old binary one would find no template.
    bool FileMatchesTemplate(const wxString& path) override { return IsScriptFile(path); }
};

} // namespace

void CMyDocManager::AddScriptTemplate(wxDocManager& manager)
{
    new CScriptFileTemplate(&manager, "Cantivo Script", "*.cvk;*.cvm;*.box", "", "cvk", "CQuilletDoc", "CReportView",
                            wxCLASSINFO(CQuilletDoc), wxCLASSINFO(CReportView));
}
