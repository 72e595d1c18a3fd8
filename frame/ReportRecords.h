// The records of the script view: one record per row, eight cells each. A record stands
// for a cue, a page of a multi-page cue or the end of a section; the rows of the
// report are made from the records (ReportRows.h). Records keep no pixels: the window
// layer draws the cells from what each record item says.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class CItem;
class CMainItem;
class CPageItem;
class CEndSectionItem;
class wxBitmap;
class wxWindow;

// Record items, in item-index order; the columns show them by this index.
enum RecordItemIndex : int {
    RecordItemNumber = 0,
    RecordItemExpander = 1,
    RecordItemPlay = 2,
    RecordItemAdvance = 3,
    RecordItemType = 4,
    RecordItemThumbnail = 5,
    RecordItemComponents = 6,
    RecordItemName = 7,
};
constexpr int kRecordItemCount = 8;

// Indexes into the script view's icon list (43 images), and the two glyphs the cells
// draw themselves (43, 44). -1 and -2 draw nothing.
enum ReportIcon : int {
    IconNone = -1,
    IconBlank = -2,
    IconComment = 6,
    IconSection = 10,
    IconTimedAdvance = 24,
    IconManualAdvance = 25,
    IconImmediateAdvance = 26,
    IconPlay = 27,
    IconEndOfBackground = 31,
    IconEndOfForeground = 32,
    IconEndOfSoundtrack = 33,
    IconForeground = 36,
    IconBackground = 37,
    IconCommand = 38,
    IconSoundtrack = 39,
    IconNoSoundtrack = 41,
    IconNoCommand = 42,
    IconComponentStrip = 43,
    IconExpander = 44,
};
constexpr int kReportIconCount = 43;

// Advance kind of a cue's data (0 manual ... 5 immediate) to its icon; -1 for others.
int AdvanceKindToIcon(int advanceKind);

// The timed-advance duration of an entry in ms: a paged cue's first page, a cue's own
// data, a script control's own field, a page row's page of its cue; 0 for others.
int32_t GetEntryAdvanceTime(const CItem* entry);
// Milliseconds as seconds with up to three decimals and no trailing zeros: 2500 "2.5",
// 2050 "2.05", 5000 "5", 0 "0".
wxString FormatAdvanceSeconds(int32_t ms);
// The advance cell shows the duration as text only when it is this short ("15", "2.5").
bool AdvanceTextFitsCell(const wxString& text);

// What a cell is; the window layer draws and handles each kind.
enum class RecordItemKind {
    Base,        // draws nothing
    Dummy,       // draws nothing, spans under the name of end rows
    Text,        // the number text (the record's GetNumberText)
    Icon,        // Icon, or the component strip (the record's GetComponentIcons) for IconComponentStrip
    Thumbnail,   // the page picture, asked for when first painted
    Edit,        // the editable name of a cue or page (Page)
    Title,       // the name of a paged cue, a section or a comment
};

// A cell of a row. Only the number cell has a text and only the component cell a strip,
// so the record holds those once instead of every cell carrying room for them: a script
// of thousands of songs has a row for each of their pages.
struct CRecordItem {
    RecordItemKind Kind = RecordItemKind::Base;
    int Icon = IconNone;
    int Page = -1;               // the page an edit cell edits
};

// The forms of the records.
enum class RecordForm {
    Cue,        // CSimpleRecord: a cue with a thumbnail
    Control,    // CSimpleRecord: sound, script-control and sound-control cues
    Comment,    // CSimpleRecord
    PagedCue,   // CCompoundRecord: the row of a multi-page cue
    Page,       // CCompoundRecord: one page of it
    Section,    // CSectionRecord
    End,        // CSectionRecord: the end row of a section
};

// Asked when a thumbnail cell is first painted: cue, page, width, height, whether the
// picture must be drawn at once. Null while no picture cache is there.
using RecordThumbnailSource =
    const wxBitmap* (*)(CMainItem& cue, int page, int width, int height, bool atOnce, wxWindow* window);

class CBaseRecord {
public:
    virtual ~CBaseRecord();
    CBaseRecord(const CBaseRecord&) = delete;
    CBaseRecord& operator=(const CBaseRecord&) = delete;

    // The script entry the row stands for: a cue, a page item or an end-of-section item.
    CItem* GetItem() const { return m_pItem; }
    RecordForm GetForm() const { return m_form; }
    // The cue of the entry: the entry itself, or the cue of a page or end row.
    CMainItem* GetCue() const;
    // The page of a page row; -1 for other rows.
    int GetPage() const { return m_page; }
    const CRecordItem& GetRecordItem(int index) const { return m_items[index]; }
    CRecordItem& RecordItemAt(int index) { return m_items[index]; }
    const wxString& GetNumberText() const { return m_numberText; }
    // The component strip: foreground, background, soundtrack, command.
    const std::vector<int>& GetComponentIcons() const { return m_componentIcons; }

    // The two texts follow the cue again.
    virtual void RefreshTexts();
    // Advance icon of a cue for a page (-1: the cue's own data).
    static int GetAdvanceIcon(const CItem* cue, int page);

    // Child records (page rows of a cue, rows of a section and its end row).
    void AddChild(std::unique_ptr<CBaseRecord> child);
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    CBaseRecord* GetChild(int index) const { return m_children[index].get(); }
    bool HasChildren() const { return !m_children.empty(); }
    CBaseRecord* GetParentRecord() const { return m_parent; }
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded) { m_expanded = expanded; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }

    // Thumbnail cell: asked for the first time it is painted, never at a rebuild.
    bool HasThumbnailCell() const { return m_items[RecordItemThumbnail].Kind == RecordItemKind::Thumbnail; }
    // The picture cannot wait for the thumbnail thread: media missing or a live capture.
    bool ThumbnailAtOnce() const;
    bool WasThumbnailAsked() const { return m_thumbnailAsked; }
    // The picture of the row (240 x 180 unless told); null without a thumbnail cell or
    // while the picture is not made yet. The first call asks the thumbnail source.
    const wxBitmap* GetThumbnail(wxWindow* window, int width = 240, int height = 180);
    // The source the records ask (the program installs the picture cache's); tests
    // install their own. Null: the model's page thumbnail.
    static void SetThumbnailSource(RecordThumbnailSource source);

    // The note shown beside the name. A page row reads its page's text when first asked:
    // a rebuild would otherwise turn every page's rich text into plain text, shown or not.
    const wxString& GetNote() const;

    wxString m_strName;
    CItem* m_pItem = nullptr;

protected:
    CBaseRecord(RecordForm form, CItem* item, int page);
    mutable wxString m_strNote;
    mutable bool m_notePending = false;
    // The cells of a cue or page form: number text, icon of item 4, the page.
    void BuildCueCells(const wxString& number, int typeIcon, int page);
    void SetThumbnailCell(int page);
    void SetCell(int index, RecordItemKind kind, int icon = IconNone, int page = -1);
    void SetNumberCell(const wxString& number);

    RecordForm m_form;
    int m_page = -1;
    CRecordItem m_items[kRecordItemCount];
    wxString m_numberText;
    std::vector<int> m_componentIcons;
    std::vector<std::unique_ptr<CBaseRecord>> m_children;
    CBaseRecord* m_parent = nullptr;
    bool m_expanded = false;
    bool m_selected = false;
    bool m_thumbnailAsked = false;
    int m_thumbnailPage = 0;
    const wxBitmap* m_thumbnail = nullptr;
};

// A cue without page rows: cue, control or comment form.
class CSimpleRecord : public CBaseRecord {
public:
    CSimpleRecord(RecordForm form, const wxString& number, CMainItem* cue);
    void RefreshTexts() override;
};

// A multi-page cue (paged cue form) or one of its pages (page form, owning its page item).
class CCompoundRecord : public CBaseRecord {
public:
    // The paged cue form.
    CCompoundRecord(const wxString& number, CMainItem* cue);
    // The page form: caption "7.3", the page item it takes over.
    CCompoundRecord(const wxString& caption, std::unique_ptr<CPageItem> pageItem);
    ~CCompoundRecord() override;
    void RefreshTexts() override;

    CPageItem* m_pPageItem = nullptr;   // owned; null on the cue's own row

private:
    std::unique_ptr<CPageItem> m_ownedPage;
};

// A section (section form) or its end row (end form, owning its end item).
class CSectionRecord : public CBaseRecord {
public:
    CSectionRecord(const wxString& number, CMainItem* section);
    explicit CSectionRecord(std::unique_ptr<CEndSectionItem> endItem);
    ~CSectionRecord() override;

private:
    std::unique_ptr<CEndSectionItem> m_ownedEnd;
};

// The record of one cue that is not a section (null for types without rows).
std::unique_ptr<CBaseRecord> CreateRecordForCue(int number, CMainItem* cue);
// A multi-page type: a simple record for at most one page, else the paged record with
// one page row per shown page (hidden blank sub-pages get none).
std::unique_ptr<CBaseRecord> CreatePagedCueRecord(int number, CMainItem* cue);
// The section row with its children's rows and its end row.
std::unique_ptr<CBaseRecord> CreateSectionRecord(int number, CMainItem* section);
