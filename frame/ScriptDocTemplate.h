// Scripts kept without a window: the decks and the packer hold their script in a
// document made by CScriptDocTemplate, which never makes a frame or a view and never
// asks to save (the owner does). The script file dialog's filter text is built here
// too, so the window side and the tests share it.
#pragma once

#include "model/ScriptDoc.h"

#include <functional>
#include <memory>

// The filter text of the script file dialog: the save dialog offers the two script
// entries; the open dialog offers presentation files, the two script entries and all
// files. Entries are "description|patterns", the text ends with "||".
wxString BuildScriptFileFilter(bool openDialog);

// The recent-files combo of a deck, as the template sees it.
class IRecentPathCombo {
public:
    virtual ~IRecentPathCombo() = default;
    // The combo shows the cue-type images of the application.
    virtual void UseCueTypeImages() {}
    virtual void AddToRecent(const wxString& path) = 0;
    // Shows this path as the loaded one.
    virtual void ShowPath(const wxString& path) = 0;
};

class CScriptDocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<CScriptDoc>()>;

    // Without a factory the documents are plain script carriers.
    explicit CScriptDocTemplate(DocumentFactory factory = nullptr);

    CScriptDoc* GetDocument() const { return m_document.get(); }
    // Makes the one document when it is missing; null (reported) when that fails.
    CScriptDoc* EnsureDocument();
    // An empty path gives an empty untitled script; otherwise the file is read. Null on
    // failure: a load that had already changed the document leaves it empty, one that
    // had not leaves it as it was.
    CScriptDoc* OpenDocumentFile(const wxString& path);

    // Told when no document could be made ("Failed to create document").
    std::function<void(const wxString& message)> reportFailure;
    // The wait cursor around reading a file.
    std::function<void(bool on)> waitCursor;

private:
    bool NewDocument(CScriptDoc& doc);

    DocumentFactory m_factory;
    std::unique_ptr<CScriptDoc> m_document;
};

// Opens a deck's file into its template and combo: success adds the path to the combo's
// recent list when asked; failure puts the path of the script still loaded back into
// the combo.
bool OpenDeckDocument(CScriptDocTemplate& docTemplate, const wxString& path, IRecentPathCombo* combo,
                      bool addToRecent);
