// The open script as an XML document for the remote-control web interface ("script.xml"
// in the remote-control folder), built element by element while the script view
// rebuilds its rows, and the script view's remote state (live cue, page, snapshot
// stamp) that the server's "/state" answers.
//
// The user-interface thread never waits for a reader of the files: the document goes to
// a temporary name renamed over the old one, under the writer side taken without
// waiting; when a reader holds it, the write is left pending and tried again later.
#pragma once

#include "base/ReaderWriterLock.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CMainItem;
struct ReportViewHooks;

// Text values of the document: the seven replacements, in this order (the double quote
// as "&quot;", unlike the script file's own escaping).
wxString EscapeRemoteXmlText(const wxString& text);
std::string WideToUtf8(const wxString& text);
std::string FormatCueIndexText(int number);

std::string BuildRemoteScriptHead(const wxString& scriptName);
// The element of one entry: a cue with its pages, a section's opening element, or a
// section end row's closing element.
std::string BuildRemoteElement(const CMainItem* entry);
inline constexpr const char* kRemoteScriptTail = "</Script></Cantivo_Control>";

struct RemoteScriptSettings {
    std::function<bool()> serverOn;        // "ServerOn"
    std::function<wxString()> folder;      // the remote-control folder, ending in a separator
};

struct RemoteViewState {
    int32_t cue = -6;
    int32_t page = -1;
    wxString stamp;
};

class CRemoteScript {
public:
    void SetSettings(RemoteScriptSettings settings) { m_settings = std::move(settings); }
    bool IsServerOn() const { return m_settings.serverOn && m_settings.serverOn(); }

    // The rebuild of the rows: head, one element per entry, the tail and the write.
    void BeginRemoteScript(const wxString& title);
    void AddRemoteEntry(const CMainItem* entry);
    void WriteRemoteScript();
    // A new script empties the folder; a save under a new name replaces the script name.
    void UpdateRemoteScriptName(bool clearFolder, const wxString& path);
    // Empties the folder; false when a reader held the lock (the next retry does it).
    bool ClearRemoteServerFolder();
    // Empties the folder or writes a document left pending because a reader held the
    // lock; true when nothing is pending any more.
    bool RetryPendingWrite();
    bool IsWritePending() const { return m_pending || m_clearPending; }
    const std::string& GetDocument() const { return m_document; }

    // The locks of "script.xml" with the cue previews, and of "screen.jpg" with the stamp.
    CReaderWriterLock& FilesLock() { return m_filesLock; }
    CReaderWriterLock& ScreenLock() { return m_screenLock; }

    void SetLiveCue(int32_t cue, int32_t page);
    void SetScreenStamp(const wxString& stamp);
    RemoteViewState GetState() const;

    // Points the view's remote hooks at this document.
    void InstallHooks(ReportViewHooks& hooks);

private:
    bool WriteNow();
    void RemoveFolderFiles(const wxString& folder);

    RemoteScriptSettings m_settings;
    std::string m_document;
    bool m_pending = false;
    bool m_clearPending = false;
    CReaderWriterLock m_filesLock;
    CReaderWriterLock m_screenLock;
    mutable std::mutex m_stateMutex;
    RemoteViewState m_state;
};

// The script view's remote document and state (one script view in the program).
CRemoteScript& TheRemoteScript();
