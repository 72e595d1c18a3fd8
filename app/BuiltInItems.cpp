/*
 * Owns the program's built-in cues and moves them to and from a script document, where a cue's
 * position decides which slot it belongs to. Loading tries the user's file, then the shared one,
 * and falls back to defaults when neither can be taken. The services work on one set held in a
 * function-local static: it must be created first, as loading, checking and saving report Failed
 * without it, and they do so again once it is destroyed.
 */
#include "app/BuiltInItems.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "media/MediaData.h"
#include "model/BibleItem.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/MediaLocation.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "platform/Profile.h"

#include <wx/filename.h>

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <vector>

namespace {

// The 2 stands for the Bible and the lyric cue. These sums are the file layout: when a count
// changes, existing files of version 30 and later no longer match and are refused.
constexpr int kCommonCount = CBuiltInItems::kTextCount + 2 + CBuiltInItems::kPanicCount;   // 15
constexpr int kCurrentCount = kCommonCount + CBuiltInItems::kKeyCount;                     // 19
constexpr int kMaxLoginNameLength = 100;

// Loading lyric items must not reach the song library: the option says "never" meanwhile.
class NoSongSynchronization {
public:
    // The old value is saved before the body overwrites it, and the destructor puts it back on an
    // early return or an exception too.
    NoSongSynchronization() : m_saved(GetAppOptions().Synchronize) { GetAppOptions().Synchronize = 2; }
    ~NoSongSynchronization() { GetAppOptions().Synchronize = m_saved; }
    NoSongSynchronization(const NoSongSynchronization&) = delete;
    NoSongSynchronization& operator=(const NoSongSynchronization&) = delete;

private:
    int m_saved;
};

std::unique_ptr<CBuiltInItems>& TheItems()
{
    static std::unique_ptr<CBuiltInItems> items;
    return items;
}

CBuiltInItems::MediaSearch& TheMediaSearch()
{
    static CBuiltInItems::MediaSearch search;
    return search;
}

wxString UserDataFolder()
{
    return GetAppOptions().MyCantaFolder;
}

} // namespace

// ---------------------------------------------------------------- paths

wxString GetSharedItemsFilePath(const wxString& userDataFolder)
{
    return GetUserSettingsFolder(userDataFolder) + "Cantivo.dat";
}

wxString GetUserItemsFilePath(const wxString& userDataFolder, const wxString& loginName)
{
    const wxString safe = ItemsFileSafeName(loginName);
    // Without a name the user's file is the shared file, so saving writes the shared one.
    if (safe.empty())
        return GetSharedItemsFilePath(userDataFolder);
    return GetUserSettingsFolder(userDataFolder) + "Cantivo_" + safe + ".dat";
}

wxString ItemsFileSafeName(const wxString& loginName)
{
    // Cut to 100 characters first; the replacements are one for one and keep the length. Cleaning
    // a cleaned name changes nothing, so doing it in both GetItemsFileLoginName and
    // GetUserItemsFilePath does no harm.
    wxString safe = loginName.Left(kMaxLoginNameLength);
    for (wxString::iterator it = safe.begin(); it != safe.end(); ++it) {
        const wxUniChar c = *it;
        // A separator would lead into another folder: "a/b" becomes "a_b" and the file
        // "Cantivo_a_b.dat".
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            *it = '_';
    }
    return safe;
}

wxString GetItemsFileLoginName()
{
    const passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_name)
        return wxString();
    // The entry lies in storage that later lookups may overwrite, so the name is copied at once. A
    // name that is not valid UTF-8 comes out empty and leads to the shared file.
    return ItemsFileSafeName(wxString::FromUTF8(entry->pw_name));
}

// ---------------------------------------------------------------- layout

int ItemsFileCommonStart(int version, int count, const std::function<int(int position)>& cueTypeAt)
{
    // From version 30 on nothing precedes the common part, and the count must be exactly 19.
    if (version >= 30)
        return count == kCurrentCount ? 0 : -1;
    static const std::array<int, 8> kLeading = {CueTypeSound, CueTypeVideo, CueTypeAnimation, CueTypeImage,
                                               CueTypeText,  CueTypeBible, CueTypeLyric,     CueTypePowerPoint};
    // Older files begin with single cues, one of each type in kLeading; only version 25 has the
    // PowerPoint cue as well. With 15 common cues, version 25 needs at least 23 cues and the
    // others 22.
    const int start = version == 25 ? 8 : 7;
    // Older layouts were read up to the end of their common part whatever their count
    // said; a shorter file is refused instead.
    if (count < start + kCommonCount)
        return -1;
    for (int i = 0; i < start; ++i)
        if (cueTypeAt(i) != kLeading[i])
            return -1;
    return start;
}

// ---------------------------------------------------------------- items

CBuiltInItems::CBuiltInItems() : m_bible(std::make_unique<CBibleItem>()), m_lyric(std::make_unique<CLyricItem>())
{
    // The quick texts start empty: the Text pane makes its current one a new text cue, and
    // an empty one is not offered in its history.
    for (auto& item : m_text) {
        item = std::make_unique<CTextItem>();
        item->Foreground.SourceType = -1;
    }
    // Every slot is filled from the start, since the accessors dereference it without asking.
    for (auto& item : m_panic)
        item = std::make_unique<CMediaItem>(CueTypeImage);
    for (auto& item : m_key) {
        item = std::make_unique<CKeyItem>();
        item->BuiltInKeyItem = 1;
    }
}

CBuiltInItems::~CBuiltInItems() = default;

// The accessors take the rank as it is: it must lie between 0 and the slot count less one.
CTextItem& CBuiltInItems::TextItem(int rank) const { return *m_text[rank]; }
CMediaItem& CBuiltInItems::PanicItem(int rank) const { return *m_panic[rank]; }

void CBuiltInItems::SetPanicItem(int rank, std::unique_ptr<CMediaItem> item)
{
    // A wrong rank or a null item leaves the slot as it was, so a slot does not become empty; a
    // refused item is freed with the parameter.
    if (rank >= 0 && rank < kPanicCount && item)
        m_panic[rank] = std::move(item);
}
CKeyItem& CBuiltInItems::KeyItem(int rank) const { return *m_key[rank]; }

// Gives -1 for no file, 0 for one that does not open or has the wrong layout, and 1 when its cues
// were taken. Exceptions end here as 0, so that Load can go on to the next file.
int CBuiltInItems::LoadFile(const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return -1;
    try {
        CScriptDoc doc(true);
        {
            NoSongSynchronization never;
            if (!doc.OnOpenDocument(path))
                return 0;
        }
        return TakeFromDocument(doc);
    } catch (...) {
        return 0;
    }
}

int CBuiltInItems::TakeFromDocument(CScriptDoc& doc)
{
    // The document's cues are taken over here, so that the ones that are kept need not
    // be cut out of it one by one and the rest go with this list.
    std::vector<std::unique_ptr<CMainItem>> cues;
    const int version = doc.Version;
    for (CItem* item : doc.Cues)
        cues.emplace_back(static_cast<CMainItem*>(item));
    // The document lets go of the cues without deleting them, which Save relies on too; from here
    // only the list owns them.
    doc.Cues.RemoveAll();
    const int count = static_cast<int>(cues.size());
    // A null cue answers -1 instead of being dereferenced. ItemsFileCommonStart checks the count
    // before it asks for a type, which keeps the positions in range.
    auto typeAt = [&](int position) { return cues[position] ? cues[position]->GetCueType() : -1; };
    const int s = ItemsFileCommonStart(version, count, typeAt);
    if (s < 0)
        return 0;

    try {
        for (int i = 0; i < kTextCount; ++i) {
            if (typeAt(s + i) != CueTypeText)
                return 0;
            // Copied into the existing object, so pointers to the quick texts, the Bible and the
            // lyric cue outlive a load; panic and keyed items are replaced below, and pointers to
            // those do not.
            CloneByArchive(*cues[s + i], *m_text[i]);
        }
        if (typeAt(s + kTextCount) != CueTypeBible || typeAt(s + kTextCount + 1) != CueTypeLyric)
            return 0;
        CloneByArchive(*cues[s + kTextCount], *m_bible);
        CloneByArchive(*cues[s + kTextCount + 1], *m_lyric);
    } catch (...) {
        return 0;
    }
    for (int i = 0; i < kPanicCount; ++i) {
        std::unique_ptr<CMainItem>& cue = cues[s + kTextCount + 2 + i];
        // A cue of another kind is passed over, and the slot keeps the item it has.
        if (cue && cue->IsMediaItem())
            m_panic[i].reset(static_cast<CMediaItem*>(cue.release()));
    }
    // Keyed items are read from version 30 on; for older files the present ones stay.
    if (version < 30)
        return 1;
    for (int i = 0; i < kKeyCount; ++i) {
        std::unique_ptr<CMainItem>& cue = cues[s + kCommonCount + i];
        if (cue && cue->GetCueType() == CueTypeKey) {
            if (auto* key = dynamic_cast<CKeyItem*>(cue.get())) {
                // Let go only after the cast has succeeded, so that a cue that is no keyed item is
                // still freed with the list.
                cue.release();
                m_key[i].reset(key);
                key->BuiltInKeyItem = 1;
            }
        }
    }
    // Whatever the file holds for slot 2, these three fields are set here; Save writes its KeyType
    // as 0.
    CKeyItem& message = *m_key[2];
    message.KeyType = 1;
    message.CueNameType = 0;
    message.Title.clear();
    return 1;
}

bool CBuiltInItems::Load(const wxString& userFile, const wxString& sharedFile, const wxString& userDataFolder,
                         const CProfileFile* profile)
{
    // The shared file is opened only when the user's gave nothing. False means that the defaults
    // were set, not that the items are unusable.
    if (LoadFile(userFile) == 1 || LoadFile(sharedFile) == 1)
        return true;
    SetDefaults(userDataFolder, profile);
    return false;
}

void CBuiltInItems::SetDefaults(const wxString& userDataFolder, const CProfileFile* profile)
{
    static const char* const kPictures[kPanicCount] = {"/CVv4Logo.jpg", "/Black.jpg", "/ColorBar.jpg"};
    static const char* const kTitles[kPanicCount] = {"Logo", "Black", "Bars"};
    const wxString graphics = GetLibraryGraphicsFolder(userDataFolder);
    for (int i = 0; i < kPanicCount; ++i) {
        if (!m_panic[i])
            continue;
        m_panic[i]->SetContent(graphics + kPictures[i], kSourceFile);
        m_panic[i]->SetTitle(kTitles[i]);
    }
    // Without a settings file the Bible cue keeps its values and gets only its title.
    if (profile)
        m_bible->LoadFromProfile(*profile, "Scriptel");
    m_bible->SetTitle("Scriptel");
}

void CBuiltInItems::CheckMedia(const MediaSearch& search)
{
    if (!search)
        return;
    // The numbers are the kinds handed to the search: 7 for each quick text, 4 to 6 for the panic
    // cues, 8 for the Bible and 9 for the lyric cue. Keyed items are not checked.
    std::vector<std::pair<CMainItem*, int>> order;
    for (auto& item : m_text)
        order.emplace_back(item.get(), 7);
    for (int i = 0; i < kPanicCount; ++i)
        order.emplace_back(m_panic[i].get(), 4 + i);
    order.emplace_back(m_bible.get(), 8);
    order.emplace_back(m_lyric.get(), 9);
    // Items whose media is valid are not searched for; the first search that answers false ends
    // the whole check.
    for (auto& [item, kind] : order)
        if (item && !item->HasValidMedia(0) && !search(*item, kind))
            return;
}

bool CBuiltInItems::Save(const wxString& path)
{
    // The cues go in by the order TakeFromDocument reads: quick texts, Bible, lyric, panic cues,
    // keyed items. A change here needs the same change there.
    CScriptDoc doc(true);
    for (auto& item : m_text)
        doc.Cues.Add(item.get());
    doc.Cues.Add(m_bible.get());
    doc.Cues.Add(m_lyric.get());
    for (auto& item : m_panic)
        doc.Cues.Add(item.get());
    m_key[2]->KeyType = 0;
    for (auto& item : m_key)
        doc.Cues.Add(item.get());
    bool saved = false;
    // An exception must not skip the RemoveAll below, or the document would go away still holding
    // items that belong to this object.
    try {
        CreateFolderPath(wxFileName(path).GetPath());
        saved = doc.OnSaveDocument(path);
    } catch (...) {
        saved = false;
    }
    // The items stay ours: the document only carried them.
    doc.Cues.RemoveAll();
    return saved;
}

// ---------------------------------------------------------------- the program's items

CBuiltInItems* GetBuiltInItems()
{
    // Null before the items are created and after they are destroyed, so callers have to check.
    return TheItems().get();
}

void DestroyBuiltInItems()
{
    TheItems().reset();
}

void InstallBuiltInItemsServices(CBuiltInItems::MediaSearch search)
{
    // An empty search is allowed: the media check then walks the folders itself.
    TheMediaSearch() = std::move(search);
    CAppServices& services = GetAppServices();
    services.CreateBuiltInItems = [] {
        // A second call destroys the earlier set, and pointers taken from it go with it.
        TheItems() = std::make_unique<CBuiltInItems>();
        return ServiceStatus::Done;
    };
    services.LoadBuiltInItems = [] {
        CBuiltInItems* items = GetBuiltInItems();
        if (!items)
            return ServiceStatus::Failed;
        const wxString folder = UserDataFolder();
        // The quick Bible item's defaults are in the settings file.
        const CProfileFile settings(GetSettingsIniPath());
        // The result is not looked at, because defaults count as loaded too.
        items->Load(GetUserItemsFilePath(folder, GetItemsFileLoginName()), GetSharedItemsFilePath(folder), folder,
                    settings.Exists() ? &settings : nullptr);
        return ServiceStatus::Done;
    };
    services.CheckBuiltInItemMedia = [] {
        CBuiltInItems* items = GetBuiltInItems();
        if (!items)
            return ServiceStatus::Failed;
        if (TheMediaSearch()) {
            items->CheckMedia(TheMediaSearch());
            return ServiceStatus::Done;
        }
        // One folder list for the whole check, so that each folder tree is walked once.
        CDirArray folders(wxString(), false, GetAppOptions().PromptBeforeReplace, 7, UserDataFolder(),
                          GetDefaultUserDataFolder());
        CMissingMediaSearch search(folders);
        items->CheckMedia([&](CMainItem& item, int kind) {
            // Set anew for each item, as FindMissingMedia is given no kind.
            folders.SearchKinds = kind;
            if (item.IsMediaItem())
                static_cast<CMediaItem&>(item).FindMissingMedia(search);
            // Cancelling ends the check for the remaining items as well, yet the service still
            // reports Done.
            return !folders.cancelled && !search.Stopped;
        });
        return ServiceStatus::Done;
    };
    services.SaveBuiltInItems = [] {
        CBuiltInItems* items = GetBuiltInItems();
        if (!items)
            return ServiceStatus::Failed;
        // Saving goes to the user's own file even when the items were loaded from the shared one.
        const wxString path = GetUserItemsFilePath(UserDataFolder(), GetItemsFileLoginName());
        return items->Save(path) ? ServiceStatus::Done : ServiceStatus::Failed;
    };
}
