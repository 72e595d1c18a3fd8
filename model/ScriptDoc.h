// The script document: one presentation's top-level cue list with its file version and
// flags. It reads and writes script files, asks where and whether to save, builds the
// window title and offers the list operations of the script view and the undo commands.
// CScriptDoc is the plain carrier (decks, templates, the set-up assistant);
// CMainScriptDoc adds what the program's open script needs (distinct unique numbers,
// nesting and numbering after an open). The window layer puts CQuilletDoc on top.
#pragma once

#include "model/Item.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

struct stat;

class CCommandManager;
class CSectionItem;

class CScriptDoc {
public:
    // The largest script file read: far above any real script, packed ones included.
    static constexpr long long kScriptFileBudget = 256LL * 1024 * 1024;

    explicit CScriptDoc(bool quiet = false);
    virtual ~CScriptDoc();
    CScriptDoc(const CScriptDoc&) = delete;
    CScriptDoc& operator=(const CScriptDoc&) = delete;

    // --- What the document framework keeps ------------------------------------------
    const wxString& GetPathName() const { return m_pathName; }
    // The path and the title that follows from it; the recent-file list hears of it
    // when addToRecent is set.
    virtual void SetPathName(const wxString& path, bool addToRecent = true);
    const wxString& GetTitle() const { return m_title; }
    // The shown title: title, then " (read only)", then " (Locked)".
    virtual void SetTitle(const wxString& title);
    bool IsModified() const { return m_modified; }
    virtual void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    // "Script pane" for the program's script, "Cue Deck" for a deck's carrier.
    virtual bool IsMainScript() const { return false; }

    // --- Files ---------------------------------------------------------------------
    virtual int ResetFileInfo();
    virtual bool DeleteContents();
    // Reads a script file of any form; false (reported) when it is refused.
    virtual bool OnOpenDocument(const wxString& path);
    // Keeps what `read` has just read from path for the next read of that path, which
    // takes those cues instead of reading the file again while the file is unchanged (the
    // program reads a script once to see that it opens before it lets the open one go).
    // Only the very next read of any document may take it; DropKeptRead frees it unused.
    static void KeepReadForNextOpen(CScriptDoc& read, const wxString& path);
    static void DropKeptRead();
    // Writes the form that Version selects (30 and above XML, below binary) through a
    // temporary file renamed over the target: a failed save leaves the old file whole.
    virtual bool OnSaveDocument(const wxString& path);
    // A save killed midway leaves its temporary file beside the script until that script
    // is saved again. This removes those that no save holds of the scripts named (the ones
    // the program knows at its start) and of the scripts open (each opened whole, so the
    // script itself is sound: the one a start opens is mostly the one a killed save left).
    // The temporary file only ever holds a save under way, never work to offer back.
    static void RemoveLeftoverSaves(const std::vector<wxString>& scripts, const std::vector<wxString>& open);
    virtual bool OnCloseDocument();
    // Shows "Failed to open document: %1" / "Failed to save document: %1" (or the
    // given message) unless the document is quiet.
    virtual void ReportSaveLoadException(const wxString& path, bool saving, const wxString& message = wxString());
    // True to go on (saved, or declined); false to stop. While the program ends on a
    // termination request it asks nothing: the script is saved as SaveUnattended does.
    virtual bool SaveModified();
    // Ending on a termination request nobody is there to answer, and a script must not be
    // lost: from then on a changed script is saved without a question. `folder` takes the
    // scripts that cannot go to their own file. Off again with `on` false.
    static void SetUnattendedSave(bool on, const wxString& folder = wxString());
    static bool IsUnattendedSave();
    // Saves to the script's own file when it has one of the current format it may write;
    // otherwise (new, read-only, an older format, or that save failed) to a new file in
    // `folder` named after the script, never over another file. False when neither worked.
    bool SaveUnattended(const wxString& folder);
    // Saves to path; an empty path (and every script of an older format) asks for a name.
    virtual bool DoSave(const wxString& path, bool replace);
    // The framework's Save: the document's path, or a name prompt for a new or
    // read-only file.
    bool DoFileSave();
    // Single objects in the binary archive form.
    virtual bool ReadArchiveFile(const wxString& path, CObject& object, bool report);
    bool WriteArchiveFile(const wxString& path, CObject& object);

    // The save dialog: name in and out; filter 0 is the version 4 script, 1 the 3.5
    // script. False when cancelled. The window layer overrides it; otherwise the
    // chooser installed by SetSaveNameChooser answers (cancel without one).
    virtual bool AskSaveName(wxString& name, int& filter);
    using SaveNameChooser = std::function<bool(wxString& name, int& filter)>;
    static void SetSaveNameChooser(SaveNameChooser chooser);

    // --- The cue list --------------------------------------------------------------
    // By UniqueNumber (byUnique) or Index; sections are searched one level deep.
    CMainItem* FindItem(int32_t value, bool byUnique) const;
    // Every cue its flat number.
    void RenumberCues();
    // Places the cues of the list by their Index (inside their Parent section when
    // they have one); the document takes them over.
    void InsertItems(const CMainItemArray& list, bool asBlock);
    // Takes the cue out of the top-level list or its section; does not destroy it.
    void RemoveItem(CMainItem* cue);
    // Puts `replacement` where `old` is; does not destroy `old`.
    void ReplaceItem(CMainItem* old, CMainItem* replacement);
    // Every cue in flat order, sections left out (their children are listed).
    void FillItemList(std::vector<CMainItem*>& list) const;
    CMainItem* CueAt(int position) const { return static_cast<CMainItem*>(Cues.GetAt(position)); }

    int32_t Version = 40;
    int32_t Locked = 0;
    int32_t ReadOnly = 0;
    int32_t Packed = 0;
    CMainItemArray Cues;
    uint8_t Quiet = 0;

protected:
    // Recent-file list of the program; the window layer passes it on.
    virtual void AddToRecentFileList(const wxString&) {}
    bool ReadXmlScript(pugi::xml_document& doc, const wxString& path);
    // The cues read element by element from the file read a piece at a time
    // (ReadCueListXmlInPieces); false, with nothing read, leaves the file to the reads below.
    bool ReadXmlScriptInPieces(const wxString& path);
    // The cues read element by element (ReadCueListXmlByElement); false, with nothing
    // read, leaves the file to ReadXmlScript.
    bool ReadXmlScriptByElement(std::string_view bytes, const wxString& path);
    // What a read by element leaves: its cues, or nothing read and no file recorded.
    bool KeepReadByElement(bool read);
    // What a read that succeeded records: unchanged, read-only or not, the file read.
    bool FinishOpen(const wxString& path, const struct stat& read);
    bool ReadBinaryScript(const std::string& bytes, const wxString& path);
    // Takes the kept read of path when the file is still the one it was read from.
    bool TakeKeptRead(const wxString& path);

    wxString m_pathName;
    wxString m_title;
    bool m_modified = false;
    // The file the last read took its cues from, and its stamp then.
    wxString m_readFile;
    std::array<int64_t, 5> m_readStamp{};
};

// The program's open script, without its window ties.
// A service that a higher part keeps beside the open script for the script's whole life
// (the fire manager). It goes before the script's cues do, and hears when they are
// deleted.
class IScriptCompanion {
public:
    virtual ~IScriptCompanion() = default;
    virtual void OnContentsDeleted() {}
};

class CMainScriptDoc;
using ScriptCompanionFactory = std::function<std::unique_ptr<IScriptCompanion>(CMainScriptDoc& script)>;
// Installed at start-up; without one, scripts have no companion.
void SetScriptCompanionFactory(ScriptCompanionFactory factory);

class CMainScriptDoc : public CScriptDoc {
public:
    CMainScriptDoc() = default;
    ~CMainScriptDoc() override;

    // Makes the companion through the installed factory (the program's open script does).
    void CreateCompanion();
    IScriptCompanion* GetCompanion() const { return m_companion.get(); }
    bool DeleteContents() override;

    bool IsMainScript() const override { return true; }
    int ResetFileInfo() override;
    void SetTitle(const wxString& title) override;
    virtual bool OnNewDocument();
    bool OnOpenDocument(const wxString& path) override;
    bool OnSaveDocument(const wxString& path) override;
    bool ReadArchiveFile(const wxString& path, CObject& object, bool report) override;
    // DoSave, then the recent-file list on success.
    virtual bool SaveAndRemember(const wxString& path, bool replace);

    // NextUniqueNumber past every unique number of the script (sections' children too).
    void ComputeNextUniqueNumber();
    // Gives a cue whose unique number was already met a new one (marks modified).
    void MakeUniqueNumbersDistinct();
    // After an open: nesting and numbering, media check, stored targets.
    void PrepareLoadedScript();
    // Moves the children that follow a section (up to its stored count) into it and
    // numbers every cue.
    void NestAndNumberCues();
    // Turns targets that older scripts stored as top-level positions into unique numbers.
    void ConvertStoredTargets(int first = -1);
    // A black (33315) or white (33316) picture cue.
    std::unique_ptr<CMainItem> CreateColorCue(int commandId);

    std::set<int32_t> UniqueNumberSet;
    int32_t NextUniqueNumber = 0;
    int32_t MissingMediaCount = 0;

    // Told when a script was created, opened or saved: the script view refreshes the
    // remote-control script (rebuild: a new script).
    std::function<void(bool rebuild, const wxString& name)> ScriptReset;

    // The undo history of the script view, emptied when a script is created or opened
    // and after every successful save (null when there is none). The history attaches
    // itself (CCommandManager::AttachToDocument).
    void SetUndoHistory(CCommandManager* history);
    CCommandManager* GetUndoHistory() const { return m_undoHistory; }

protected:
    // The text the framework gives an untitled document.
    virtual wxString UntitledText() const { return "Untitled"; }

private:
    void ClearUndoHistory();

    CCommandManager* m_undoHistory = nullptr;
    std::unique_ptr<IScriptCompanion> m_companion;
};

// The name of the untitled script.
wxString NewScriptTitle();
