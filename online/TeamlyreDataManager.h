// The Teamlyre planning service's data manager: works on the data tree attached to it.
// It keeps the sets in the cache file of the user data folder, so the set lists survive
// a restart without the network.
#pragma once

#include "online/OnlineRetrieveProc.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
}

class CLyricItem;
class CTeamlyreData;
class CTeamlyreItem;
class CTeamlyreItemComment;
class CTeamlyreItemSong;
class CTeamlyreSettings;
class CTeamlyreSet;
struct CTeamlyreGroup;

// The service's functions, by request kind.
enum TeamlyreRequestKind : int {
    TeamlyreCheckCredentials = 0,
    TeamlyreGroupListing = 1,
    TeamlyreSetListing = 2,
    TeamlyreSetEventListing = 3,
    TeamlyreListSetItems = 4,
    TeamlyreFetchSong = 5,
};

// Result codes of the calls: 1 success; 10 to 14 the program's own (no connection, no
// data, no usable reply, a set's items not listed, the sets not listed); the others come
// from the service.
enum : int {
    TeamlyreManagerError = -1,
    TeamlyreSuccess = 1,
    TeamlyreConnectionFailed = 10,
    TeamlyreDataRequired = 11,
    TeamlyreNoReply = 12,
    TeamlyreSetItemsFailed = 13,
    TeamlyreSetsFailed = 14,
};

// The program's key for the service.
inline constexpr const char* kTeamlyreAppKey = "e0c94a17fb";
// Sets asked for in one listing before the service's count is known.
inline constexpr int kTeamlyreSetLimit = 25;

// The parameters of a request. Every parameter travels in the body of the POST, form-
// encoded: a password never appears in a request line, and an "&" or "=" in a value
// stays part of the value.
class CTeamlyreRequestItem {
public:
    virtual ~CTeamlyreRequestItem() = default;

    void SetUserName(const wxString& value) { m_userName = value; }
    void SetPassword(const wxString& value) { m_password = value; }
    void SetGroupId(const wxString& value) { m_groupId = value; }
    // An empty team leaves the parameter out.
    void SetTeamId(const wxString& value) { m_teamId = value; }
    void SetSongId(const wxString& value) { m_songId = value; }
    void SetSetId(const wxString& value) { m_setId = value; }
    void SetViewId(const wxString& value) { m_viewId = value; }
    // Empties the user name, password, group, song and set; team and view stay.
    void Clear();

    // The request path, the same for every function.
    static wxString BuildPlanServiceUrl(int kind);
    // The form body: app_key, username, password, f, then the function's own parameters
    // (the manager adds "limit" to a set listing).
    std::string BuildPlanServiceBody(int kind) const;
    static const char* FunctionName(int kind);

private:
    wxString m_userName, m_password, m_groupId, m_teamId, m_songId, m_setId, m_viewId;
};

// The cache file's opening: the declaration, with no line break after it.
inline constexpr const char* kTeamlyreCacheDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
// The cache in the user data folder.
wxString TeamlyreCachePath(const wxString& userDataFolder);

// Makes the folder of the file path with every missing parent; true when it exists then.
bool EnsureFolderExists(const wxString& path);

class CTeamlyreDataManager {
public:
    CTeamlyreDataManager();
    virtual ~CTeamlyreDataManager();
    CTeamlyreDataManager(const CTeamlyreDataManager&) = delete;
    CTeamlyreDataManager& operator=(const CTeamlyreDataManager&) = delete;

    // 11 for null, else 1.
    int AttachData(CTeamlyreData* data);
    CTeamlyreData* GetData() const { return m_data; }
    // The settings the requests read (the application's unless set).
    void SetSettings(const CTeamlyreSettings* settings) { m_settings = settings; }

    // Set limit 0, every set removed, the parameters cleared; 11 without data.
    int ResetListing();
    // The service's answer to the user name and password; failures show their box.
    int CheckCredentials();
    // 1 when at least one group was read, -1 when none, else the failing code.
    int ListGroups();
    // Appends the sets of a group (and team, when given); with readItems their items
    // follow. 1, or 14 when the listing failed.
    int ListSets(const wxString& groupId, const wxString& teamId, bool readItems);
    // The items of every set; a set whose items cannot be listed is removed after a box.
    int ReadSetItems(bool fetchSongs);
    // The items of one set; 13 when they could not be listed.
    int ListSetItems(int setId, bool fetchSongs);
    // Downloads the song of a song item into its lyric cue: 1, -1 for a song without
    // segments, or the failing code; a failure shows its box and leaves no cue.
    int FetchSong(CTeamlyreItemSong& item);
    // Links the downloaded song with the library: the library's version of the same
    // arrangement, or a new record for a new arrangement of a known song. 1 when linked
    // or added, 0 when the library has no song of that service id.
    static int MatchLibrarySong(CTeamlyreItemSong& item);
    // The stanza type of a segment's type name (Verse when none matches).
    static int GetStanzaType(const wxString& name);
    // Gives a comment item its comment cue.
    static void MakeCommentCue(CTeamlyreItemComment& item);

    // The text of a result code; with showMessage the codes that have one show their box.
    static wxString GetResultText(int code, bool showMessage);
    int GetSetLimit() const { return m_setLimit; }

    // Adds the cached sets to the data: 1 when the file was read, 0 when there was none
    // or it held no cache (the data then stays as it was), -1 when reading broke off
    // (the sets read before stay).
    int LoadCache(const wxString& path);
    // 1 written, -1 not written. The file is replaced as a whole, so a failed save
    // leaves the previous cache as it was.
    int SaveCache(const wxString& path);

    // The file's bytes for the data's sets, with room reserved for sizeHint bytes;
    // raises CArchiveException.
    static std::string FormatCache(CTeamlyreData& data, size_t sizeHint = 0);

protected:
    // One call: connection, request, reply parsed into document; the result code.
    int SendRequest(int kind, pugi::xml_document& document, bool showMessages);
    static int GetReplyStatus(const pugi::xml_document& document);
    // The parsers raise CArchiveException for a required element that is missing.
    static int ParseGroupList(const pugi::xml_document& document, std::vector<CTeamlyreGroup>& groups);
    int ParseSetList(const pugi::xml_document& document, std::vector<CTeamlyreSet>& sets) const;
    static void ParseSet(pugi::xml_node element, std::vector<CTeamlyreSet>& sets);
    static void ParseSetItems(const pugi::xml_document& document, CTeamlyreSet& set);
    static std::unique_ptr<CTeamlyreItem> ParseItem(pugi::xml_node element);
    static wxString ReadAuthors(pugi::xml_node authors);
    static wxString ReadSegmentText(pugi::xml_node segment);
    // The song of a fetchSong reply; null, with result -1, when it has no segments.
    static std::unique_ptr<CLyricItem> BuildSongCue(const pugi::xml_document& document, const CTeamlyreItemSong& item,
                                                    int& result);
    const CTeamlyreSettings& Settings() const;

    CTeamlyreRequestItem m_request;
    CTeamlyreData* m_data = nullptr;
    std::vector<uint8_t> m_buffer;
    COnlineRetrieveProc m_http;
    int m_setLimit = 0;
    bool m_connected = false;
    const CTeamlyreSettings* m_settings = nullptr;
};
