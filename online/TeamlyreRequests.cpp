// The requests of the Teamlyre planning service and the readers of its replies.
#include "online/TeamlyreDataManager.h"

#include "base/GlobalHelpers.h"
#include "base/XmlExchange.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/StatusProgress.h"
#include "online/OAuthClient.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreSettings.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"

#include <pugixml.hpp>

#include <array>
#include <exception>

enum : unsigned {
    IDS_TL_DOWNLOAD_FAILED = 741,
    IDS_TL_CAPTION = 39943,
    IDS_TL_UNABLE_TO_CONNECT = 10104,
    IDS_TL_READ_SETS = 67406,
};

namespace {

// The value is turned into UTF-8 before it is escaped, so an "&" in a password cannot end its own
// parameter in the form body.
std::string Encoded(const wxString& value)
{
    return PercentEncode(value.utf8_string());
}

// The string of a result code and, for the codes that show one, the box's caption and icon.
struct ResultText {
    int code;
    unsigned text;
    unsigned caption;   // 0: no box
    unsigned icon;
};
// GetResultText searches this table from the top, so a code should stand here once. The array size
// has to match the number of rows: with a row too few, the zero-filled entry left at the end would
// answer for code 0. Codes without a row, such as 13 and 14, get kUnknownErrorText.
constexpr std::array<ResultText, 15> kResultTexts{{
    {-1, 743, 0, 0},
    {1, 742, 0, 0},
    {10, 744, IDS_TL_CAPTION, MB_ICONERROR},
    {11, 745, 0, 0},
    {12, 746, IDS_TL_UNABLE_TO_CONNECT, MB_ICONINFORMATION},
    {100, 747, IDS_TL_CAPTION, MB_ICONERROR},
    {101, 748, 0, 0},
    {200, 749, IDS_TL_CAPTION, MB_ICONERROR},
    {201, 750, IDS_TL_UNABLE_TO_CONNECT, MB_ICONINFORMATION},
    {300, 751, 0, 0},
    {301, 752, IDS_TL_CAPTION, MB_ICONERROR},
    {302, 754, IDS_TL_CAPTION, MB_ICONERROR},
    {303, 755, 0, 0},
    {304, 756, 0, 0},
    {305, 757, 0, 0},
}};
constexpr unsigned kUnknownErrorText = 758;

// The parsers below read their elements through this. With optional false a missing element raises
// an exception, which ListGroups, ListSets and ListSetItems catch and turn into TeamlyreNoReply.
wxString ReadText(pugi::xml_node parent, const char* name, bool optional)
{
    wxString value;
    ExchangeXmlString(value, name, false, parent, optional);
    return value;
}

int ReadInt(pugi::xml_node parent, const char* name, bool optional)
{
    return ParseXmlInt(ReadText(parent, name, optional));
}

// An integer attribute; 0 when it is missing.
int ReadIntAttribute(pugi::xml_node element, const char* name)
{
    wxString value;
    ExchangeXmlAttribute(value, name, false, element, true);
    return ParseXmlInt(value);
}

void ShowDownloadError(const wxString& name, int id)
{
    const wxString text = wxString::Format("%s %s, ID %i.", LoadResString(IDS_TL_DOWNLOAD_FAILED), name, id);
    ShowWindowMessageBox(nullptr, text, wxString(), MB_OK | MB_ICONERROR);
}

} // namespace

// ---------------------------------------------------------------- request parameters

void CTeamlyreRequestItem::Clear()
{
    // Losing the name and password here does no harm to later calls, because SendRequest fills
    // both in from the settings before each request.
    m_userName.clear();
    m_password.clear();
    m_groupId.clear();
    m_songId.clear();
    m_setId.clear();
}

const char* CTeamlyreRequestItem::FunctionName(int kind)
{
    // A kind outside the enum gives an empty name, so the body would then carry "&f=" with nothing
    // after it.
    switch (kind) {
    case TeamlyreCheckCredentials: return "checkCredentials";
    case TeamlyreGroupListing: return "groupListing";
    case TeamlyreSetListing: return "setListing";
    case TeamlyreSetEventListing: return "setEventListing";
    case TeamlyreListSetItems: return "listSetItems";
    case TeamlyreFetchSong: return "fetchSong";
    default: return "";
    }
}

// The kind is unused because the function is chosen by the "f" parameter in the body, not by the
// path.
wxString CTeamlyreRequestItem::BuildPlanServiceUrl(int)
{
    return "/api/interface.php";
}

std::string CTeamlyreRequestItem::BuildPlanServiceBody(int kind) const
{
    std::string body = std::string("app_key=") + kTeamlyreAppKey + "&username=" + Encoded(m_userName) +
                       "&password=" + Encoded(m_password) + "&f=" + FunctionName(kind);
    // Kinds without a case here, such as the credentials check and the group listing, go out with
    // the common parameters alone. Listing the items of set 42 ends in
    // "&f=listSetItems&set_id=42".
    switch (kind) {
    case TeamlyreSetListing:
    case TeamlyreSetEventListing:
        body += "&group_id=" + Encoded(m_groupId);
        if (!m_teamId.empty())
            body += "&team_id=" + Encoded(m_teamId);
        body += "&type=1";
        break;
    case TeamlyreListSetItems: body += "&set_id=" + Encoded(m_setId); break;
    case TeamlyreFetchSong: body += "&song_id=" + Encoded(m_songId) + "&view_id=" + Encoded(m_viewId); break;
    default: break;
    }
    return body;
}

// ---------------------------------------------------------------- the calls

CTeamlyreDataManager::CTeamlyreDataManager() : m_http(&m_buffer, false, true)
{
}

// Only the connection is closed. The attached data and the settings are plain pointers that are
// not deleted here, so their owner must keep them alive while the manager uses them.
CTeamlyreDataManager::~CTeamlyreDataManager()
{
    if (m_connected)
        m_http.CloseConnection();
}

int CTeamlyreDataManager::AttachData(CTeamlyreData* data)
{
    // A null pointer is refused before the assignment, so data attached earlier stays attached.
    if (!data)
        return TeamlyreDataRequired;
    m_data = data;
    return TeamlyreSuccess;
}

const CTeamlyreSettings& CTeamlyreDataManager::Settings() const
{
    return m_settings ? *m_settings : TheTeamlyreSettings();
}

int CTeamlyreDataManager::ResetListing()
{
    if (!m_data)
        return TeamlyreDataRequired;
    // Zero holds until the next ListSets, which sets its own limit before it asks.
    m_setLimit = 0;
    m_data->ClearSets();
    m_request.Clear();
    return TeamlyreSuccess;
}

wxString CTeamlyreDataManager::GetResultText(int code, bool showMessage)
{
    for (const ResultText& entry : kResultTexts) {
        if (entry.code != code)
            continue;
        const wxString text = LoadResString(entry.text);
        // A zero caption marks a code that never shows a box: code 11 just returns its text, while
        // code 10 shows an error box when showMessage is true.
        if (showMessage && entry.caption)
            ShowWindowMessageBox(nullptr, text, LoadResString(entry.caption), MB_OK | entry.icon);
        return text;
    }
    return LoadResString(kUnknownErrorText);
}

int CTeamlyreDataManager::GetReplyStatus(const pugi::xml_document& document)
{
    // In pugixml, asking a null node for a child gives another null node, so the chain needs no
    // check at each level: a reply lacking any of the three elements ends in the one test below.
    pugi::xml_node code = document.child("Response").child("Status").child("code");
    if (!code)
        return TeamlyreManagerError;
    return ParseXmlInt(wxString::FromUTF8(code.text().get()));
}

int CTeamlyreDataManager::SendRequest(int kind, pugi::xml_document& document, bool showMessages)
{
    // Emptied first, so that a call that fails early cannot leave the caller with the reply of a
    // previous request; ListSets uses one document for two requests.
    document.reset();
    if (!m_connected) {
        // The connection is opened by the first request and kept for the following ones. When
        // opening fails, m_connected stays false and the next request tries again.
        m_connected = m_http.Open(Settings().GetUrl());
        if (!m_connected)
            return TeamlyreConnectionFailed;
    }
    m_http.Reset();
    // Name and password are taken from the settings for every request, so a change there counts
    // from the next call on.
    m_request.SetUserName(Settings().GetUserName());
    m_request.SetPassword(Settings().GetPassword());
    std::string body = m_request.BuildPlanServiceBody(kind);
    // The limit is added here because it belongs to the manager, not to the request item: 25 on
    // the first listing, the service's count on a second one.
    if (kind == TeamlyreSetListing)
        body += "&limit=" + std::to_string(m_setLimit);
    m_http.postBody = body;
    wxString errors;
    const int answered = m_http.Request(CTeamlyreRequestItem::BuildPlanServiceUrl(kind), errors, false);
    m_http.postBody.clear();
    // A reply that cannot be read counts as no reply.
    if (!answered || !m_http.LoadResponseXml(document)) {
        document.reset();
        // Called for its message box; the text it returns is not needed here.
        GetResultText(TeamlyreNoReply, showMessages);
        return TeamlyreNoReply;
    }
    const int code = GetReplyStatus(document);
    if (code != TeamlyreSuccess)
        GetResultText(code, showMessages);
    return code;
}

int CTeamlyreDataManager::CheckCredentials()
{
    pugi::xml_document document;
    return SendRequest(TeamlyreCheckCredentials, document, true);
}

int CTeamlyreDataManager::ListGroups()
{
    if (!m_data)
        return TeamlyreDataRequired;
    pugi::xml_document document;
    const int code = SendRequest(TeamlyreGroupListing, document, false);
    if (code != TeamlyreSuccess)
        return code;
    std::vector<CTeamlyreGroup> groups;
    try {
        const int result = ParseGroupList(document, groups);
        // Reached once the whole reply has been parsed. A reply without groups also gets here: it
        // empties the list and the result is -1.
        m_data->m_groups = std::move(groups);
        return result;
    } catch (const std::exception&) {
        // A reply without an element it must have leaves the groups as they were.
        return TeamlyreNoReply;
    }
}

int CTeamlyreDataManager::ParseGroupList(const pugi::xml_document& document, std::vector<CTeamlyreGroup>& groups)
{
    groups.clear();
    pugi::xml_node status = document.child("Response").child("Status");
    if (!status)
        return TeamlyreManagerError;
    // The groups are siblings that follow Status, not children of it, whereas the teams are
    // children of their group.
    for (pugi::xml_node element = status.next_sibling("Group"); element; element = element.next_sibling("Group")) {
        CTeamlyreGroup group;
        group.m_groupId = ReadIntAttribute(element, "id");
        group.m_name = ReadText(element, "groupName", true);
        for (pugi::xml_node team = element.child("Team"); team; team = team.next_sibling("Team")) {
            CTeamlyreTeam entry;
            entry.m_teamId = ReadIntAttribute(team, "id");
            entry.m_name = ReadText(team, "teamName", true);
            group.m_teams.push_back(entry);
        }
        groups.push_back(std::move(group));
    }
    return groups.empty() ? TeamlyreManagerError : TeamlyreSuccess;
}

int CTeamlyreDataManager::ListSets(const wxString& groupId, const wxString& teamId, bool readItems)
{
    if (!m_data)
        return TeamlyreDataRequired;
    // Set anew on each call, since an earlier listing may have raised it.
    m_setLimit = kTeamlyreSetLimit;
    m_request.SetGroupId(groupId);
    m_request.SetTeamId(teamId);
    int result = TeamlyreSetsFailed;
    pugi::xml_document document;
    std::vector<CTeamlyreSet> sets;
    try {
        if (SendRequest(TeamlyreSetListing, document, false) == TeamlyreSuccess) {
            result = TeamlyreSuccess;
            const int found = ParseSetList(document, sets);
            // With 60 sets in the group, the first request asks for 25 and ParseSetList returns 60
            // without reading any. The second asks for 60, and as 60 is not above the limit, the
            // sets are read.
            if (found > m_setLimit) {
                // More sets than one listing gives: once more, asking for all of them.
                m_setLimit = found;
                result = SendRequest(TeamlyreSetListing, document, false);
                // The first reply may have been read already: if it gives no "found" but holds 30
                // sets, all 30 are in the vector and the count still exceeds 25. Without this they
                // would be listed twice.
                sets.clear();
                if (result == TeamlyreSuccess)
                    ParseSetList(document, sets);
            }
        }
    } catch (const std::exception&) {
        // One incomplete set discards the whole listing, so the data never receives part of a
        // reply.
        sets.clear();
        result = TeamlyreNoReply;
    }
    for (CTeamlyreSet& set : sets)
        m_data->m_sets.push_back(std::move(set));
    // This goes through all sets in the data, including those of earlier listings. Its result is
    // dropped; the return value speaks of the listing alone.
    if (readItems)
        ReadSetItems(false);
    return result;
}

int CTeamlyreDataManager::ParseSetList(const pugi::xml_document& document, std::vector<CTeamlyreSet>& sets) const
{
    pugi::xml_node status = document.child("Response").child("Status");
    if (!status)
        return 0;
    // The return value has two meanings: a number above m_setLimit tells ListSets to ask again and
    // nothing has been read, otherwise it is the number of sets appended.
    const int found = ReadInt(status, "found", true);
    if (found > m_setLimit)
        return found;
    const size_t before = sets.size();
    for (pugi::xml_node element = status.next_sibling("Set"); element; element = element.next_sibling("Set"))
        ParseSet(element, sets);
    return static_cast<int>(sets.size() - before);
}

// The set is appended after its last required element has been read, so an exception leaves no
// half-filled set behind. Its items are not part of this reply; ListSetItems brings them.
void CTeamlyreDataManager::ParseSet(pugi::xml_node element, std::vector<CTeamlyreSet>& sets)
{
    CTeamlyreSet set;
    set.m_setId = ReadIntAttribute(element, "id");
    set.m_name = ReadText(element, "name", false);
    set.m_groupId = ReadInt(element, "groupId", false);
    set.m_teamId = ReadInt(element, "teamId", false);
    set.m_author = ReadText(element, "author", false);
    set.m_createDate = ReadText(element, "createDate", false);
    set.m_modifiedDate = ReadText(element, "modifiedDate", false);
    sets.push_back(std::move(set));
}

int CTeamlyreDataManager::ReadSetItems(bool fetchSongs)
{
    if (!m_data)
        return TeamlyreDataRequired;
    int result = TeamlyreSuccess;
    CTeamlyreSetArray& sets = m_data->m_sets;
    CStatusProgressScope progress(0, static_cast<int>(sets.size()) - 1, LoadResString(IDS_TL_READ_SETS));
    int position = 0;
    // The index moves on only when a set stays, while position counts every round for the progress
    // display. If the second of three sets is removed, index runs 0, 1, 1 and position 0, 1, 2.
    for (size_t index = 0; index < sets.size(); ++position) {
        progress.Step(position);
        const int code = ListSetItems(sets[index].m_setId, fetchSongs);
        // Only this code removes the set. After another failure, such as a reply missing a
        // required element, the set stays and the code becomes the result unless a later failure
        // replaces it.
        if (code == TeamlyreSetItemsFailed) {
            // The box must come before the erase, as it takes the name and id from the set being
            // removed.
            ShowDownloadError(sets[index].m_name, sets[index].m_setId);
            sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(index));
            result = TeamlyreManagerError;
            continue;
        }
        if (code != TeamlyreSuccess)
            result = code;
        ++index;
    }
    return result;
}

int CTeamlyreDataManager::ListSetItems(int setId, bool fetchSongs)
{
    if (!m_data)
        return TeamlyreDataRequired;
    m_request.SetSetId(wxString::Format("%d", setId));
    pugi::xml_document document;
    // Whatever the cause, a failed request becomes code 13, the one on which ReadSetItems drops
    // the set.
    if (SendRequest(TeamlyreListSetItems, document, false) != TeamlyreSuccess)
        return TeamlyreSetItemsFailed;
    const int index = m_data->m_sets.FindSetIndex(setId);
    if (index < 0)
        return TeamlyreSetItemsFailed;
    // Items are parsed into a temporary set and moved over in one step, replacing the old ones.
    // The set's name, ids and dates are not touched.
    CTeamlyreSet read;
    try {
        ParseSetItems(document, read);
    } catch (const std::exception&) {
        // A reply without an element it must have leaves the set as it was.
        return TeamlyreNoReply;
    }
    CTeamlyreSet& set = m_data->m_sets[static_cast<size_t>(index)];
    set.m_items = std::move(read.m_items);
    int result = TeamlyreSuccess;
    if (!fetchSongs)
        return result;
    // A song that fails does not stop the others; the code of the last failure is returned.
    for (const auto& item : set.m_items) {
        if (item->IsComment()) {
            MakeCommentCue(static_cast<CTeamlyreItemComment&>(*item));
            continue;
        }
        const int code = FetchSong(static_cast<CTeamlyreItemSong&>(*item));
        if (code != TeamlyreSuccess)
            result = code;
    }
    return result;
}

void CTeamlyreDataManager::ParseSetItems(const pugi::xml_document& document, CTeamlyreSet& set)
{
    // A reply without Items reads as a set with no items, not as an error.
    pugi::xml_node items = document.child("Response").child("Set").child("Items");
    for (pugi::xml_node element = items.child("Item"); element; element = element.next_sibling("Item"))
        set.m_items.Add(ParseItem(element));
}

std::unique_ptr<CTeamlyreItem> CTeamlyreDataManager::ParseItem(pugi::xml_node element)
{
    const wxString type = ReadText(element, "type", false);
    const wxString name = ReadText(element, "name", false);
    std::unique_ptr<CTeamlyreItem> item;
    // Every type other than "Song" becomes a comment item. ListSetItems relies on there being just
    // these two classes when it casts by IsComment.
    if (type == "Song") {
        auto song = std::make_unique<CTeamlyreItemSong>();
        song->m_songId = ReadInt(element, "songId", false);
        song->m_viewId = ReadInt(element, "viewId", false);
        item = std::move(song);
    } else {
        item = std::make_unique<CTeamlyreItemComment>();
    }
    item->m_name = name;
    item->m_text = ReadText(element, "text", false);
    item->m_file = ReadText(element, "file", false);
    item->m_notes = ReadText(element, "notes", false);
    return item;
}

void CTeamlyreDataManager::MakeCommentCue(CTeamlyreItemComment& item)
{
    item.MakeCue();
}
