// The document class of the program's single-document template: the script document
// logic of CMainScriptDoc on wxWidgets' document/view.
#pragma once

#include "model/ScriptDoc.h"

#include <wx/docview.h>

// What the script document tells its views besides a change of its cues: a new script
// was started, or the script was saved.
class CScriptStartedHint : public wxObject {};
class CScriptSavedHint : public wxObject {
public:
    explicit CScriptSavedHint(const wxString& savedPath) : path(savedPath) {}
    wxString path;
};

class CQuilletDoc : public wxDocument, public CMainScriptDoc {
    wxDECLARE_DYNAMIC_CLASS(CQuilletDoc);

public:
    // The program's open script keeps its fire manager for its whole life.
    CQuilletDoc() { CreateCompanion(); }

    bool OnNewDocument() override;
    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    bool SaveModified() override;
    // The toolkit asks through here when a document closes; the question is ours.
    bool OnSaveModified() override { return SaveModified(); }
    bool DeleteContents() override;
    bool OnCloseDocument() override;
    void SetTitle(const wxString& title) override;
    wxString GetTitle() const { return CMainScriptDoc::GetTitle(); }
    bool IsModified() const override { return CMainScriptDoc::IsModified(); }
    void Modify(bool modified) override;
    void SetModifiedFlag(bool modified = true) override { Modify(modified); }
    // Save and Save As end in DoSave, which asks for a name where the script needs one.
    bool Save() override;
    bool SaveAs() override;

protected:
    void AddToRecentFileList(const wxString& path) override;
    wxString UntitledText() const override;
};
