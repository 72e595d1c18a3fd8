// The Data page's grid of a lyric cue: the song fields the cue carries from the song
// library, the cue's name and its creation and modification times. Typed texts are cut
// to their field's limit with a beep; the copyright button inserts © where the caret was.
#pragma once

#include "cueeditor/grid/CommandRules.h"
#include "cueeditor/grid/gui/GridBuilder.h"

class CLyricItem;
class wxTextEntry;

// Caption string ids of the items.
enum : unsigned {
    kDataTitle = 51810, kDataCueName = 185, kDataAuthor = 147, kDataCopyright = 148, kDataSongId = 60119,
    kDataCCLI = 60120, kDataPage = 60118, kDataCreated = 186, kDataModified = 141, kDataInfo = 159,
};

class CPropertiesDataGridBuilder : public CCuePropertiesGridBuilder {
public:
    CPropertiesDataGridBuilder() = default;
    ~CPropertiesDataGridBuilder() override;
    wxPropertyGrid* ReleaseGrid(bool keepShown = false) override;

    void BuildContentCategory(wxString caption) override;
    void BuildFormatCategory(wxString caption) override;
    void BuildInCategory(wxString caption) override;
    void Build() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;

    // The limit check of an item's edit while typed: cut with a beep when too long.
    void LimitEditText(wxPGProperty* item, wxTextEntry* edit);

    static wxString FormatSongFieldTooltip(unsigned itemId, const wxString& value)
    {
        return ::FormatSongFieldTooltip(itemId, value);
    }
    static wxString FormatCueTime(int64_t time) { return ::FormatCueTime(time); }

    wxPGProperty* GetItem(unsigned captionId) const;

private:
    CLyricItem* Lyric() const;
    wxPGProperty* AddSongItem(wxPGProperty* category, unsigned captionId, const wxString& value);
    void WatchEditor(wxPGProperty* item);
    void OnGridSelected(wxPropertyGridEvent& event);
    void InsertCopyrightSign();

    wxPGProperty* m_title = nullptr;
    wxPGProperty* m_cueName = nullptr;
    wxPGProperty* m_author = nullptr;
    wxPGProperty* m_copyright = nullptr;
    wxPGProperty* m_songId = nullptr;
    wxPGProperty* m_ccli = nullptr;
    wxPGProperty* m_page = nullptr;
    wxPGProperty* m_info = nullptr;
    bool m_watching = false;
};
