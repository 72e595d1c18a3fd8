#include "online/TeamlyreData.h"

#include "base/ParallelWork.h"
#include "base/XmlExchange.h"
#include "base/XmlReadIndex.h"
#include "model/CommentItem.h"
#include "model/Item.h"
#include "model/LyricItem.h"
#include "model/ScriptFile.h"
#include "platform/Archive.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char* const kSetsArray = "SetsArray";

XmlExchangeContext CueContext(const wxString& folder, int version)
{
    XmlExchangeContext context;
    context.version = version;
    context.mediaFolder = folder;
    return context;
}

} // namespace

// ---------------------------------------------------------------- items

void CTeamlyreItem::ExchangeFields(bool save, pugi::xml_node element)
{
    ExchangeXmlString(m_name, "Name", save, element, true);
    ExchangeIntProperty(m_songId, "SongID", save, element, true);
    ExchangeIntProperty(m_viewId, "ViewID", save, element, true);
    ExchangeXmlString(m_text, "Text", save, element, true);
    ExchangeXmlString(m_file, "File", save, element, true);
    ExchangeXmlString(m_notes, "Notes", save, element, true);
}

void CTeamlyreItem::ExchangeXml(const std::string&, bool, pugi::xml_node, const wxString&, int)
{
}

CTeamlyreItemSong::CTeamlyreItemSong()
{
    m_type = TeamlyreItemSong;
}

CTeamlyreItemSong::CTeamlyreItemSong(const CTeamlyreItemSong& other)
    : CTeamlyreItem(other), m_songState(other.m_songState),
      m_lyric(other.m_lyric ? std::make_unique<CLyricItem>(*other.m_lyric) : nullptr)
{
}

CTeamlyreItemSong::~CTeamlyreItemSong() = default;

void CTeamlyreItemSong::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent, const wxString& folder,
                                    int version)
{
    pugi::xml_node element = ExchangeXmlNode(name, save, parent);
    ExchangeIntProperty(m_type, "Type", save, element, true);
    ExchangeFields(save, element);
    ExchangeIntProperty(m_songState, "SongState", save, element, true);
    int32_t exists = m_lyric ? 1 : 0;
    ExchangeIntProperty(exists, "SongExist", save, element, true);
    if (save) {
        if (m_lyric)
            m_lyric->ExchangeXml("Lyric", true, element, CueContext(folder, version));
    } else if (exists == 1) {
        auto lyric = std::make_unique<CLyricItem>();
        lyric->ExchangeXml("Lyric", false, element, CueContext(folder, version));
        m_lyric = std::move(lyric);
    }
}

std::unique_ptr<CMainItem> CTeamlyreItemSong::CreateCue() const
{
    if (!m_lyric)
        return nullptr;
    return std::make_unique<CLyricItem>(*m_lyric);
}

void CTeamlyreItemSong::DeleteCue()
{
    m_lyric.reset();
}

CTeamlyreItemComment::CTeamlyreItemComment()
{
    m_type = TeamlyreItemComment;
}

CTeamlyreItemComment::CTeamlyreItemComment(const CTeamlyreItemComment& other) : CTeamlyreItem(other)
{
    if (other.m_comment)
        MakeCue();
}

CTeamlyreItemComment::~CTeamlyreItemComment() = default;

void CTeamlyreItemComment::MakeCue()
{
    m_comment = std::make_unique<CCommentItem>();
    m_comment->SetTitle(CueTitle());
}

void CTeamlyreItemComment::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                       const wxString& folder, int version)
{
    pugi::xml_node element = ExchangeXmlNode(name, save, parent);
    ExchangeIntProperty(m_type, "Type", save, element, true);
    ExchangeFields(save, element);
    int32_t exists = m_comment ? 1 : 0;
    ExchangeIntProperty(exists, "CommentExist", save, element, true);
    if (save) {
        if (m_comment)
            m_comment->ExchangeXml("Comment", true, element, CueContext(folder, version));
    } else if (exists == 1) {
        auto comment = std::make_unique<CCommentItem>();
        comment->ExchangeXml("Comment", false, element, CueContext(folder, version));
        m_comment = std::move(comment);
    }
}

std::unique_ptr<CMainItem> CTeamlyreItemComment::CreateCue() const
{
    if (!m_comment)
        return nullptr;
    auto cue = std::make_unique<CCommentItem>();
    cue->SetTitle(CueTitle());
    return cue;
}

void CTeamlyreItemComment::DeleteCue()
{
    m_comment.reset();
}

void CTeamlyreItemArray::CopyFrom(const CTeamlyreItemArray& other)
{
    std::vector<std::unique_ptr<CTeamlyreItem>> copies;
    copies.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        if (std::unique_ptr<CTeamlyreItem> copy = item->Clone())
            copies.push_back(std::move(copy));
    m_items = std::move(copies);
}

// ---------------------------------------------------------------- sets

void CTeamlyreSet::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent, const wxString& folder,
                               int version)
{
    pugi::xml_node element = ExchangeXmlNode(name, save, parent);
    ExchangeXmlString(m_name, "Name", save, element, true);
    ExchangeXmlString(m_author, "Author", save, element, true);
    ExchangeXmlString(m_createDate, "CreateDate", save, element, true);
    ExchangeXmlString(m_modifiedDate, "ModifiedDate", save, element, true);
    ExchangeIntProperty(m_songsCount, "SongsCount", save, element, true);
    ExchangeIntProperty(m_groupId, "GroupID", save, element, true);
    ExchangeIntProperty(m_teamId, "TeamID", save, element, true);
    ExchangeIntProperty(m_setId, "SetID", save, element, true);

    pugi::xml_node songs = ExchangeXmlNode("SongsArray", save, element);
    int32_t count = static_cast<int32_t>(m_items.GetSize());
    ExchangeIntProperty(count, "ArraySize", save, songs);
    if (save) {
        for (size_t index = 0; index < m_items.GetSize(); ++index)
            m_items[index]->ExchangeXml("Song" + std::to_string(index), true, songs, folder, version);
        return;
    }
    m_items.RemoveAll();
    for (int32_t index = 0; index < count; ++index) {
        const std::string itemName = "Song" + std::to_string(index);
        pugi::xml_node itemElement = ExchangeXmlNode(itemName, false, songs);
        int32_t type = 0;
        ExchangeIntProperty(type, "Type", false, itemElement, true);
        std::unique_ptr<CTeamlyreItem> item;
        if (type == TeamlyreItemSong)
            item = std::make_unique<CTeamlyreItemSong>();
        else
            item = std::make_unique<CTeamlyreItemComment>();
        item->ExchangeXml(itemName, false, songs, folder, version);
        m_items.Add(std::move(item));
    }
}

int CTeamlyreSetArray::FindSetIndex(int setId) const
{
    for (size_t index = 0; index < size(); ++index)
        if ((*this)[index].m_setId == setId)
            return static_cast<int>(index);
    return -1;
}

CTeamlyreSet* CTeamlyreSetArray::FindById(int setId)
{
    const int index = FindSetIndex(setId);
    return index < 0 ? nullptr : &(*this)[static_cast<size_t>(index)];
}

const CTeamlyreSet* CTeamlyreSetArray::FindById(int setId) const
{
    const int index = FindSetIndex(setId);
    return index < 0 ? nullptr : &(*this)[static_cast<size_t>(index)];
}

const CTeamlyreGroup* CTeamlyreGroupArray::FindById(int groupId) const
{
    for (const CTeamlyreGroup& group : *this)
        if (group.m_groupId == groupId)
            return &group;
    return nullptr;
}

const CTeamlyreTeam* CTeamlyreTeamArray::FindById(int teamId) const
{
    for (const CTeamlyreTeam& team : *this)
        if (team.m_teamId == teamId)
            return &team;
    return nullptr;
}

// ---------------------------------------------------------------- data

void CTeamlyreData::ClearSets()
{
    CTeamlyreSetArray().swap(m_sets);
}

void CTeamlyreData::ExchangeXml(bool save, pugi::xml_node root, const wxString& folder, int version)
{
    pugi::xml_node sets = ExchangeXmlNode(kSetsArray, save, root);
    int32_t count = static_cast<int32_t>(m_sets.size());
    ExchangeIntProperty(count, "ArraySize", save, sets);
    if (save) {
        for (size_t index = 0; index < m_sets.size(); ++index)
            m_sets[index].ExchangeXml("Set" + std::to_string(index), true, sets, folder, version);
        return;
    }
    // Sets are read on several cores, each from its own element of the unchanged tree.
    // Only as many as there are elements: a larger count fails at the first missing one,
    // read alone below, as every set after a failing one is left out.
    const size_t elements = static_cast<size_t>(std::distance(sets.begin(), sets.end()));
    const size_t present = std::min(static_cast<size_t>(std::max(count, 0)), elements);
    std::vector<CTeamlyreSet> read(present);
    const std::vector<std::exception_ptr> errors = RunInParallel(present, [&](size_t index) {
        CPrivateItemsScope privateItems;   // a cue dropped on a failure was never shown
        XmlReadIndexScope indexed;
        read[index].ExchangeXml("Set" + std::to_string(index), false, sets, folder, version);
    });
    for (size_t index = 0; index < present; ++index) {
        if (errors[index])
            std::rethrow_exception(errors[index]);
        m_sets.push_back(std::move(read[index]));
    }
    for (int32_t index = static_cast<int32_t>(present); index < count; ++index) {
        CTeamlyreSet set;
        set.ExchangeXml("Set" + std::to_string(index), false, sets, folder, version);
        m_sets.push_back(std::move(set));
    }
}


void CTeamlyreData::WriteSetsXml(pugi::xml_writer& out, const wxString& folder, int version)
{
    // Each set is printed on its own, straight to text: the whole cache as one tree takes
    // many times the file's size in memory, and building a tree only to print it takes
    // most of the time. The sets are made on the other cores a few ahead of the one
    // written, so the file is written while they are made and only those few are held.
    const std::string open = std::string("<") + kSetsArray + ">";
    const std::string close = std::string("</") + kSetsArray + ">";
    out.write(open.data(), open.size());
    {
        XmlDirectWriter head(out);
        int32_t count = static_cast<int32_t>(m_sets.size());
        ExchangeIntProperty(count, "ArraySize", true, head.Root());
        head.Finish();
    }
    const unsigned cores = UsableCores();
    // A set's text in blocks of their own: one string grown to the set's size would be
    // copied again at each doubling.
    using Blocks = std::vector<std::string>;
    CWorkAhead<Blocks> made(
        m_sets.size(),
        [&](size_t index) {
            Blocks text;
            XmlDirectWriter direct(text);
            m_sets[index].ExchangeXml("Set" + std::to_string(index), true, direct.Root(), folder, version);
            direct.Finish();
            return text;
        },
        std::max(cores, 2u) - 1, 2 * cores);
    for (size_t index = 0; index < m_sets.size(); ++index) {
        for (const std::string& block : made.Take(index))
            out.write(block.data(), block.size());
    }
    out.write(close.data(), close.size());
}

bool CTeamlyreData::ReadSetTexts(std::string& bytes, const std::vector<std::pair<size_t, size_t>>& pieces,
                                 const wxString& folder, int version)
{
    struct Outcome {
        bool parsed = false;
        std::exception_ptr error;
    };
    std::vector<CTeamlyreSet> read(pieces.size());
    std::vector<Outcome> outcomes(pieces.size());
    RunInParallel(pieces.size(), [&](size_t index) {
        // The pieces do not overlap: each thread changes its own bytes only.
        char* const first = bytes.data() + pieces[index].first;
        const size_t size = pieces[index].second - pieces[index].first;
        pugi::xml_document document;
        const std::string name = "Set" + std::to_string(index);
        if (HasForbiddenXmlBytes(std::string_view(first, size)) || !ParseXmlDocumentInPlace(document, first, size))
            return;
        const pugi::xml_node element = document.first_child();
        if (element.type() != pugi::node_element || name != element.name() || element.next_sibling())
            return;
        outcomes[index].parsed = true;
        CPrivateItemsScope privateItems;   // a cue dropped on a failure was never shown
        XmlReadIndexScope indexed;
        try {
            read[index].ExchangeXml(name, false, document, folder, version);
        } catch (...) {
            outcomes[index].error = std::current_exception();
        }
    });
    for (const Outcome& outcome : outcomes)
        if (!outcome.parsed)
            return false;
    for (size_t index = 0; index < pieces.size(); ++index) {
        if (outcomes[index].error)
            std::rethrow_exception(outcomes[index].error);
        m_sets.push_back(std::move(read[index]));
    }
    return true;
}

CTeamlyreData& TheTeamlyreData()
{
    static CTeamlyreData data;
    return data;
}
