/*
 * Holds one script document that is made on first need and reused by each later open, and builds
 * the filter text of the script file dialog. An open reads into that same document, so the script
 * held before is replaced, and pointers handed out earlier stay valid while the template lives.
 */
#include "frame/ScriptDocTemplate.h"

#include "base/GlobalHelpers.h"
#include "platform/MessageBox.h"

namespace {

// A string of the table as a run of entries that ends with one "|".
wxString AsEntries(unsigned id)
{
    wxString text = LoadResString(id);
    // An empty string stays empty, so it adds no stray separator to the joined filter.
    if (!text.empty() && !text.EndsWith("|"))
        text += '|';
    return text;
}

} // namespace

wxString BuildScriptFileFilter(bool openDialog)
{
    wxString filter;
    if (openDialog)
        filter = AsEntries(41920) + AsEntries(41819) + AsEntries(41770);
    else
        filter = AsEntries(41819);
    // The entries already end with one bar, so this second one closes the list: "Scripts|*.abc"
    // becomes "Scripts|*.abc|" and then "Scripts|*.abc||".
    return filter + '|';
}

CScriptDocTemplate::CScriptDocTemplate(DocumentFactory factory) : m_factory(std::move(factory)) {}

CScriptDoc* CScriptDocTemplate::EnsureDocument()
{
    if (m_document)
        return m_document.get();
    // A factory may return null; nothing is kept then, and the next call tries again.
    m_document = m_factory ? m_factory() : std::make_unique<CScriptDoc>(false);
    if (!m_document) {
        const wxString message = LoadResString(61700);
        if (reportFailure) {
            reportFailure(message);
        } else {
            MessageBoxRequest box;
            box.text = message;
            box.type = MB_OK | MB_ICONEXCLAMATION;
            PlatformMessageBox(box);
        }
    }
    return m_document.get();
}

bool CScriptDocTemplate::NewDocument(CScriptDoc& doc)
{
    doc.DeleteContents();
    doc.ResetFileInfo();
    doc.SetPathName(wxString(), false);
    doc.SetTitle(NewScriptTitle());
    doc.SetModifiedFlag(false);
    return true;
}

CScriptDoc* CScriptDocTemplate::OpenDocumentFile(const wxString& path)
{
    CScriptDoc* doc = EnsureDocument();
    if (!doc)
        return nullptr;
    if (path.empty())
        return NewDocument(*doc) ? doc : nullptr;

    if (waitCursor)
        waitCursor(true);
    const bool wasModified = doc->IsModified();
    // Cleared before the load so that a set flag after a failure can only come from the load
    // itself. If a script with unsaved changes fails to load a file and the flag is still clear,
    // its content was not touched and the saved value true is put back.
    doc->SetModifiedFlag(false);
    const bool opened = doc->OnOpenDocument(path);
    if (waitCursor)
        waitCursor(false);
    if (!opened) {
        // A load that got as far as changing the document leaves a half-read script:
        // start empty instead.
        if (doc->IsModified())
            NewDocument(*doc);
        else
            doc->SetModifiedFlag(wasModified);
        return nullptr;
    }
    doc->SetPathName(path, false);
    return doc;
}

bool OpenDeckDocument(CScriptDocTemplate& docTemplate, const wxString& path, IRecentPathCombo* combo,
                      bool addToRecent)
{
    CScriptDoc* doc = docTemplate.EnsureDocument();
    // Copied before the open, which can change the document's path.
    const wxString previous = doc ? doc->GetPathName() : wxString();
    if (combo)
        combo->UseCueTypeImages();
    if (docTemplate.OpenDocumentFile(path)) {
        if (addToRecent && combo)
            combo->AddToRecent(path);
        return true;
    }
    if (!previous.empty() && combo)
        combo->ShowPath(previous);
    return false;
}
