// The Synchora service's data as the program reads it: the buffer that carries sync data
// to the windows, the records of the web service and of the station's state document,
// the reader that walks the elements of an answer, the service's addresses and its time
// stamps.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Kinds of sync data carried to the windows (the private message 0x602).
inline constexpr int kSynchoraStateKind = 999;
inline constexpr int kSynchoraSongLinkedKind = 100;
inline constexpr int kSynchoraSongUnlinkedKind = 101;
inline constexpr int kSynchoraTextMessageKind = 22;
inline constexpr int kSynchoraClearMessagesKind = 23;

// The server host that fills an empty "ServerURL" setting.
extern const char* const kDefaultSynchoraServer;

class CSynchoraBuffer {
public:
    CSynchoraBuffer() = default;
    // The count is the text's length in characters; the bytes its Windows-1252 form.
    explicit CSynchoraBuffer(const wxString& text);
    CSynchoraBuffer(uint32_t count, const void* bytes);
    // A number alone (a library record number): no bytes.
    static std::unique_ptr<CSynchoraBuffer> FromNumber(uint32_t number);

    uint32_t GetCount() const { return m_count; }
    const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
    // The bytes read as UTF-8; empty when they are not UTF-8.
    wxString ToString() const;

private:
    uint32_t m_count = 0;
    std::vector<uint8_t> m_bytes;
};

// One named field of a record: 1 number, 2 text, 3 date, 4 flag.
enum LEntryKind : uint32_t { LEntryNumber = 1, LEntryText = 2, LEntryDate = 3, LEntryFlag = 4 };

struct CLEntry {
    uint32_t kind = 0;
    wxString name;
    wxString value;
    // Text fields take the text unchanged, all others after the XML un-escaping.
    void SetValue(const wxString& text);
    wxString GetValue() const { return value; }
};

class CLEntryArray {
public:
    void AddField(uint32_t kind, const wxString& name) { m_entries.push_back(CLEntry{kind, name, wxString()}); }
    // Raises std::invalid_argument for an index outside the array.
    wxString GetValueAt(size_t index) const;
    size_t GetSize() const { return m_entries.size(); }
    CLEntry& operator[](size_t index) { return m_entries[index]; }
    const CLEntry& operator[](size_t index) const { return m_entries[index]; }

private:
    std::vector<CLEntry> m_entries;
};

struct CSynchoraSong : CLEntryArray {
    enum { SongID, SongTitle, Copyright, Author, CCLINumber, Lyrics, Notes, ModifiedDate, CreateDate };
    CSynchoraSong();
};
struct CSynchoraSong3 : CLEntryArray {
    enum { SongID, SongTitle, ModifiedDate };
    CSynchoraSong3();
};
struct CSynchoraPlayListDetails : CLEntryArray {
    enum { SongID, OrderIndex };
    CSynchoraPlayListDetails();
};
struct CSynchoraPlayListDetailsV1 : CLEntryArray {
    enum { SongID, SongTitle, OrderIndex };
    CSynchoraPlayListDetailsV1();
};
struct CSynchoraPlayList : CLEntryArray {
    enum { SavedPlaylistID, PlaylistTitle, ProfileID, Notes, ModifiedDate };
    CSynchoraPlayList();
};
struct CSynchoraStateSync : CLEntryArray {
    enum { ProfileID, Message, CurrentOrderIndex };
    CSynchoraStateSync();
};
struct CSynchoraStaton : CLEntryArray {
    enum { IPAddress, IsController };
    CSynchoraStaton();
};

// A cursor over the elements that a slash-separated path of element names selects.
class CSynchoraRecordReader {
public:
    CSynchoraRecordReader(const wxString& path, CLEntryArray* record);

    bool LoadXml(const wxString& text);
    // An HTTP GET through the song services' client; false for a failed request, a
    // status other than 200 or an answer that is not XML.
    bool LoadUrl(const wxString& url);
    // Fills the record from the next element; false when there is none or it lacks a
    // field (the index advances in any case).
    bool ReadNext();
    size_t GetCount() const { return m_nodes.size(); }

private:
    bool Select();

    std::string m_path;
    CLEntryArray* m_record;
    std::unique_ptr<pugi::xml_document> m_document;
    std::vector<pugi::xml_node> m_nodes;
    size_t m_next = 0;
};

// What the Synchora parts take of the program's settings and windows.
struct SynchoraHooks {
    // The "Synchora" options.
    std::function<bool()> allowConnect;
    std::function<wxString()> serverUrl;
    std::function<void(const wxString&)> setServerUrl;
    std::function<wxString()> accountId;
    std::function<bool()> flashOnMessage;
    // How many opened playlists the song finder remembers ("RecentListMaxLength").
    std::function<int()> recentPlaylists;
};
SynchoraHooks& GetSynchoraHooks();

// "http://" + server + "/Service.aspx?ServiceName=" + request + the value, percent-encoded.
// An empty server setting is first filled with the default host.
wxString GetSynchoraServiceUrl(const wxString& request, const wxString& value = wxString());
// "2024-05-01T10:20:30.123+02:00": the "T", a fraction and a zone are ignored; an
// invalid date for a text that does not parse.
wxDateTime ParseServiceDate(const wxString& stamp);
// The time stamp in the user's locale; "Invalid DateTime" when it does not parse.
wxString FormatServiceDate(const wxString& stamp);
