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
class wxWindow;
class wxRect;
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

// Notification codes a visible control sends to its parent window.
enum : int {
    TextNotifyChanged = 1,        // the text changed (typing, paste, pictures inserted or deleted)
    TextNotifySelection = 2,      // the selection moved
    TextNotifyFocus = 3,          // the control received the focus
    TextNotifyClick = 4,          // the left button was released away from an object; carries the point
    TextNotifyKey = 5,            // a key went down that the key filtering did not consume
    TextNotifyBackspaceAtStart = 6,
    TextNotifyDeleteAtEnd = 7,
};

// Commands the control answers (menu and accelerator ids).
enum : int {
    TextCmdAlignLeft = 33201,
    TextCmdAlignCenter = 33202,
    TextCmdAlignRight = 33203,
    TextCmdJustify = 33346,
    TextCmdCut = 57635,
    TextCmdCopy = 57634,
    TextCmdPaste = 57637,
    TextCmdPasteSpecial = 57639,
    TextCmdSelectAll = 57642,
    TextCmdUndo = 57643,
    TextCmdRedo = 57644,
    TextCmdBold = 1489,
    TextCmdItalic = 1490,
    TextCmdUnderline = 1491,
    TextCmdEmDash = 32788,
    TextCmdClosingQuote = 32787,
    TextCmdOpeningQuote = 32786,
    TextCmdParagraphIndent = 33212,
    TextCmdHangingIndent = 33213,
    TextCmdNewPage = 33214,
    TextCmdPageBreak = 33324,
    // The Table menu
    TextCmdInsertTable = 22791,
    TextCmdColumnLeft = 32987,
    TextCmdColumnRight = 32988,
    TextCmdRowAbove = 32995,
    TextCmdRowBelow = 32996,
    TextCmdDeleteTable = 32991,
    TextCmdDeleteColumns = 32997,
    TextCmdDeleteRows = 32998,
    TextCmdSelectTable = 32992,
    TextCmdSelectRow = 32999,
    TextCmdSelectCell = 33000,
    TextCmdGridLines = 22794,
    TextCmdTableProperties = 22792,   // the column widths
    TextCmdFontDialog = 57696,        // hosts open the control's font and paragraph dialogs
    TextCmdParagraphDialog = 33211,
    TextCmdCheckSpelling = 33341,   // handled by the parent
    TextCmdHelp = 57670,            // handled by the parent
};

// Edit modes: 0 editable, 1 read-only, 2 disabled (the hidden converter).
enum : int { TextEditModeEditable = 0, TextEditModeReadOnly = 1, TextEditModeDisabled = 2 };

// The clipboard as the control sees it; the window library installs the system's.
class ITextClipboard {
public:
    virtual ~ITextClipboard() = default;
    virtual bool GetUnicodeText(wxString& text) = 0;
    virtual bool GetRtf(std::string& rtf) = 0;          // "text/rtf"
    virtual void Set(const wxString& text, const std::string& rtf) = 0;
};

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
    // A host that reloads the control marks it busy: no notifications go out meanwhile.
    void SetBusy(bool busy) { m_busy = m_hostBusy = busy; }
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
    // False, with the content as it was, when the file is refused or cannot be read or
    // converted. HTML, word-processor and XML files convert through LibreOffice (word
    // files whether or not convertWordFiles asks for it: the control reads none itself),
    // PDF files give their text; the old control's own format is refused.
    bool LoadFile(const wxString& path, bool convertWordFiles = false);
    int GetFileType() const { return m_fileType; }
    // Types 7 (RTF), 3, 4, 8, 9 (texts), 6, 11 and 12 (through LibreOffice), 14 (PDF pages of
    // the control's page); 1 when written, 0 otherwise.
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
    // Changes only what the record's mask names (face, size, bold, italic, strike-out,
    // underline by its bit or its kind, colour, offset); attributes the mask leaves out
    // stay as each character has them, also where they differ along the selection.
    bool MergeCharFormat(const CHARFORMAT2W& cf);
    bool SetTextColor(bool automatic, uint32_t color);
    void GetParaFormat(ParaFormatRecord& pf) const;
    void SetParaFormat(const ParaFormatRecord& pf);
    // The step of Paragraph Indent and Hanging Indent, in twips.
    int GetIndentStep() const;
    void FormatRange(const CHARFORMAT2W& cf, const ParaFormatRecord& pf, long start, long end);
    // Paragraph alignment by index: 0 left, 1 right, 2 centre, 3 justified.
    bool SetAlignment(int index);
    // "[Normal]" resets the selection to the default formats; other names are not kept
    // (false).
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

    // Tables: rows are paragraphs whose cells end with kCellEnd. None are walked by id
    // (GetNextTable answers 0): pagination removes a taken page's rows with its text.
    int GetNextTable(int previous) const { (void)previous; return 0; }
    bool DeleteTableSelection();
    // Inserts a table of rows by columns of equal widths over the usable width, with grid
    // lines, at the caret (in a paragraph of its own); the caret goes to its first cell.
    bool InsertTable(int rows, int columns);
    // Widths (twips) of the columns of the caret's row; false outside a table.
    bool GetTableColumnWidths(std::vector<int32_t>& widths) const;
    // Sets the column widths of every row of the caret's table that has as many columns
    // (one edit for undo); widths below 1 twip and beyond the layout's range are brought
    // within it. False outside a table or when the count differs from the caret's row.
    bool SetTableColumnWidths(const std::vector<int32_t>& widths);

    // Pictures in the text (PNG and JPEG): each takes one character position. InsertImage
    // answers the object's id, 0 when the file does not decode; width in twips (0 keeps
    // the picture's own size at the control display's resolution).
    int InsertImage(int width, const wxString& file, const CHARFORMAT2W& cf, int alignment, int breaks);
    void DeleteObjectsInRange(const CharRange& range);
    // Collapses the selection to its end so that the caret never rests inside an object.
    void StepOverObject();

    // Layout, pages and measuring
    int GetPageCount();
    // The page count, but no more than `most`: only as much of the text is laid out as
    // that answer needs.
    int CountPagesUpTo(int most);
    // The first character of a page (from 0) of the layout CountPagesUpTo or GetPageCount
    // made last; the text's length past its last page.
    long GetPageStart(int page) const;
    int SelectPage(CharRange& range, std::pair<long, long>& frameEnd, int pages);
    int FitFontToPage(int startSize);
    int16_t GetFittingFontSize(int boxWidth, int boxHeight);
    int16_t GetLargestFontSize() const;
    int GetTextHeight();
    int GetTextWidth();
    // How many times this control broke its text into lines (tests and benchmarks).
    int GetLineBreakRuns() const;
    // Characters this control handed to the shaping engine, in all and at the most at once.
    int64_t GetCharactersShaped() const;
    long GetLongestShapedText() const;

    // Draws page `page` (from 0) scaled to widthPixels. The page is the output-aspect
    // page, or with ownPageSize the control's own page.
    void PrintPageToDC(cairo_t* cr, int widthPixels, int page, bool ownPageSize);
    RgbaImage RenderPage(int widthPixels, int page, bool ownPageSize);
    // Dots per inch of the control display; the page zoom rounds to whole percents of it.
    void SetControlDisplayDpi(int dpi) { m_displayDpi = dpi > 0 ? dpi : 96; }

    // The model, for the editor and tests.
    const CTextDocument& Document() const { return *m_doc; }

    // ---- The visible, interactive instance ----
    // Creates the control's window as a child of parent (defined in the window library,
    // editor/gui). The window owns the control from then on and deletes it when it is
    // destroyed. False when the window could not be made.
    bool Create(wxWindow* parent, const wxRect& rect, bool hidden, bool editable, int id);
    wxWindow* GetWindow() const { return m_window; }
    void AttachWindow(wxWindow* window) { m_window = window; }

    int GetEditMode() const { return m_editMode; }
    void SetEditMode(int mode) { m_editMode = mode; }
    bool IsEditable() const { return m_editMode == TextEditModeEditable; }
    bool IsInteractive() const { return m_interactive; }
    void SetInteractive(bool interactive) { m_interactive = interactive; }

    // Where notifications and page requests go: the window library posts them as events
    // to the parent and the parent's parent. Nothing is sent while hidden or busy.
    using NotifySink = std::function<void(int code, int x, int y)>;
    using PageRequestSink = std::function<void(bool nextPage)>;
    using CommandSink = std::function<void(int command)>;   // commands for the parent
    void SetNotifySink(NotifySink sink) { m_notify = std::move(sink); }
    void SetPageRequestSink(PageRequestSink sink) { m_pageRequest = std::move(sink); }
    void SetCommandSink(CommandSink sink) { m_parentCommand = std::move(sink); }
    void Notify(int code, int x = 0, int y = 0);
    void SetClipboard(ITextClipboard* clipboard) { m_clipboard = clipboard; }

    // Commands of the edit menu and the accelerator table; each acts only in an
    // interactive, editable instance. True when the command is the control's own.
    bool OnCommand(int id);
    // The same commands run for a host window that answers the keys and menus itself
    // (the control is then not interactive): only the edit mode gates them.
    bool RunCommand(int id);
    // A change a host makes through the operations above (a tag, a paragraph format), as
    // one edit of the user's: kept for undo before it, notification 1 after it.
    void BeginHostEdit();
    void EndHostEdit();
    bool IsCaretInTable() const;
    // Grid lines of every table in the text on or off.
    void SetGridLines(bool on);
    // The command that the accelerator table gives a key (wx key code and modifiers), or 0.
    static int AcceleratorCommand(int keyCode, int modifiers);

    // Key filtering before the key's own handling: true when the key is consumed.
    bool PreTranslateKey(int keyCode, int modifiers);
    // The key's own handling (caret moves, selection, deletion, Enter): true when handled.
    bool KeyDown(int keyCode, int modifiers);
    // A typed character (also what the input method commits).
    void TypeChar(char32_t c);
    void TypeText(const std::u32string& text);

    // Mouse, in twips of the view (page view: of the caret's page; edit view: of the
    // endless page), relative to the page's top left corner.
    void MouseDown(int x, int y, bool extend);
    void MouseDrag(int x, int y);
    void MouseDoubleClick(int x, int y);
    // Left button released; the point in client pixels goes with notification 4.
    void MouseUp(int clientX, int clientY);

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    bool Undo();
    bool Redo();
    bool CanCopy() const { return m_selEnd > m_selStart; }
    void Copy();
    void Cut();
    // Pastes the clipboard's wide text without formatting in place of the selection.
    void PastePlainText();
    // The formatted paste: "text/rtf" when the clipboard offers it, else its text.
    void PasteSpecial();
    // Toggles an attribute of the selection: 0x8004 bold, 0x8008 italic, 0x8010 underline.
    void ChangeCharAttribute(int attribute);

    // View style and characteristics words are kept and answered as set.
    bool SetViewStyle(int style, int styleArg, int characteristics);
    int GetViewStyle(int& characteristics) const;
    bool SetPageViewStyle(bool on);

    // The control's own font and paragraph dialogs over the selection (window library),
    // each change one edit for undo. ShowFontDialog: false when the control refuses (not
    // editable), else accepted tells whether the dialog was confirmed. ShowParagraphDialog
    // answers 2 when confirmed, 1 when cancelled, 0 when refused. parent may be null (the
    // control's window).
    bool ShowFontDialog(wxWindow* parent, bool& accepted);
    int ShowParagraphDialog(wxWindow* parent);
    // Insert Table with its rows and columns asked first, and the column widths of the
    // caret's table (the table's Properties): true when something changed.
    bool ShowInsertTableDialog(wxWindow* parent);
    bool ShowTableColumnsDialog(wxWindow* parent);

    // Draws the view as the window shows it: page view the caret's page, edit view the
    // endless page scrolled by scrollY pixels; with the selection and, when shown, the caret.
    // With ownPageSize false the scale is that of the output-aspect page (as
    // PrintPageToDC draws it), for hosts that lay the view over a picture of the output.
    void PaintView(cairo_t* cr, int widthPixels, int scrollY, bool showCaret, bool ownPageSize = true);
    // Pixels per twip at a window width, as pages are drawn.
    double ViewScale(int widthPixels, bool ownPageSize = true) const;
    // The caret's box in twips of its view page; page is the page shown in page view.
    void CaretBoxInView(int& page, int& x, int& top, int& height);
    int GetViewPage();   // the page shown in page view (the caret's)
    // The view's height in twips (edit view: the whole text; page view: the page).
    int ViewHeightTwips();

    // Page colour (setting 7 of SaveFile), read back from loaded documents.
    bool GetPageColor(uint32_t& color) const;

private:
    void PushUndo(bool typing);
    bool StepHistory(bool undo);
    void Edited(bool typing);   // after a user edit: redo cleared, notification 1
    void SelectionMoved();
    void ReplaceSelection(const std::u32string& text, bool typing);
    void MoveCaret(long pos, bool extend);
    long WordStart(long pos) const;
    long WordEnd(long pos) const;
    long PrevWord(long pos) const;
    long NextWord(long pos) const;
    void DeleteKey(bool backspace, bool word);
    int ObjectAt(long pos) const;   // index of the object at a character position, or -1
    void IndentCommand(bool hanging);
    void DrawSelection(cairo_t* cr, int page);
    bool TableCommand(int id);

    struct UndoState;
    std::vector<UndoState> m_undo;
    std::vector<UndoState> m_redo;
    bool m_lastWasTyping = false;
    bool m_caretAtStart = false;   // a selection made backwards keeps the caret at its start
    bool m_objectClicked = false;  // the last button press landed on a picture
    long m_goalX = -1;   // x the caret keeps on Up and Down
    long m_anchor = -1;  // the fixed end of a mouse or Shift selection
    wxWindow* m_window = nullptr;
    int m_editMode = TextEditModeEditable;
    NotifySink m_notify;
    PageRequestSink m_pageRequest;
    CommandSink m_parentCommand;
    ITextClipboard* m_clipboard = nullptr;
    int m_viewStyle = 0;
    int m_viewCharacteristics = 0;

    void Layout(bool pages);
    double PageScale(int widthPixels, bool ownPageSize) const;
    bool SavePdf(const wxString& path);
    struct RtfPageSettings SavePageSettings() const;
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
    bool m_hostBusy = false;   // busy as the host set it; the control's own operations return to it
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
