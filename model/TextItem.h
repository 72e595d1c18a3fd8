// The text cue: rich text shown on the output, one page per slide, and the base of
// every text-bearing cue (key, database text, Bible and lyric cues). It owns the link
// between its slides and the shared hidden text control: a page is loaded into the
// control to be shown, measured or edited, saved back from it, and the text is cut
// into pages that fit the output (PaginateStanza, in TextPagination.cpp).
#pragma once

#include "model/MediaItem.h"

#include <cstdint>
#include <functional>
#include <vector>

class CTextControl;
struct PageMargins;

// The one hidden text control of the program. Created on first use; user-interface
// thread only (pagination uses it as scratch space).
CTextControl& GetSharedTextControl();

// Height of a text page in twips: 12000 × height / width of the main output.
int GetOutputPageHeight();

// Parts of a text-bearing cue, as LoadPageIntoControl and SavePageFromControl take them.
enum : int { TextPartHeader = 0, TextPartFooter = 1, TextPartPage = 2, TextPartTitleScreen = 3 };

// Pagination flags.
constexpr int PaginateFormatAll = 2;        // apply the cue's formats to all the text first
constexpr int PaginateUnformatted = 4;      // verse numbers are not yet formatted
constexpr int PaginateAlignment = 0x80000;  // set the paragraph alignment only

// Split modes of database cues; text cues paginate with mode 1.
enum : int { SplitOneVersePerPage = 0, SplitAllow = 1, SplitWrap = 2, SplitVersePerParagraph = 3 };

struct TextRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TextRect&) const = default;
};

class CTextItem : public CMediaItem {
public:
    CTextItem();
    CTextItem(const CTextItem& other) = default;
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CTextItem>(*this); }

    int GetCueType() const override { return m_cueType; }
    bool IsTextItem() const override { return true; }
    bool HasSubItems() const override { return true; }
    bool IsVisual() const override { return false; }
    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    void ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                       uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                       bool fromTemplateRun) override;
    int MergeSettings(CMainItem& other, bool collect, int applyPagination = 0) override;
    void SetContent(const wxString& content, int32_t kind) override;
    wxString GetPageLabel(int page, bool withSubPart) const override;

    // Slots of the text-bearing cues.
    virtual void ClearSpecialPageNoteTypes();
    // Returns the top offset added by the vertical alignment.
    virtual int LoadPageIntoControl(CTextControl& control, int part, bool plain, int flags);
    virtual void SavePageFromControl(CTextControl& control, int part);
    virtual bool IsPartShownOnPage(int page, int part) const;
    // Returns the page height the cue is now paginated for.
    virtual int Repaginate(int flags, int mode);

    bool NeedsRepagination() const;
    void RepaginateIfNeeded();
    // Joins the stanza at `index` and cuts it into pages again; `index` may move back by
    // one to the stanza's start. Returns the slides the stanza now occupies.
    int PaginateStanza(int& index, int flags, int mode);
    // One slide a page of the cue's text file, for its first kMaxFilePages pages: the rest
    // is neither laid out nor kept (the error output says where it was cut).
    static constexpr int kMaxFilePages = 5000;
    void PaginateFile();
    wxString GetStanzaText(int firstPage);
    // The current page's text rectangle on an output `widthPixels` wide whose monitor
    // has `dpi` dots per inch.
    TextRect GetTextRect(int widthPixels, int dpi = 96);
    bool SaveTextAsRtf(const wxString& path, int fileType);
    bool CanEditCurrentPage() const;
    TextRect GetTextMargins() const;

    // Stanza bookkeeping.
    int GetContinuationCount(int page) const;
    int FindStanzaStart(int page) const;
    void GetStanzaRange(int& first, int& end) const;

    // Moving and copying pages.
    static void CopySlides(CVerseArray& target, const CVerseArray& source, int first, int count, int limit);
    void InsertSlides(int index, const CVerseArray* slides);
    void MoveSlide(int from, int to);
    void MoveStanza(int from, int to);
    void MovePage(int from, int to);
    void MovePages(int from, int to, bool copy);
    // The slide block of the clipboard format "Cantivo Subitem Format"; the window code
    // moves it to and from the clipboard.
    std::vector<uint8_t> CopyPagesToClipboard() const;
    bool CanPastePages(const std::vector<uint8_t>& clipboardBlock) const;
    void PastePagesFromClipboard(const std::vector<uint8_t>& clipboardBlock);
    // The same through the system clipboard, once the window layer has installed its
    // transport (put a block; the block on the clipboard, empty when none). Without one
    // nothing is copied and nothing can be pasted.
    using PageClipboardPut = std::function<bool(const std::vector<uint8_t>& block)>;
    using PageClipboardGet = std::function<std::vector<uint8_t>()>;
    static void SetPageClipboard(PageClipboardPut put, PageClipboardGet get);
    bool CopyPagesToSystemClipboard() const;
    bool CanPastePagesFromSystemClipboard() const;
    // False when nothing was pasted (no slides on the clipboard, or slides of a kind
    // this cue does not take).
    bool PastePagesFromSystemClipboard();

    // Verse-number formatting hooks of the paginator; only the Bible cue gives them bodies.
    virtual bool ShowsVerseNumbers() const { return false; }
    virtual void FormatVerseNumber(CTextControl&, int /*page*/, long /*from*/) {}
    virtual void RaiseVerseFields(CTextControl&, int /*height*/) const {}
    virtual void FlattenVerseFields(CTextControl&) {}

protected:
    // For the subclasses: the text cue part of cue type `cueType`.
    explicit CTextItem(int cueType);
    void ClampCurrentPage();
    void SetControlPage(CTextControl& control) const;
    // Vertical alignment of the laid-out text within `margins`; returns the top offset.
    int AlignVertically(CTextControl& control, PageMargins& margins) const;
    // The text cue record without the media part (step after the media cue's record).
    void StoreTextPart(CArchive& ar, int version) const;
    void LoadTextPart(CArchive& ar, int version);

private:
    // After a pagination or a page typed: the page size, when none is recorded yet.
    void RecordFirstPageSize();

    int m_cueType = CueTypeText;
};

// A slide caption of the old records: plain text, trimmed, line ends as " / ", at most
// 80 characters followed by " ... ".
wxString MakeOldPageCaption(const CVerse& slide);
