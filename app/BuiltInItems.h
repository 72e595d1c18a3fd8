// The cue items that live outside any script: the ten recent text items of the named cue
// pane, the quick Bible and quick lyric items of their decks, the panic items Logo, Black
// and Bars, and the four key items of the clocks and keyed messages. They are read at
// start-up from the user's items file (or the shared one, or built-in defaults) and
// written back to the user's file at exit. An items file is an ordinary script whose cue
// list has a fixed layout.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

class CBibleItem;
class CKeyItem;
class CLyricItem;
class CMainItem;
class CMediaItem;
class CProfileFile;
class CScriptDoc;
class CTextItem;

class CBuiltInItems {
public:
    static constexpr int kTextCount = 10;
    static constexpr int kPanicCount = 3;   // Logo, Black, Bars
    static constexpr int kKeyCount = 4;     // 2 and 3 are the keyed messages

    CBuiltInItems();
    ~CBuiltInItems();
    CBuiltInItems(const CBuiltInItems&) = delete;
    CBuiltInItems& operator=(const CBuiltInItems&) = delete;

    CTextItem& TextItem(int rank) const;
    // The text items' places, which the Text pane's history reorders.
    std::unique_ptr<CTextItem>* TextSlots() { return m_text; }
    CBibleItem& QuickBibleItem() const { return *m_bible; }
    CLyricItem& QuickLyricItem() const { return *m_lyric; }
    // Any media item: a file may replace the picture item by another kind of cue.
    CMediaItem& PanicItem(int rank) const;
    // A panic button's insert command puts a new cue of another kind in the slot.
    void SetPanicItem(int rank, std::unique_ptr<CMediaItem> item);
    CKeyItem& KeyItem(int rank) const;

    // 1 loaded, 0 rejected (not a script, wrong version, count or cue types), -1 no such
    // file. A rejection before the text items leaves every item as it was; one after
    // them keeps what was copied already. Nothing is reported.
    int LoadFile(const wxString& path);
    // The same for an open document, whose cues are taken out of it (those not kept are
    // deleted).
    int TakeFromDocument(CScriptDoc& doc);
    // The user's file, else the shared file; when neither loads, the defaults. True when
    // a file was loaded.
    bool Load(const wxString& userFile, const wxString& sharedFile, const wxString& userDataFolder,
              const CProfileFile* profile);
    // The pictures of the content library for the panic items and the quick Bible item's
    // settings of the profile's "Scriptel" section (when there is a profile).
    void SetDefaults(const wxString& userDataFolder, const CProfileFile* profile);
    // Every item with missing media is handed to the search with its search kind (7 the
    // text items, 4 to 6 the panic items, 8 the Bible item, 9 the lyric item); the search
    // answers false when the user cancelled, which skips the remaining items.
    using MediaSearch = std::function<bool(CMainItem& item, int searchKind)>;
    void CheckMedia(const MediaSearch& search);
    // Writes the nineteen items to path in the current script format, through a
    // temporary file renamed over the old one; the folder is made when missing.
    bool Save(const wxString& path);

private:
    std::unique_ptr<CTextItem> m_text[kTextCount];
    std::unique_ptr<CBibleItem> m_bible;
    std::unique_ptr<CLyricItem> m_lyric;
    std::unique_ptr<CMediaItem> m_panic[kPanicCount];
    std::unique_ptr<CKeyItem> m_key[kKeyCount];
};

// Where the items files are: "Cantivo.dat" shared, and "Cantivo_<login name>.dat" for
// one user, in the user settings folder. An empty login name gives the shared file.
wxString GetSharedItemsFilePath(const wxString& userDataFolder);
wxString GetUserItemsFilePath(const wxString& userDataFolder, const wxString& loginName);
// The user's login name of the password database, at most 100 characters, with every
// character a file name cannot hold replaced by "_"; empty when it cannot be read.
wxString GetItemsFileLoginName();
// The same rules for a given name.
wxString ItemsFileSafeName(const wxString& loginName);

// The start of the common part of an items file of that version and cue types: 0 for
// version 30 and above, 7 or 8 for older layouts; -1 when the version, the count or the
// leading cue types do not fit. `cueTypeAt` gives the cue type at a position.
int ItemsFileCommonStart(int version, int count, const std::function<int(int position)>& cueTypeAt);

// The program's built-in items (null before start-up made them and after exit).
CBuiltInItems* GetBuiltInItems();
// Deletes them at exit, after they were saved.
void DestroyBuiltInItems();
// Installs the start-up and exit services of the built-in items. The media check uses
// the given search, or else the missing-media search of the media cues over the user
// data folders.
void InstallBuiltInItemsServices(CBuiltInItems::MediaSearch search = {});
