// The sets, groups and teams read from the Teamlyre planning service. The application
// holds one tree for the whole run; the retrieve dialog works on a copy and hands the
// chosen sets back. A set owns its items, an item owns its cue; a cue handed out by
// CreateCue belongs to the caller.
#pragma once

#include "model/Item.h"

#include <pugixml.hpp>
#include <wx/string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CCommentItem;
class CLyricItem;

// Item kinds as the service numbers them.
enum : int { TeamlyreItemSong = 5, TeamlyreItemComment = 6 };

class CTeamlyreItem {
public:
    CTeamlyreItem() = default;
    CTeamlyreItem(const CTeamlyreItem&) = default;
    CTeamlyreItem& operator=(const CTeamlyreItem&) = delete;
    virtual ~CTeamlyreItem() = default;

    // Two-way XML under parent as the element `name`; raises CArchiveException when a
    // required element is missing on load.
    virtual void ExchangeXml(const std::string& name, bool save, pugi::xml_node parent, const wxString& folder,
                             int version);
    // A new cue for the script, or null.
    virtual std::unique_ptr<CMainItem> CreateCue() const { return nullptr; }
    virtual int GetSongState() const { return 0; }
    virtual void DeleteCue() {}
    virtual bool IsSong() const { return false; }
    virtual bool IsComment() const { return false; }
    // A copy by kind: song and comment items; null for any other.
    virtual std::unique_ptr<CTeamlyreItem> Clone() const { return nullptr; }

    wxString m_name;
    wxString m_text;
    wxString m_notes;
    wxString m_file;
    int m_viewId = 0;
    int m_type = 0;
    int m_songId = 0;

protected:
    // The fields common to both kinds.
    void ExchangeFields(bool save, pugi::xml_node element);
};

class CTeamlyreItemSong : public CTeamlyreItem {
public:
    CTeamlyreItemSong();
    CTeamlyreItemSong(const CTeamlyreItemSong& other);
    ~CTeamlyreItemSong() override;

    void ExchangeXml(const std::string& name, bool save, pugi::xml_node parent, const wxString& folder,
                     int version) override;
    // A copy of the lyric cue.
    std::unique_ptr<CMainItem> CreateCue() const override;
    int GetSongState() const override { return m_songState; }
    void DeleteCue() override;
    bool IsSong() const override { return true; }
    std::unique_ptr<CTeamlyreItem> Clone() const override { return std::make_unique<CTeamlyreItemSong>(*this); }

    int m_songState = 3;
    std::unique_ptr<CLyricItem> m_lyric;
};

class CTeamlyreItemComment : public CTeamlyreItem {
public:
    CTeamlyreItemComment();
    // A held comment cue is not copied: the copy gets a new one, titled as CreateCue titles.
    CTeamlyreItemComment(const CTeamlyreItemComment& other);
    ~CTeamlyreItemComment() override;

    void ExchangeXml(const std::string& name, bool save, pugi::xml_node parent, const wxString& folder,
                     int version) override;
    // A new comment cue titled with the text, or the name when the text is empty; null
    // while the item holds no comment cue.
    std::unique_ptr<CMainItem> CreateCue() const override;
    void DeleteCue() override;
    bool IsComment() const override { return true; }
    std::unique_ptr<CTeamlyreItem> Clone() const override { return std::make_unique<CTeamlyreItemComment>(*this); }
    // Gives the item a new comment cue titled from its fields.
    void MakeCue();
    wxString CueTitle() const { return m_text.empty() ? m_name : m_text; }

    std::unique_ptr<CCommentItem> m_comment;
};

// The items of a set; it owns them.
class CTeamlyreItemArray {
public:
    CTeamlyreItemArray() = default;
    CTeamlyreItemArray(const CTeamlyreItemArray& other) { CopyFrom(other); }
    CTeamlyreItemArray& operator=(const CTeamlyreItemArray& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    CTeamlyreItemArray(CTeamlyreItemArray&&) = default;
    CTeamlyreItemArray& operator=(CTeamlyreItemArray&&) = default;

    void RemoveAll() { m_items.clear(); }
    // Copies of the other array's items, made by kind; items of no known kind are dropped.
    void CopyFrom(const CTeamlyreItemArray& other);
    void Add(std::unique_ptr<CTeamlyreItem> item) { m_items.push_back(std::move(item)); }
    void RemoveAt(size_t index) { m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index)); }
    size_t GetSize() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    CTeamlyreItem* operator[](size_t index) const { return m_items[index].get(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<CTeamlyreItem>> m_items;
};

class CTeamlyreSet {
public:
    CTeamlyreSet() = default;
    CTeamlyreSet(const CTeamlyreSet&) = default;
    CTeamlyreSet& operator=(const CTeamlyreSet&) = default;
    // Moves never throw, so a growing set array moves its sets instead of copying them
    // with every cue.
    CTeamlyreSet(CTeamlyreSet&&) noexcept = default;
    CTeamlyreSet& operator=(CTeamlyreSet&&) noexcept = default;
    virtual ~CTeamlyreSet() = default;

    virtual void ExchangeXml(const std::string& name, bool save, pugi::xml_node parent, const wxString& folder,
                             int version);

    wxString m_name;
    wxString m_author;
    wxString m_createDate;
    wxString m_modifiedDate;
    int m_songsCount = 0;
    int m_groupId = 0;
    int m_teamId = 0;
    int m_setId = 0;
    CTeamlyreItemArray m_items;
};

struct CTeamlyreTeam {
    int m_teamId = 0;
    wxString m_name;
};
class CTeamlyreTeamArray : public std::vector<CTeamlyreTeam> {
public:
    using std::vector<CTeamlyreTeam>::vector;
    CTeamlyreTeamArray() = default;
    CTeamlyreTeamArray(std::vector<CTeamlyreTeam> other) : std::vector<CTeamlyreTeam>(std::move(other)) {}
    // The first team with that id, null when none has it.
    const CTeamlyreTeam* FindById(int teamId) const;
};

struct CTeamlyreGroup {
    int m_groupId = 0;
    wxString m_name;
    CTeamlyreTeamArray m_teams;
};
class CTeamlyreGroupArray : public std::vector<CTeamlyreGroup> {
public:
    using std::vector<CTeamlyreGroup>::vector;
    CTeamlyreGroupArray() = default;
    CTeamlyreGroupArray(std::vector<CTeamlyreGroup> other) : std::vector<CTeamlyreGroup>(std::move(other)) {}
    // The first group with that id, null when none has it.
    const CTeamlyreGroup* FindById(int groupId) const;
};

class CTeamlyreSetArray : public std::vector<CTeamlyreSet> {
public:
    // The index of the first set with that id, -1 when none has it.
    int FindSetIndex(int setId) const;
    // The first set with that id, null when none has it.
    CTeamlyreSet* FindById(int setId);
    const CTeamlyreSet* FindById(int setId) const;
};

class CTeamlyreData {
public:
    CTeamlyreData() = default;
    CTeamlyreData(const CTeamlyreData&) = default;
    CTeamlyreData& operator=(const CTeamlyreData&) = default;
    virtual ~CTeamlyreData() = default;

    // Removes every set with its items and cues.
    void ClearSets();
    // The sets only, under root (the document's "Teamlyre_Document"). Loading adds the
    // sets read to those held; raises CArchiveException when a required element is
    // missing, keeping the sets read so far.
    virtual void ExchangeXml(bool save, pugi::xml_node root, const wxString& folder, int version);
    // The "SetsArray" element that saving through ExchangeXml puts under the root, printed
    // raw to out, byte for byte, its sets made side by side; raises as ExchangeXml does.
    void WriteSetsXml(pugi::xml_writer& out, const wxString& folder, int version);
    // Adds the sets whose elements "Set<i>" are the texts pieces[i] (first byte, end) of
    // bytes: each is parsed in place and read on its own, side by side, so the pieces no
    // longer hold their text afterwards, whatever the outcome. False, with nothing added,
    // when a piece is not that one element alone, or holds bytes a strict reader refuses;
    // raises as ExchangeXml does, keeping the sets before the failing one.
    bool ReadSetTexts(std::string& bytes, const std::vector<std::pair<size_t, size_t>>& pieces,
                      const wxString& folder, int version);

    CTeamlyreGroupArray m_groups;
    CTeamlyreSetArray m_sets;
};

// The application's planning-service data.
CTeamlyreData& TheTeamlyreData();
