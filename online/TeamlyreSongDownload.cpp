// The Teamlyre song download: a fetchSong reply turned into a lyric cue, and the song
// matched with the song library.
#include "online/TeamlyreDataManager.h"

#include "base/GlobalHelpers.h"
#include "base/XmlExchange.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/CueTemplates.h"
#include "model/LyricItem.h"
#include "online/TeamlyreData.h"
#include "platform/MessageBox.h"

#include <pugixml.hpp>

#include <array>
#include <exception>

namespace {

// The stanza types in their order, by string id; the service also sends the English names.
constexpr std::array<unsigned, 12> kStanzaTypeNames{41741, 41742, 41743, 41744, 42798, 42799,
                                                   42800, 34901, 34902, 34903, 57682, 736};
// Runs parallel to kStanzaTypeNames: the same index in both arrays is the stanza type that
// GetStanzaType returns, so entries must be added or moved in both together.
constexpr std::array<const char*, 12> kEnglishStanzaTypeNames{
    "Verse", "Chorus", "Bridge", "Ending", "Pre-Chorus", "Tag", "Intro", "Alt Ending", "Refrain", "Reprise",
    "Reading", "Interlude"};

// The node's text with the program's escaping taken off.
wxString NodeText(pugi::xml_node node)
{
    // The bytes are decoded from UTF-8 first and the program's own escaping is removed from the
    // decoded text; a node without text gives an empty one.
    return UnescapeXmlText(wxString::FromUTF8(node.text().get()));
}

// The texts of the children, the non-empty ones joined by the separator.
wxString JoinChildTexts(pugi::xml_node parent, const wxString& separator)
{
    wxString joined;
    bool first = true;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        // An element child gives its inner text, while text standing directly in the parent gives
        // its own value, so both forms of reply are read. Two author elements A and B become "A,
        // B".
        const wxString text = child.type() == pugi::node_element ? NodeText(child)
                                                                 : UnescapeXmlText(wxString::FromUTF8(child.value()));
        if (!text.empty()) {
            if (!first)
                joined += separator;
            joined += text;
        }
        first = false;
    }
    return joined;
}

wxString ReadAttribute(pugi::xml_node element, const char* name)
{
    wxString value;
    // The outcome of the exchange is dropped here; BuildSongCue calls the exchange itself for
    // typeCount, where the outcome decides something.
    ExchangeXmlAttribute(value, name, false, element, true);
    return value;
}

} // namespace

wxString CTeamlyreDataManager::ReadAuthors(pugi::xml_node authors)
{
    return JoinChildTexts(authors, ", ");
}

wxString CTeamlyreDataManager::ReadSegmentText(pugi::xml_node segment)
{
    // Each child of the segment becomes a line of the slide.
    return JoinChildTexts(segment, "\r\n");
}

// Compares without regard to case, first with the localized name and then with the English one,
// type by type from 0. "pre-chorus" gives 4; a name that matches nothing counts as a verse.
int CTeamlyreDataManager::GetStanzaType(const wxString& name)
{
    for (size_t type = 0; type < kStanzaTypeNames.size(); ++type)
        if (name.CmpNoCase(LoadResString(kStanzaTypeNames[type])) == 0 ||
            name.CmpNoCase(kEnglishStanzaTypeNames[type]) == 0)
            return static_cast<int>(type);
    return SlideVerse;
}

// Requests one song in one view, builds its cue and then lets the library replace or adopt it. The
// return value tells only how the download went; what MatchLibrarySong finds shows in the item's
// song state.
int CTeamlyreDataManager::FetchSong(CTeamlyreItemSong& item)
{
    m_request.SetSongId(wxString::Format("%d", item.m_songId));
    m_request.SetViewId(wxString::Format("%d", item.m_viewId));
    pugi::xml_document document;
    int result = SendRequest(TeamlyreFetchSong, document, false);
    // The old cue goes whatever the request gave, so a failed download leaves no earlier text on
    // the item.
    item.DeleteCue();
    std::unique_ptr<CLyricItem> cue;
    if (result == TeamlyreSuccess) {
        try {
            cue = BuildSongCue(document, item, result);
        } catch (const std::exception&) {
            // A reply without an element it must have downloads nothing.
            result = TeamlyreNoReply;
        }
    }
    if (result != TeamlyreSuccess || !cue) {
        const wxString text =
            wxString::Format("%s %s, ID %i.", LoadResString(741), item.m_name, item.m_songId);
        ShowWindowMessageBox(nullptr, text, wxString(), MB_OK | MB_ICONERROR);
        return result;
    }
    item.m_lyric = std::move(cue);
    // State 2 means downloaded but not linked. It has to be set before the matching, which raises
    // it to 1 when the library holds the song.
    item.m_songState = 2;
    MatchLibrarySong(item);
    return result;
}

std::unique_ptr<CLyricItem> CTeamlyreDataManager::BuildSongCue(const pugi::xml_document& document,
                                                               const CTeamlyreItemSong& item, int& result)
{
    // A missing element gives a null node, which pugixml lets be read like an empty one. A reply
    // without Segments therefore skips the loop and ends as a reply without slides.
    pugi::xml_node song = document.child("Response").child("Song");
    auto cue = std::make_unique<CLyricItem>();
    const wxString ccli = ReadAttribute(song, "CCLI");
    const wxString title = ReadAttribute(song, "title");
    const wxString authors = ReadAuthors(song.child("Authors"));
    pugi::xml_node segments = song.child("Segments");
    // Kept across the loop: a segment for which no typeCount is reported takes the number of the
    // segment before it.
    int number = 0;
    for (pugi::xml_node segment = segments.first_child(); segment; segment = segment.next_sibling()) {
        if (segment.type() != pugi::node_element)
            continue;
        const int type = GetStanzaType(ReadAttribute(segment, "type"));
        wxString count;
        if (ExchangeXmlAttribute(count, "typeCount", false, segment, true))
            number = ParseXmlInt(count);
        const wxString text = ReadSegmentText(segment);
        // Every segment goes into both Slides and Content with the same type, number and text, so
        // the two lists stay in step.
        CVerse slide(static_cast<uint8_t>(type));
        slide.Number = number;
        slide.Text = text;
        cue->Slides.Add(slide);
        CVerse10WithText entry(number, static_cast<uint8_t>(type));
        entry.Text = text;
        cue->Content.push_back(entry);
    }
    // The changed result reaches FetchSong by reference and makes it show the error.
    if (cue->Slides.IsEmpty())
        result = TeamlyreManagerError;
    wxString copyright;
    ExchangeXmlString(copyright, "copyright", false, song);
    if (result != TeamlyreSuccess)
        return nullptr;
    // The cue is titled with the plan's item name, while the service's own title goes to
    // SongTitle.
    cue->SetTitle(item.m_name);
    wxString notes = item.m_notes;
    notes.Replace("\r", wxString());
    cue->SetNotesText(notes);
    cue->Copyright = copyright;
    cue->Author = authors;
    cue->SongTitle = title;
    // Song 12 in view 3 gives "TL-12-3".
    cue->SongID = wxString::Format("TL-%d-%d", item.m_songId, item.m_viewId);
    cue->CCLI = ccli;
    cue->TLSongID = item.m_songId;
    cue->TLSongViewID = item.m_viewId;
    return cue;
}

int CTeamlyreDataManager::MatchLibrarySong(CTeamlyreItemSong& item)
{
    if (!item.m_lyric)
        return 0;
    // The exact pair of song and view is looked up first; the song id alone is tried only when
    // that finds no record.
    const int record = FindSongRecordByTLIds(item.m_songId, item.m_viewId);
    if (record >= 0) {
        // The library's version of the song replaces the download.
        auto stored = std::make_unique<CLyricItem>();
        // The record is loaded into a separate cue, so a failed load leaves the download in place
        // with state 2. The return value is 1 either way, as the library knows the song.
        try {
            if (LoadFromCueRecord(*stored, record)) {
                item.m_lyric = std::move(stored);
                item.m_songState = 1;
            }
        } catch (const std::exception&) {
        }
        return 1;
    }
    if (FindSongRecordByTLSongId(item.m_songId) < 0)
        return 0;
    // A new arrangement of a song the library knows joins the library.
    ApplyDefaultTemplate(item.m_lyric.get());
    // When saving fails, the item keeps its downloaded cue and stays in state 2.
    try {
        if (SaveSongToLibrary(*item.m_lyric, true))
            item.m_songState = 1;
    } catch (const std::exception&) {
    }
    return 1;
}
