// The text control: every cue text of the program passes through it to be built,
// reformatted, paginated into slides, measured and drawn. This core works without a
// display (Pango and Cairo image surfaces), so the shared hidden instance may be used
// from a worker thread, one operation sequence at a time.
//
// Positions are character positions from 0; a selection (0, -1) is everything. Sizes
// and margins are twips (1440 per inch). Pages are 12000 twips wide unless a document
// or a caller sets another size.
#pragma once

#include "editor/FormatRecords.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CTextDocument;
class CTextLayout;
typedef struct _cairo cairo_t;

// Program file types of texts.
enum : int {
    FileTypeUnknown = -1,
    FileTypeBinary = 0,
    FileTypeTextByExtension = 3,
    FileTypeText8 = 4,
    FileTypeHtml = 6,
    FileTypeRtf = 7,
    FileTypeWideTextBom = 8,
    FileTypeWideText = 9,
    FileTypeOwnFormat = 10,
    FileTypeWordDocument = 11,
    FileTypeXml = 12,
    FileTypePdf = 14,
};

constexpr int ViewModeEdit = 512;    // one endless page of the page width
constexpr int ViewModePage = 1024;   // pages, while pages are selected or drawn
constexpr int PageWidthTwips = 12000;

struct CharRange {
    long cpMin = 0;
    long cpMax = 0;
};

struct PageMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PageMargins&) const = default;
};

// A picture of a page: 8-bit RGBA, not premultiplied, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

class CTextControl {
public:
    CTextControl();
    ~CTextControl();
    CTextControl(const CTextControl&) = delete;
    CTextControl& operator=(const CTextControl&) = delete;

    // Size of the main output screen in pixels, which sets the page's aspect. The
    // application installs the monitor configuration's answer; without one, or when
    // it answers 0 by 0, the page is 12000 by 9000.
    using ScreenSizeProvider = std::function<std::pair<int, int>()>;
    static void SetMainOutputSizeProvider(ScreenSizeProvider provider);
    static int ScreenAspectPageHeight();

    // Creation and page geometry
    void Create(bool hidden = true, bool editable = false);
    bool IsHidden() const { return m_hidden; }
    bool IsBusy() const { return m_busy; }
    bool SetViewMode(int flags);
    int GetViewMode() const { return m_viewFlags; }
    bool SetPageSize(int width, int height);
    int GetPageWidth() const { return m_pageWidth; }
    int GetPageHeight() const { return m_pageHeight; }
    void SetPageMargins(const PageMargins& margins);
    const PageMargins& GetPageMargins() const { return m_margins; }
    bool SetPageToScreenAspect(const PageMargins& margins);
    // Usable text area: the page less its margins.
    int GetUsableWidth() const;
    int GetUsableHeight() const;

    // Content in and out
    void LoadText(const wxString& text, int type, bool selectionOnly);
    void SaveToBytes(std::string& out, int type, bool selectionOnly);
    wxString GetText(int type, bool selectionOnly);
    bool SetRtf(const wxString& rtf, bool dropTrailingParagraph);
    void AddText(const wxString& text, bool append, bool keepTrailingParagraph, int endChar, bool blankBefore);
    void SetFormattedText(const wxString& text, const CHARFORMAT2W& cf, const ParaFormatRecord& pf);
    void DeleteText(long start, long end);
    void InsertChar(wxUniChar c);
    void LoadFile(const wxString& path, bool convertWordFiles = false);
    int GetFileType() const { return m_fileType; }
    int SaveFile(const wxString& path, int type);
    // Page settings written with the next SaveFile: 0 page width, 1 page height, 2 to 5
    // the left, top, right and bottom margins, 7 the page colour.
    bool SetSaveSetting(int index, int32_t value);
    static bool FileCopy(const wxString& from, const wxString& to);

    static int FileTypeFromExtension(const wxString& path);
    static int DetectFileType(const wxString& path, long skipOffset);
    static int StreamFormatForFileType(int type);

    // Formats of the selection
    void GetCharFormat(CHARFORMAT2W& cf) const;
    bool SetCharFormat(const CHARFORMAT2W& cf);
    bool SetTextColor(bool automatic, uint32_t color);
    void GetParaFormat(ParaFormatRecord& pf) const;
    void SetParaFormat(const ParaFormatRecord& pf);
    void FormatRange(const CHARFORMAT2W& cf, const ParaFormatRecord& pf, long start, long end);
    // Paragraph alignment by index: 0 left, 1 right, 2 centre, 3 justified.
    bool SetAlignment(int index);
    // Named styles are not kept; "[Normal]" and every other name leave the formats as they are.
    bool SetStyleName(const wxString& name);

    // Selection
    void GetSel(CharRange& range) const;
    void SetSel(long start, long end);
    void SelectAll() { SetSel(0, -1); }
    bool ReplaceSel(const wxString& text);
    long GetTextLength() const;
    int GetLineCount();
    int GetLineFromChar(long pos);
    long GetLineIndex(int line);

    // Fields: ranges of text that carry an id (text tags, verse numbers).
    int InsertField(int id, const wxString& text, const CHARFORMAT2W& cf, int alignment, int breaks);
    int GetNextField(int afterId) const;
    bool GetFieldRange(int id, CharRange& range) const;
    bool SetFieldText(int id, const wxString& text);
    bool RemoveField(int id);   // the text stays as plain text

    // Tables: the model keeps table text as paragraphs, so there are none to walk.
    int GetNextTable(int previous) const { (void)previous; return 0; }
    bool DeleteTableSelection();

    // Pictures in the text are not supported yet; these answer failure or do nothing.
    int InsertImage(int width, const wxString& file, const CHARFORMAT2W& cf, int alignment, int breaks);
    void DeleteObjectsInRange(const CharRange& range);

    // Layout, pages and measuring
    int GetPageCount();
    int SelectPage(CharRange& range, std::pair<long, long>& frameEnd, int pages);
    int FitFontToPage(int startSize);
    int16_t GetFittingFontSize(int boxWidth, int boxHeight);
    int16_t GetLargestFontSize() const;
    int GetTextHeight();
    int GetTextWidth();

    // Draws page `page` (from 0) scaled to widthPixels. The page is the output-aspect
    // page, or with ownPageSize the control's own page.
    void PrintPageToDC(cairo_t* cr, int widthPixels, int page, bool ownPageSize);
    RgbaImage RenderPage(int widthPixels, int page, bool ownPageSize);
    // Dots per inch of the control display; the page zoom rounds to whole percents of it.
    void SetControlDisplayDpi(int dpi) { m_displayDpi = dpi > 0 ? dpi : 96; }

    // The model, for the editor and tests.
    const CTextDocument& Document() const { return *m_doc; }

private:
    void Layout(bool pages);
    long ClampPos(long pos) const;
    CharRange ContentRange(bool selectionOnly) const;
    void NormaliseSel(long& start, long& end) const;
    void InsertPlain(long pos, const std::u32string& text);
    bool StepFontSizeDown(int& size);
    void SetAllHeights(int height);
    int UniformHeight() const;

    std::unique_ptr<CTextDocument> m_doc;
    std::unique_ptr<CTextLayout> m_layout;
    int m_fileType = FileTypeRtf;
    bool m_busy = false;
    int m_pageWidth = PageWidthTwips;
    int m_pageHeight = 9000;
    PageMargins m_margins;
    int m_viewFlags = ViewModeEdit;
    bool m_interactive = false;
    bool m_hidden = false;
    long m_selStart = 0;
    long m_selEnd = 0;
    bool m_hasPendingFormat = false;   // a format set at the caret for the next insertion
    int m_displayDpi = 96;
    int m_saveSettings[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool m_saveSettingSet[8] = {false, false, false, false, false, false, false, false};
};
