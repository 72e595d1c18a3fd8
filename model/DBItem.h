// The database text cue: a text cue whose text comes from a database (the base of the
// Bible and lyric cues). It paginates stanza by stanza with a split mode, places a
// header and a footer on chosen pages, and keeps a title screen and optional title and
// blank pages; the three parts carry text tags whose texts the subclass supplies.
#pragma once

#include "model/TextItem.h"
#include "model/TextTags.h"

class CProfileFile;

class CDBItem : public CTextItem {
public:
    CDBItem(const CDBItem& other) = default;

    bool IsDBItem() const override { return true; }
    void BoundLayoutValues() override;
    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    int32_t GetDisplayPageCount() const override;
    int32_t GetNextPageIndex() const override;
    int MergeSettings(CMainItem& other, bool collect, int applyPagination = 0) override;
    void ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                       uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                       bool fromTemplateRun) override;
    int LoadPageIntoControl(CTextControl& control, int part, bool plain, int flags) override;
    void SavePageFromControl(CTextControl& control, int part) override;
    bool IsPartShownOnPage(int page, int part) const override;
    int Repaginate(int flags, int mode) override;
    // A page is named by its slide: "Verse 1", "Chorus 1", "[Blank]"...
    wxString GetPageLabel(int page, bool withSubPart) const override;
    // The text of tag number `tag` of a part, for the current page.
    virtual wxString GetTagText(int tag, int part) const = 0;
    // A Bible cue builds its passage again from the Bible text; false when it cannot.
    virtual bool ReloadPassage() { return false; }

    bool IsTitlePage(int page) const;
    bool IsCurrentPageTitle() const;
    bool IsFirstContentPage(int page) const;
    bool IsLastContentPage(int page) const;
    int GetFirstNonBlankPage() const;
    void UseSmallestFontSize();
    void ReformatPages(int first, int last);
    void UpdatePartFields(int part);
    void RefreshPartFields();
    void ReloadParts();
    void Rebuild(bool reload);
    wxString GetAllText(bool withLabels) const;
    void AddScreens();
    // The binary record of the database part; written and read by the subclasses.
    void ExchangeArchive(CArchive& ar, int version);
    void LoadFromProfile(const CProfileFile& profile, const wxString& section);

    CTextTagArray* GetPart(int part);
    const CTextTagArray* GetPart(int part) const;
    // Puts a part into the control (tags as fields); measures its height.
    void LoadPartIntoControl(CTextControl& control, int part, bool build);
    void SavePartFromControl(CTextControl& control, int part);

    CTextTagArray Header;
    CTextTagArray Footer;
    CTextTagArray TitleScreen;
    int32_t SplitMode = SplitAllow;
    int32_t IncludeTitleScreen = 0;
    int32_t IncludeBlankScreen = 0;
    int32_t IncludeBlankScreenTop = 0;

protected:
    explicit CDBItem(int cueType);
    // The database parts' settings equal (tags, texts, heights, split mode, include flags).
    bool SameDBPart(const CDBItem& other) const;
};

// Field ids of the text control start at 1; a part's tag number n is field n + 1.
constexpr int TagFieldId(int tag) { return tag + 1; }
