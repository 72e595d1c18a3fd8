/*
 * Joins wxDocument and CMainScriptDoc, which each keep their own title and modified state, by
 * sending each operation to the script side and bringing the wxDocument side into step. Opening
 * and saving tell the views only after the script side has succeeded.
 */
#include "model/gui/QuilletDoc.h"

#include "model/MissingMedia.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

#include <wx/filehistory.h>
#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(CQuilletDoc, wxDocument);

bool CQuilletDoc::OnNewDocument()
{
    // The qualified name runs wxDocument's own clearing; a plain call would reach the override,
    // which goes to the script side.
    wxDocument::DeleteContents();
    SetFilename(wxString(), false);
    CMainScriptDoc::OnNewDocument();
    wxDocument::SetTitle(CMainScriptDoc::GetTitle());
    CScriptStartedHint started;
    UpdateAllViews(nullptr, &started);
    return true;
}

bool CQuilletDoc::OnOpenDocument(const wxString& path)
{
    wxBusyCursor wait;
    if (!CMainScriptDoc::OnOpenDocument(path))
        return false;
    SetFilename(path, true);
    wxDocument::SetTitle(CMainScriptDoc::GetTitle());
    UpdateAllViews();
    NotifyScriptOpened(*this);
    return true;
}

bool CQuilletDoc::OnSaveDocument(const wxString& path)
{
    wxBusyCursor wait;
    if (!CMainScriptDoc::OnSaveDocument(path))
        return false;
    CScriptSavedHint saved(path);
    UpdateAllViews(nullptr, &saved);
    return true;
}

bool CQuilletDoc::SaveModified()
{
    return CMainScriptDoc::SaveModified();
}

bool CQuilletDoc::DeleteContents()
{
    return CMainScriptDoc::DeleteContents();
}

bool CQuilletDoc::OnCloseDocument()
{
    CMainScriptDoc::OnCloseDocument();
    return wxDocument::OnCloseDocument();
}

void CQuilletDoc::SetTitle(const wxString& title)
{
    CMainScriptDoc::SetTitle(title);
    // The title is read back from the script side instead of reusing the argument, so both bases
    // show the same text.
    wxDocument::SetTitle(CMainScriptDoc::GetTitle());
}

void CQuilletDoc::Modify(bool modified)
{
    CMainScriptDoc::SetModifiedFlag(modified);
    wxDocument::Modify(modified);
}

bool CQuilletDoc::Save()
{
    const bool ok = DoFileSave();
    // The save may have asked for a name, so the path is fetched afterwards, and only on success.
    if (ok)
        SetFilename(GetPathName(), true);
    return ok;
}

bool CQuilletDoc::SaveAs()
{
    const bool ok = SaveAndRemember(wxString(), true);
    if (ok)
        SetFilename(GetPathName(), true);
    return ok;
}

void CQuilletDoc::AddToRecentFileList(const wxString& path)
{
    if (wxDocManager* manager = GetDocumentManager())
        manager->AddFileToHistory(path);
}

wxString CQuilletDoc::UntitledText() const
{
    return _("unnamed");
}
