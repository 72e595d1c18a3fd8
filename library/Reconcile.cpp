#include "library/Reconcile.h"

#include "base/GlobalHelpers.h"
#include "base/XmlExchange.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/LyricItem.h"

#include <wx/datetime.h>

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace {

// Two copies of one song: the same title and song id, case counting.
bool SameTitleAndId(const CLyricItem& a, const CLyricItem& b)
{
    return a.SongTitle == b.SongTitle && a.SongID == b.SongID;
}

// A song's document opens with its cue's type, title, creation time and modification
// time; a title of any length stays well inside this head.
constexpr size_t kSongTimeHead = 2048;

// The modification time of the song's stored document, read from its head; none when the
// head does not hold the first cue's time (no document, a document of another form).
std::optional<int64_t> StoredSongTime(CDbSession& session, int record)
{
    CDbStatement row(session, std::string(GetCueHeadSelectSql()) + " WHERE Record=?");
    row.Bind(1, record);
    if (!row.Step())
        return std::nullopt;
    const std::string head(ReadCueColumn(row, 0, kSongTimeHead, record).utf8_str());
    const size_t cue = head.find("<CueN0>");
    const size_t start = head.find("<ModificationTime>");
    const char* const close = "</ModificationTime>";
    const size_t end = head.find(close, start);
    if (cue == std::string::npos || start == std::string::npos || start < cue || end == std::string::npos)
        return std::nullopt;
    const std::string element = head.substr(start, end + std::char_traits<char>::length(close) - start);
    pugi::xml_document doc;
    if (!doc.load_buffer(element.data(), element.size(), pugi::parse_default, pugi::encoding_utf8))
        return std::nullopt;
    int64_t time = 0;
    try {
        if (!ExchangeTime(time, "ModificationTime", false, doc))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return time;
}

void MarkMissing(CLyricItem& copy, const wxString& title, const wxString& songId)
{
    copy.SongTitle = title;
    copy.SongID = songId;
    copy.CreateTime = -1;
    copy.ModificationTime = -1;
}

} // namespace

wxString ReconcileHolderText(int holder)
{
    switch (holder) {
    case kHolderLibrary: return LoadResString(189);
    case kHolderScript: return LoadResString(190);
    case kHolderCueDeck: return LoadResString(6960);
    case kHolderQuickLyrics: return LoadResString(41793);
    case kHolderLogo: return LoadResString(191);
    case kHolderBlack: return LoadResString(192);
    case kHolderBars: return LoadResString(193);
    default: return wxString();
    }
}

// ---------------------------------------------------------------- group

void CReconcileGroup::AddEntry(CLyricItem* item, int owner, bool locked, CReconcileDataNew* data)
{
    push_back(CCReconcileItem{owner, locked, item, data});
}

bool CReconcileGroup::HasDifferences() const
{
    for (size_t i = 1; i < size(); ++i)
        if ((*this)[i].item->ModificationTime != front().item->ModificationTime)
            return true;
    return false;
}

int64_t CReconcileGroup::GetNewestTime() const
{
    int64_t newest = front().item->ModificationTime;
    for (const CCReconcileItem& entry : *this)
        newest = std::max(newest, entry.item->ModificationTime);
    return newest;
}

int CReconcileGroup::IndexOfItem(const CLyricItem* item) const
{
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].item == item)
            return static_cast<int>(i);
    return -1;
}

bool CReconcileGroup::IsLibraryMissing() const
{
    return front().item->ModificationTime == -1 && front().item->CreateTime == -1;
}

// ---------------------------------------------------------------- data

CReconcileDataNew::CReconcileDataNew(IReconcileLibrary& library, ReconcileRefresh refresh)
    : m_library(library), m_refresh(std::move(refresh))
{
}

CReconcileDataNew::~CReconcileDataNew()
{
    for (CReconcileGroup& group : *this)
        delete group.front().item;
}

void CReconcileDataNew::AddLyricItem(CLyricItem* item, int holder, bool locked)
{
    if (!item)
        return;
    if (CReconcileGroup* group = FindGroup(*item)) {
        group->AddEntry(item, holder, locked, this);
        return;
    }
    auto copy = std::make_unique<CLyricItem>();
    if (m_library.LoadSong(item->SongTitle, item->SongID, *copy, true) != SongLoad::Loaded)
        MarkMissing(*copy, item->SongTitle, item->SongID);
    CReconcileGroup group;
    group.AddEntry(copy.release(), kHolderLibrary, !m_library.IsWritable(), this);
    group.AddEntry(item, holder, locked, this);
    push_back(std::move(group));
}

CReconcileGroup* CReconcileDataNew::FindGroup(const CLyricItem& item)
{
    for (CReconcileGroup& group : *this)
        if (SameTitleAndId(group.Library(), item))
            return &group;
    return nullptr;
}

int64_t CReconcileDataNew::GetNewestTimeOfSong(const CLyricItem& item)
{
    const CReconcileGroup* group = FindGroup(item);
    return group ? group->GetNewestTime() : 0;
}

void CReconcileDataNew::MarkScriptSongs(const std::vector<CMainItem*>& cues)
{
    if (cues.empty())
        return;
    songsMarked = true;
    for (CMainItem* cue : cues) {
        auto* lyric = dynamic_cast<CLyricItem*>(cue);
        if (!lyric)
            continue;
        for (CReconcileGroup& group : *this) {
            if (!SameTitleAndId(group.Library(), *lyric))
                continue;
            group.marked = true;
            // The quick lyrics deck takes over the library's newer version of the song.
            for (size_t i = 1; i < group.size(); ++i)
                if (group[i].owner == kHolderQuickLyrics &&
                    group[i].item->ModificationTime < group.Library().ModificationTime) {
                    Refresh(group[i], group.Library());
                    break;
                }
        }
    }
}

bool CReconcileDataNew::HasDifferences(bool onlyMarked) const
{
    for (const CReconcileGroup& group : *this)
        if ((!onlyMarked || group.marked) && group.HasDifferences())
            return true;
    return false;
}

void CReconcileDataNew::Refresh(const CCReconcileItem& entry, const CLyricItem& source)
{
    // A locked cue is never changed.
    if (entry.owner == kHolderLibrary || entry.locked || !m_refresh)
        return;
    m_refresh(entry.owner, entry.item, source);
}

void CReconcileDataNew::ReloadLibraryCopy(CReconcileGroup& group, bool convert)
{
    CLyricItem& copy = group.Library();
    const wxString title = copy.SongTitle;
    const wxString songId = copy.SongID;
    auto fresh = std::make_unique<CLyricItem>();
    if (m_library.LoadSong(title, songId, *fresh, convert) == SongLoad::Loaded) {
        delete group.front().item;
        group.front().item = fresh.release();
    } else {
        MarkMissing(copy, title, songId);
    }
}

bool CReconcileDataNew::ResolveGroup(CReconcileGroup& group)
{
    if (!group.HasDifferences())
        return false;
    bool added = false;
    const int64_t newest = group.GetNewestTime();
    if (group.Library().ModificationTime != newest && !group.front().locked) {
        for (size_t i = 1; i < group.size(); ++i) {
            if (group[i].item->ModificationTime != newest)
                continue;
            const bool wasMissing = group.IsLibraryMissing();
            if (m_library.SaveSong(*group[i].item)) {
                added = wasMissing;
                ReloadLibraryCopy(group, false);
            }
            break;
        }
    }
    if (group.Library().ModificationTime == newest)
        for (size_t i = 1; i < group.size(); ++i)
            if (group[i].item->ModificationTime != newest)
                Refresh(group[i], group.Library());
    return added;
}

void CReconcileDataNew::ResolveGroups()
{
    bool added = false;
    for (CReconcileGroup& group : *this)
        added = ResolveGroup(group) || added;
    if (added)
        m_library.SongsAdded();
}

void CReconcileDataNew::MoveItemToOwnGroup(size_t groupIndex, size_t index)
{
    if (groupIndex >= size() || index == 0 || index >= (*this)[groupIndex].size())
        return;
    CReconcileGroup& group = (*this)[groupIndex];
    const CCReconcileItem entry = group[index];
    group.erase(group.begin() + static_cast<long>(index));
    if (group.size() == 1) {
        delete group.front().item;
        erase(begin() + static_cast<long>(groupIndex));
    }
    AddLyricItem(entry.item, entry.owner, entry.locked);
}

// ---------------------------------------------------------------- single cues

void CompareLyricWithLibrary(IReconcileLibrary& library, int counters[3], const CLyricItem& cue, const CLyricItem* copy)
{
    const auto compare = [&](int64_t recordTime) {
        if (cue.ModificationTime > recordTime)
            ++counters[1];
        else if (cue.ModificationTime < recordTime)
            ++counters[2];
    };
    if (copy) {
        compare(copy->ModificationTime);
        return;
    }
    if (cue.SongTitle.empty() && cue.SongID.empty())
        return;
    int64_t time = 0;
    const SongLoad load = library.LoadSongTime(cue.SongTitle, cue.SongID, time);
    // Only a record that is not there counts as missing; one that does not load counts nothing.
    if (load == SongLoad::NoRecord)
        ++counters[0];
    if (load == SongLoad::Loaded)
        compare(time);
}

bool IsLyricCueOutOfDate(IReconcileLibrary& library, bool libraryOpen, const CLyricItem& cue, const CLyricItem* copy)
{
    if (!libraryOpen)
        return false;
    if (copy)
        return copy->ModificationTime != cue.ModificationTime;
    if (cue.SongTitle.empty() && cue.SongID.empty())
        return false;
    int64_t time = 0;
    switch (library.LoadSongTime(cue.SongTitle, cue.SongID, time)) {
    case SongLoad::NoRecord: return true;
    case SongLoad::Loaded: return time != cue.ModificationTime;
    default: return false;
    }
}

wxString FormatReconcileTime(int64_t time)
{
    if (time < 0)
        return LoadResString(66313);
    const wxDateTime when(static_cast<time_t>(time));
    return when.FormatDate() + when.Format(" %H:%M:%S");
}

// ---------------------------------------------------------------- the program's library

bool CSongLibraryReconcile::IsWritable() const
{
    return IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN | SONGLIB_WRITABLE);
}

namespace {

// What `read` makes of the song's record in the program's library: a song without a
// record, or no open library, is NoRecord, and a read that fails Unreadable.
template <class Read>
SongLoad ReadLibraryRecord(const wxString& title, const wxString& songId, Read read)
{
    if (!IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_OPEN))
        return SongLoad::NoRecord;
    const int record = FindSongRecordInLibrary(title, songId);
    if (record <= 0)
        return SongLoad::NoRecord;
    try {
        return read(record);
    } catch (const COLEDBException&) {
        return SongLoad::Unreadable;
    }
}

} // namespace

SongLoad CSongLibraryReconcile::LoadSong(const wxString& title, const wxString& songId, CLyricItem& copy,
                                         bool convert)
{
    return ReadLibraryRecord(title, songId, [&](int record) {
        return LoadFromSongLibrary(copy, TheSongLibrary().SongLibrarySession, record, convert, false)
                   ? SongLoad::Loaded
                   : SongLoad::Unreadable;
    });
}

SongLoad IReconcileLibrary::LoadSongTime(const wxString& title, const wxString& songId, int64_t& time)
{
    CLyricItem copy;
    const SongLoad load = LoadSong(title, songId, copy, false);
    time = copy.ModificationTime;
    return load;
}

SongLoad CSongLibraryReconcile::LoadSongTime(const wxString& title, const wxString& songId, int64_t& time)
{
    return ReadLibraryRecord(title, songId, [&](int record) {
        CDbSession& session = TheSongLibrary().SongLibrarySession;
        if (const std::optional<int64_t> stored = StoredSongTime(session, record)) {
            time = *stored;
            return SongLoad::Loaded;
        }
        CLyricItem copy;
        const bool loaded = LoadFromSongLibrary(copy, session, record, false, false);
        time = copy.ModificationTime;
        return loaded ? SongLoad::Loaded : SongLoad::Unreadable;
    });
}

bool CSongLibraryReconcile::SaveSong(CLyricItem& song)
{
    if (!IsWritable())
        return false;
    try {
        return SaveSongToLibrary(song, false);
    } catch (const COLEDBException&) {
        return false;
    }
}
