/*
 * Assembles the script as an XML document for remote clients, writes it to script.xml in the
 * server folder and holds the live cue, page and screen stamp under a mutex. The document grows in
 * order: begin, one call for each entry or section end, then finish, which adds the tail and
 * writes. InstallHooks ties these steps to the report view. When the files lock can't be had,
 * pending flags keep the write or the clearing for RetryPendingWrite.
 */
#include "frame/RemoteScript.h"

#include "frame/ReportViewCore.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "model/PreNotesItem.h"
#include "platform/AtomicFile.h"

#include <wx/dir.h>
#include <wx/filename.h>

wxString EscapeRemoteXmlText(const wxString& text)
{
    wxString result;
    result.reserve(text.length());
    // One pass over the source characters, so the "&" of an entity just added is not escaped
    // again.
    for (wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&': result += wxS("&amp;"); break;
        case '<': result += wxS("&lt;"); break;
        case '>': result += wxS("&gt;"); break;
        case '"': result += wxS("&quot;"); break;
        case '\'': result += wxS("&apos;"); break;
        // Form feed (12) and vertical tab (11) are not allowed in XML 1.0, so they travel as
        // entity names of this format, which a client has to know.
        case 12: result += wxS("&feed;"); break;
        case 11: result += wxS("&page;"); break;
        default: result += c;
        }
    }
    return result;
}

std::string WideToUtf8(const wxString& text)
{
    return text.empty() ? std::string() : text.utf8_string();
}

std::string FormatCueIndexText(int number)
{
    return std::to_string(number);
}

std::string BuildRemoteScriptHead(const wxString& scriptName)
{
    // Cantivo_Control and Script are left open here; the entries follow inside them, and
    // WriteRemoteScript adds the tail.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Cantivo_Control><Script><ScriptName>" +
           WideToUtf8(EscapeRemoteXmlText(scriptName)) + "</ScriptName>";
}

namespace {

std::string Escaped(const wxString& text)
{
    return WideToUtf8(EscapeRemoteXmlText(text));
}

bool IsDisabled(const CMainItem& cue)
{
    if (cue.IsMediaItem()) {
        // The cast relies on the IsMediaItem test just before it. A media cue is disabled when it
        // can't fire or is skipped, a pre-notes cue only when skipped.
        const auto& media = static_cast<const CMediaItem&>(cue);
        return !media.CanFire() || media.IsSkipped(false);
    }
    if (cue.IsPreNotesItem())
        return static_cast<const CPreNotesItem&>(cue).IsSkipped(false);
    return false;
}

} // namespace

std::string BuildRemoteElement(const CMainItem* entry)
{
    if (!entry)
        return std::string();
    const int type = entry->GetCueType();
    // An end-section entry yields just the closing tag, the partner of the Section element that is
    // left open below.
    if (type == CueTypeEndSection)
        return "</Section>";
    const std::string name = Escaped(entry->GetName());
    const std::string notes = Escaped(entry->GetNotesText());
    const std::string uid = FormatCueIndexText(entry->GetUniqueNumber());
    // Returned without "</Section>", so the cues that follow nest inside until the section is
    // closed.
    if (type == CueTypeSection)
        return "<Section><Name>" + name + "</Name><UID>" + uid + "</UID><Type>10</Type><Content>" + notes +
               "</Content><Preview></Preview>";
    std::string element = "<Cue><Name>" + name + "</Name><UID>" + uid + "</UID><Type>" + std::to_string(type) +
                          "</Type><Content>" + notes + "</Content><Preview>" + uid + ".jpg</Preview><Disable>" +
                          (IsDisabled(*entry) ? "1" : "0") + "</Disable>";
    // A cue with a single page gets no Page elements; the Cue element stands for it.
    if (entry->IsMediaItem() && entry->HasSubItems() && entry->GetPageCount() > 1) {
        const auto& media = static_cast<const CMediaItem&>(*entry);
        // Counts the listed pages for the UID, while the picture name keeps the slide index: with
        // the second of three slides hidden, the UIDs are 0 and 1 and the pictures end in _0 and
        // _2.
        int k = 0;
        for (int i = 0; i < media.Slides.GetSize(); ++i) {
            const CVerse& slide = media.Slides[i];
            if (slide.IsBlankSub1())   // a hidden blank page
                continue;
            // The page label is escaped like every other value: raw, "&" or "<" broke the
            // whole document for every client.
            element += "<Page><Name>" + Escaped(media.GetPageLabel(i, true)) + "</Name><UID>" + std::to_string(k) +
                       "</UID><Type>-1</Type><Content>" + Escaped(slide.GetDisplayNote()) + "</Content><Preview>" + uid +
                       "_" + std::to_string(i) + ".jpg</Preview></Page>";
            ++k;
        }
    }
    return element + "</Cue>";
}

void CRemoteScript::BeginRemoteScript(const wxString& title)
{
    // Replaces the whole document, so the entries of an earlier run are gone.
    m_document = BuildRemoteScriptHead(title);
}

void CRemoteScript::AddRemoteEntry(const CMainItem* entry)
{
    m_document += BuildRemoteElement(entry);
}

void CRemoteScript::WriteRemoteScript()
{
    m_document += kRemoteScriptTail;
    // Set before the attempt, so a write that finds the lock taken stays due for
    // RetryPendingWrite.
    m_pending = true;
    WriteNow();
}

bool CRemoteScript::WriteNow()
{
    const wxString folder = m_settings.folder ? m_settings.folder() : wxString();
    if (folder.empty()) {
        // Without a folder there is nothing to write or clear, so both requests are dropped and
        // the call counts as done.
        m_pending = m_clearPending = false;
        return true;
    }
    // Held to the end of the function, so clearing and writing form one step for whoever takes
    // this lock.
    CWriterLockScope scope(m_filesLock, 0);
    if (!scope.IsHeld())
        return false;   // a reader is at it: again at the next idle time
    // A new script's folder is emptied before its first document goes in, so no
    // picture of the old script is served under a number of the new one.
    if (m_clearPending)
        RemoveFolderFiles(folder);
    // The name is appended as it is, so the folder must end with a path separator.
    WriteFileAtomically(folder + wxS("script.xml"), m_document);
    m_pending = false;
    return true;
}

bool CRemoteScript::RetryPendingWrite()
{
    // A clearing on its own is tried only when no document waits; otherwise WriteNow does both in
    // the right order.
    if (m_clearPending && !m_pending)
        return ClearRemoteServerFolder();
    return !m_pending || WriteNow();
}

void CRemoteScript::UpdateRemoteScriptName(bool clearFolder, const wxString& path)
{
    if (!IsServerOn())
        return;
    if (clearFolder) {
        // Clears the files only: m_document keeps its text and the name is not changed.
        ClearRemoteServerFolder();
        return;
    }
    const wxString name = wxFileName(path).GetFullName();
    static constexpr std::string_view kOpen = "<ScriptName>", kClose = "</ScriptName>";
    const size_t open = m_document.find(kOpen);
    const size_t close = m_document.find(kClose);
    // Before the first BeginRemoteScript the document has no name element, and nothing is written.
    if (open == std::string::npos || close == std::string::npos || close < open)
        return;
    // Compared in escaped form, as the document stores it; an unchanged name costs no write.
    if (m_document.substr(open + kOpen.size(), close - open - kOpen.size()) == Escaped(name))
        return;
    std::string rest = m_document.substr(close + kClose.size());
    // WriteRemoteScript adds the tail again, so the old one is cut off first, or the document
    // would end in two.
    if (rest.ends_with(kRemoteScriptTail))
        rest.resize(rest.size() - std::char_traits<char>::length(kRemoteScriptTail));
    // The head ends with "</ScriptName>" and rest begins right after the old one, so the entries
    // are kept as they were.
    m_document = BuildRemoteScriptHead(name) + rest;
    WriteRemoteScript();
}

bool CRemoteScript::ClearRemoteServerFolder()
{
    const wxString folder = m_settings.folder ? m_settings.folder() : wxString();
    if (folder.empty())
        return true;
    // Set before the lock is tried: if that fails, the next WriteNow or RetryPendingWrite still
    // empties the folder.
    m_clearPending = true;
    CWriterLockScope scope(m_filesLock, 0);
    if (!scope.IsHeld())
        return false;   // a reader is at it: again at the next idle time
    RemoveFolderFiles(folder);
    return true;
}

void CRemoteScript::RemoveFolderFiles(const wxString& folder)
{
    wxArrayString files;
    // Without wxDIR_DIRS the listing doesn't go into subfolders, so their files stay. Both callers
    // hold m_filesLock here.
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    for (const wxString& file : files)
        wxRemoveFile(file);
    m_clearPending = false;
}

void CRemoteScript::SetLiveCue(int32_t cue, int32_t page)
{
    // Cue and page change under one lock, so GetState can't pair a new cue with an old page.
    std::lock_guard lock(m_stateMutex);
    m_state.cue = cue;
    m_state.page = page;
}

void CRemoteScript::SetScreenStamp(const wxString& stamp)
{
    std::lock_guard lock(m_stateMutex);
    m_state.stamp = stamp;
}

RemoteViewState CRemoteScript::GetState() const
{
    std::lock_guard lock(m_stateMutex);
    RemoteViewState copy = m_state;
    copy.stamp = wxString(copy.stamp.wc_str());   // a deep copy for the other thread
    return copy;
}

void CRemoteScript::InstallHooks(ReportViewHooks& hooks)
{
    // The hooks capture this object by pointer, so it must outlive them.
    hooks.beginRemoteScript = [this](const wxString& title) { BeginRemoteScript(title); };
    hooks.addRemoteCue = [this](CMainItem* cue) { AddRemoteEntry(cue); };
    // Adds the same tag as an end-section entry, so a section must be closed by one of the two
    // ways, not both.
    hooks.closeRemoteSection = [this](CMainItem*) { m_document += "</Section>"; };
    hooks.finishRemoteScript = [this] { WriteRemoteScript(); };
}

CRemoteScript& TheRemoteScript()
{
    // Created on the first call and shared by all callers; C++ makes this initialisation happen
    // once even with several threads.
    static CRemoteScript script;
    return script;
}
