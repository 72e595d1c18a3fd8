// The lyric cue, which is also the song in memory of the song library: the song's
// fields, its stanzas (Content, one record per stanza, sorted by type and number) and
// its groups. The play order is the sequence of the slides, each naming its stanza by
// type and number.
#pragma once

#include "model/DBItem.h"

#include <functional>
#include <string>

class CLyricItem;

// Look-ups into the song library for records of the oldest script files, which named
// songs instead of carrying them. The song library installs them; without them the
// cue keeps what the record carries.
struct LyricLibraryHooks {
    // Song fields of a library record (versions up to 11).
    std::function<void(CLyricItem& song, int32_t record)> LoadSongFields;
    // Author, copyright and the other fields of the song named by title and song id.
    std::function<void(CLyricItem& song)> LoadOldVersionSongFields;
    // The stored text of a stanza of the song named by the cue's title and song id.
    std::function<bool(const CLyricItem& song, CVerse& slide)> LoadStanzaText;
};
void SetLyricLibraryHooks(LyricLibraryHooks hooks);

// Song tag codes.
enum : int {
    SongTagTitle = 0, SongTagAuthor = 1, SongTagCopyright = 2, SongTagPermission = 3, SongTagCCLI = 4,
    SongTagHymnal = 5, SongTagLabel = 6, SongTagNone = 7, SongTagSongID = 8, SongTagNotes = 9,
    SongTagCueName = 10, SongTagLabelWithPage = 11, SongTagLicence = 12,
};

class CLyricItem : public CDBItem {
public:
    static constexpr int kTagCount = 13;

    CLyricItem();
    CLyricItem(const CLyricItem& other) = default;
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CLyricItem>(*this); }

    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    wxString GetDefaultName() const override { return SongTitle; }
    bool HasValidMedia(int show) const override { return CMediaItem::HasValidMedia(show); }
    int MergeSettings(CMainItem& other, bool collect, int applyPagination = 1) override;
    wxString GetTagText(int tag, int part) const override;

    // One routine for both directions of the binary record.
    void ExchangeArchive(CArchive& ar, int version);
    void RebuildContentFromSlides();

    int FindGroupName(wxString& name) const;
    void AddGroupName(const wxString& name);
    wxString FormatPlayOrder() const;
    int FindStanzaIndex(int slideIndex) const;

    // The song library's Cue column: a document "Cantivo_Document" holding this cue
    // alone. Loading takes the first cue of such a document; false when the text is no
    // readable document or holds no lyric cue.
    wxString GetCueXml(int version = 40) const;
    // The same document as UTF-8 bytes, as it is written; no round through wxString.
    std::string GetCueXmlUtf8(int version = 40) const;
    bool LoadFromCueXml(const wxString& text, int version = 40);
    // The same document as UTF-8 bytes (as the song library stores it).
    bool LoadFromCueXmlUtf8(std::string utf8, int version = 40);

    // The user's CCLI licence number, for tag 12; the options record sets it.
    static void SetCCLILicense(const wxString& licence);

    wxString SongTitle;
    wxString SongID;
    wxString Author;
    wxString Copyright;
    wxString CCLI;
    wxString Info;
    wxString Hymnal;
    int32_t TLSongID = 0;
    int32_t TLSongViewID = 0;
    CVerseArray10WithText Content;
    std::vector<wxString> Groups;
    wxString SynchoraSongGUID;
    wxString SynchoraSongTitle;
    wxString SynchoraCreate;
    wxString SynchoraModified;

private:
    void LoadOldArchive(CArchive& ar, int version);
    void ResetToNewSong();
};

// The title in the head of a stored cue document (the text of the first element closed
// by "</Title>", unescaped), without parsing it; empty when there is none.
wxString GetTitleFromCueXml(const wxString& head);

// The name of a stanza type ("Verse" for the types without a name of their own).
wxString GetStanzaTypeName(int type);

// Every song field, stanza and group equal (the database part included).
bool SameSong(const CLyricItem& a, const CLyricItem& b);
