// The Bible cue: a passage of one Bible version (book, chapter and verse range),
// paginated into verse pages with optional title and blank pages. Looking verses up in
// a Bible database is the Bible engine's: it installs its loader here, so the cue does
// not depend on it.
#pragma once

#include "model/DBItem.h"

#include <functional>

class CBibleItem;

// Fills a Bible cue's slides from its Bible database (version, book, first chapter,
// last chapter, first verse, last verse, unused, reload). False when the passage could
// not be loaded; the cue then keeps its slides.
using BiblePassageLoader = std::function<bool(CBibleItem& cue, const wxString& version, const wxString& book,
                                              int firstChapter, int lastChapter, int firstVerse, int lastVerse,
                                              int unused, bool reload)>;
void SetBiblePassageLoader(BiblePassageLoader loader);
// The abbreviation of an installed Bible version by its name; empty when not installed.
using BibleAbbreviationLookup = std::function<wxString(const wxString& versionName)>;
void SetBibleAbbreviationLookup(BibleAbbreviationLookup lookup);

// Reference flags of FormatReference.
enum : int { RefBook = 1, RefChapter = 2, RefVerse = 4, RefVersionName = 8, RefAbbreviation = 16 };

class CBibleItem : public CDBItem {
public:
    static constexpr int kTagCount = 21;

    CBibleItem();
    CBibleItem(const CBibleItem& other) = default;
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CBibleItem>(*this); }

    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    bool CanFire() const override { return !Slides.IsEmpty() && HasValidMedia(1); }
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    wxString GetDefaultName() const override;
    void RefreshSource() override;
    int MergeSettings(CMainItem& other, bool collect, int applyPagination = 0) override;
    wxString GetPageLabel(int page, bool withSubPart) const override;
    wxString GetTagText(int tag, int part) const override;
    bool ReloadPassage() override;

    bool ShowsVerseNumbers() const override { return (TextData.Flags & 1) != 0; }
    void FormatVerseNumber(CTextControl& control, int page, long from) override;
    void RaiseVerseFields(CTextControl& control, int height) const override;
    void FlattenVerseFields(CTextControl& control) override;

    wxString FormatReference(int flags, bool currentPageOnly) const;
    bool GetPageRange(wxString& range) const;
    bool UpdatePassageRange();
    bool IsBoundaryPage(int page) const;
    bool IsTitleOrPlainBlankPage(int page) const;

    wxString Book;
    wxString Abbreviation;
    wxString Version;
    int16_t BookNumber = 100;
    wxString PageRange;
    int32_t FirstChapter = 1;
    int32_t LastChapter = 1;
    int32_t FirstVerse = 1;
    int32_t LastVerse = 1;

private:
    bool PageShowsOwnReference(int part) const;
    wxString KnownAbbreviation() const;
};
