/*
 * Reads records out of a sync service's XML into named fields, and builds the service's request
 * addresses, byte buffers and dates. Each record class sets its field names and kinds in its
 * constructor. The reader loads a document from text or a URL, collects the elements at its path,
 * and then fills the one record it was given anew with each ReadNext, so values must be taken out
 * before the next call. The server name comes from hooks that the whole program shares.
 */
#include "online/Synchora.h"

#include "base/XmlExchange.h"
#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"
#include "platform/CodePage.h"

#include <stdexcept>

const char* const kDefaultSynchoraServer = "sync.velmora.example";

// ---------------------------------------------------------------- buffer

CSynchoraBuffer::CSynchoraBuffer(const wxString& text)
    : m_count(static_cast<uint32_t>(text.length()))
{
    // The count is taken in characters and the bytes in a single-byte code page, so the two agree
    // as long as each character encodes to one byte.
    const std::string bytes = EncodeWindows1252(text);
    m_bytes.assign(bytes.begin(), bytes.end());
}

// A null pointer with a count keeps the count but stores no bytes, so m_count is not always the
// size of m_bytes.
CSynchoraBuffer::CSynchoraBuffer(uint32_t count, const void* bytes) : m_count(count)
{
    if (bytes && count)
        m_bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
}

std::unique_ptr<CSynchoraBuffer> CSynchoraBuffer::FromNumber(uint32_t number)
{
    auto buffer = std::make_unique<CSynchoraBuffer>();
    buffer->m_count = number;
    return buffer;
}

// Works from the bytes and not from m_count, so a buffer made by FromNumber gives an empty text,
// as do bytes that are not strict UTF-8.
wxString CSynchoraBuffer::ToString() const
{
    const std::string_view bytes(reinterpret_cast<const char*>(m_bytes.data()), m_bytes.size());
    if (!IsStrictUtf8(bytes))
        return wxString();
    return wxString::FromUTF8(bytes.data(), bytes.size());
}

// ---------------------------------------------------------------- records

void CLEntry::SetValue(const wxString& text)
{
    value = kind == LEntryText ? text : UnescapeXmlText(text);
}

wxString CLEntryArray::GetValueAt(size_t index) const
{
    if (index >= m_entries.size())
        throw std::invalid_argument("record field index");
    return m_entries[index].value;
}

// The names must match the child elements of a record exactly. ReadNext gives up at the first
// field without an element, so a field added here that the service does not send stops the records
// from being read; extra elements in the XML do no harm.
CSynchoraSong::CSynchoraSong()
{
    AddField(LEntryNumber, "SongID");
    AddField(LEntryText, "SongTitle");
    AddField(LEntryText, "Copyright");
    AddField(LEntryText, "Author");
    AddField(LEntryNumber, "CCLINumber");
    AddField(LEntryText, "Lyrics");
    AddField(LEntryText, "Notes");
    AddField(LEntryDate, "ModifiedDate");
    AddField(LEntryDate, "CreateDate");
}

CSynchoraSong3::CSynchoraSong3()
{
    AddField(LEntryNumber, "SongID");
    AddField(LEntryText, "SongTitle");
    AddField(LEntryDate, "ModifiedDate");
}

CSynchoraPlayListDetails::CSynchoraPlayListDetails()
{
    AddField(LEntryNumber, "SongID");
    AddField(LEntryNumber, "OrderIndex");
}

CSynchoraPlayListDetailsV1::CSynchoraPlayListDetailsV1()
{
    AddField(LEntryNumber, "SongID");
    AddField(LEntryNumber, "SongTitle");
    AddField(LEntryNumber, "OrderIndex");
}

CSynchoraPlayList::CSynchoraPlayList()
{
    AddField(LEntryNumber, "SavedPlaylistID");
    AddField(LEntryText, "PlaylistTitle");
    AddField(LEntryNumber, "ProfileID");
    AddField(LEntryText, "Notes");
    AddField(LEntryDate, "ModifiedDate");
}

CSynchoraStateSync::CSynchoraStateSync()
{
    AddField(LEntryText, "ProfileID");
    AddField(LEntryText, "Message");
    AddField(LEntryNumber, "CurrentOrderIndex");
}

CSynchoraStaton::CSynchoraStaton()
{
    AddField(LEntryText, "IPAddress");
    AddField(LEntryFlag, "IsController");
}

// ---------------------------------------------------------------- reader

CSynchoraRecordReader::CSynchoraRecordReader(const wxString& path, CLEntryArray* record)
    : m_path(path.utf8_string()), m_record(record)
{
}

bool CSynchoraRecordReader::Select()
{
    m_nodes.clear();
    m_next = 0;
    // The path is a chain of element names from the document down.
    std::vector<pugi::xml_node> level{*m_document};
    size_t start = 0;
    // Each pass replaces the level by all its children of the next name. For "List/Song", 9
    // characters long, start runs 0, 5 and then 10, which ends the loop with every Song under
    // every List. No match is not an error: the node list is just empty.
    while (start <= m_path.size()) {
        size_t end = m_path.find('/', start);
        if (end == std::string::npos)
            end = m_path.size();
        const std::string name = m_path.substr(start, end - start);
        std::vector<pugi::xml_node> next;
        for (const pugi::xml_node& parent : level)
            for (pugi::xml_node child : parent.children(name.c_str()))
                next.push_back(child);
        level = std::move(next);
        start = end + 1;
    }
    m_nodes = std::move(level);
    return true;
}

bool CSynchoraRecordReader::LoadXml(const wxString& text)
{
    // The nodes are handles into the old document, so they are dropped before it is replaced.
    m_nodes.clear();
    m_next = 0;
    m_document = std::make_unique<pugi::xml_document>();
    if (!LoadXmlText(text, *m_document)) {
        m_document.reset();
        return false;
    }
    return Select();
}

bool CSynchoraRecordReader::LoadUrl(const wxString& url)
{
    m_nodes.clear();
    m_next = 0;
    m_document.reset();
    bool secure = false;
    wxString rest;
    if (url.StartsWith("http://", &rest))
        secure = false;
    else if (url.StartsWith("https://", &rest))
        secure = true;
    else
        return false;
    // After the scheme, "host/a?b=1" splits into "host" and "/a?b=1"; without a slash the root "/"
    // is asked for.
    const int slash = rest.Find('/');
    const wxString host = slash == wxNOT_FOUND ? rest : rest.Left(slash);
    const wxString object = slash == wxNOT_FOUND ? wxString("/") : rest.Mid(slash);
    std::vector<uint8_t> body;
    COnlineRetrieveProc request(&body, true, secure);
    wxString errors;
    if (!request.Open(host) || !request.SendRequest(object, errors) || request.statusCode != 200)
        return false;
    auto document = std::make_unique<pugi::xml_document>();
    // Parsing the raw bytes lets pugixml work out the encoding itself.
    if (!document->load_buffer(body.data(), body.size()))
        return false;
    m_document = std::move(document);
    return Select();
}

// False stands for the end, for a missing record object and for an element that lacks a field. In
// the last case the element is already used up and the fields before the missing one hold its
// values, so the record must not be used.
bool CSynchoraRecordReader::ReadNext()
{
    if (!m_document || m_next >= m_nodes.size()) {
        ++m_next;
        return false;
    }
    const pugi::xml_node element = m_nodes[m_next++];
    if (!m_record)
        return false;
    for (size_t i = 0; i < m_record->GetSize(); ++i) {
        CLEntry& entry = (*m_record)[i];
        pugi::xml_node child = element.child(entry.name.utf8_string().c_str());
        if (!child)
            return false;
        // The element's text content: the text of everything inside it.
        struct Collector : pugi::xml_tree_walker {
            std::string text;
            bool for_each(pugi::xml_node& node) override
            {
                // Pieces split by nested elements or CDATA sections are joined in document order
                // with nothing between them.
                if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
                    text += node.value();
                return true;
            }
        } collector;
        child.traverse(collector);
        entry.SetValue(wxString::FromUTF8(collector.text));
    }
    return true;
}

// ---------------------------------------------------------------- addresses and dates

SynchoraHooks& GetSynchoraHooks()
{
    static SynchoraHooks hooks;
    return hooks;
}

// Only the value is percent-encoded. The request goes in as it stands, so it must be fit for a URL
// already and bring its own parameter name: "Get&ID=" with "12" ends in "ServiceName=Get&ID=12".
// The server setting is a host without a scheme.
wxString GetSynchoraServiceUrl(const wxString& request, const wxString& value)
{
    SynchoraHooks& hooks = GetSynchoraHooks();
    wxString server = hooks.serverUrl ? hooks.serverUrl() : wxString();
    // The default is also handed to the setter, so the setting does not stay empty.
    if (server.empty()) {
        server = kDefaultSynchoraServer;
        if (hooks.setServerUrl)
            hooks.setServerUrl(server);
    }
    return "http://" + server + "/Service.aspx?ServiceName=" + request +
           wxString::FromUTF8(PercentEncode(value.utf8_string()));
}

wxDateTime ParseServiceDate(const wxString& stamp)
{
    wxString text = stamp;
    // In a stamp like YYYY-MM-DDThh:mm:ss.fff, index 10 is the T and the first 19 characters end
    // with the seconds. A fraction or zone after them is cut off, and no zone conversion is made.
    if (text.length() > 10)
        text[10] = ' ';
    text = text.Left(19);
    wxDateTime date;
    wxString::const_iterator end;
    // A stamp without a time part, or with text left over after the match, gives an invalid date,
    // which callers must test for as FormatServiceDate does.
    if (!date.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) || end != text.end())
        return wxDateTime();
    return date;
}

wxString FormatServiceDate(const wxString& stamp)
{
    const wxDateTime date = ParseServiceDate(stamp);
    return date.IsValid() ? date.Format("%x %X") : wxString("Invalid DateTime");
}
