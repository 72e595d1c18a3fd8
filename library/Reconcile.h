// Reconciling lyric cues with the song library: every lyric cue of the open holders (the
// script, the cue deck, the quick lyrics deck, the panic items) is filed in a group per
// song beside the library's copy of that song; the newer copy (by modification time) wins,
// automatically or entry by entry in the reconcile dialog. The library and the holders are
// reached through small interfaces, so the rules run without a library or a window.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CLyricItem;
class CMainItem;

// Holders of the cues.
enum ReconcileHolder : int {
    kHolderLibrary = 0,
    kHolderScript = 1,
    kHolderCueDeck = 2,
    kHolderQuickLyrics = 3,
    kHolderLogo = 4,
    kHolderBlack = 5,
    kHolderBars = 6,
};
// The location text of a holder (string ids 189-193, 6960, 41793).
wxString ReconcileHolderText(int holder);

// What the reconcile needs of the song library.
enum class SongLoad { Loaded, NoRecord, Unreadable };

class IReconcileLibrary {
public:
    virtual ~IReconcileLibrary() = default;
    // Open and not locked ("Lock the song library" off).
    virtual bool IsWritable() const = 0;
    // Loads the song of that title and song id into the copy, telling a song without a
    // record from a record that cannot be read.
    virtual SongLoad LoadSong(const wxString& title, const wxString& songId, CLyricItem& copy, bool convert) = 0;
    // The modification time of the song's copy, as LoadSong would give it; the library
    // may read the time alone instead of the whole song.
    virtual SongLoad LoadSongTime(const wxString& title, const wxString& songId, int64_t& time);
    // Saves the song to its record (a new record when none has its title and song id).
    virtual bool SaveSong(CLyricItem& song) = 0;
    // Records were added: the song finder pages read the library again.
    virtual void SongsAdded() {}
};

class CReconcileDataNew;

struct CCReconcileItem {
    int owner = kHolderLibrary;
    bool locked = false;
    CLyricItem* item = nullptr;   // owned by the group for holder 0
    CReconcileDataNew* data = nullptr;
};

class CReconcileGroup : public std::vector<CCReconcileItem> {
public:
    void AddEntry(CLyricItem* item, int owner, bool locked, CReconcileDataNew* data);
    // Some cue's modification time differs from the library copy's.
    bool HasDifferences() const;
    int64_t GetNewestTime() const;
    int IndexOfItem(const CLyricItem* item) const;
    // The library copy has no record.
    bool IsLibraryMissing() const;
    CLyricItem& Library() const { return *front().item; }
    bool marked = false;
};

// The cue of a holder takes over the source's content (message 1089 to the holder): a
// locked cue is never handed on.
using ReconcileRefresh = std::function<void(int holder, CLyricItem* cue, const CLyricItem& source)>;

class CReconcileDataNew : public std::vector<CReconcileGroup> {
public:
    CReconcileDataNew(IReconcileLibrary& library, ReconcileRefresh refresh);
    ~CReconcileDataNew();
    CReconcileDataNew(const CReconcileDataNew&) = delete;
    CReconcileDataNew& operator=(const CReconcileDataNew&) = delete;

    IReconcileLibrary& Library() { return m_library; }
    void AddLyricItem(CLyricItem* item, int holder, bool locked);
    void MarkScriptSongs(const std::vector<CMainItem*>& cues);
    bool HasDifferences(bool onlyMarked) const;
    // The newer copy of every differing group wins.
    void ResolveGroups();
    // One group's step of ResolveGroups; true when a record was added.
    bool ResolveGroup(CReconcileGroup& group);
    CReconcileGroup* FindGroup(const CLyricItem& item);
    int64_t GetNewestTimeOfSong(const CLyricItem& item);
    void MoveItemToOwnGroup(size_t group, size_t index);
    // The cue takes over the source (not for a locked entry or the library copy).
    void Refresh(const CCReconcileItem& entry, const CLyricItem& source);
    // The library copy is read again from its record (or marked missing).
    void ReloadLibraryCopy(CReconcileGroup& group, bool convert);
    bool songsMarked = false;

private:
    IReconcileLibrary& m_library;
    ReconcileRefresh m_refresh;
};

// A cue and its copy in the library (or the record found for it): counters[0] missing
// records, [1] cues newer than their record, [2] records newer than their cue.
void CompareLyricWithLibrary(IReconcileLibrary& library, int counters[3], const CLyricItem& cue,
                             const CLyricItem* copy);
bool IsLyricCueOutOfDate(IReconcileLibrary& library, bool libraryOpen, const CLyricItem& cue, const CLyricItem* copy);
// "Missing" for a negative time, else the local date and " %H:%M:%S".
wxString FormatReconcileTime(int64_t time);

// The song library of the program behind the reconcile.
class CSongLibraryReconcile : public IReconcileLibrary {
public:
    bool IsWritable() const override;
    SongLoad LoadSong(const wxString& title, const wxString& songId, CLyricItem& copy, bool convert) override;
    // Reads the time from the head of the song's stored document; the whole song only
    // when the head does not hold it.
    SongLoad LoadSongTime(const wxString& title, const wxString& songId, int64_t& time) override;
    bool SaveSong(CLyricItem& song) override;
    void SongsAdded() override
    {
        if (songsAdded)
            songsAdded();
    }
    std::function<void()> songsAdded;
};
