/*
 * Turns script entries into the tree of records behind the script view's rows. The creation
 * functions at the end pick a record class by cue type, its constructor fills texts and cells from
 * the cue, and AddChild hangs page, section and end rows below their parent. A record points at
 * its cue without owning it, so the cue must outlive the record; page and end rows own the item
 * they stand for. A page row's note and the pictures wait until GetNote or GetThumbnail asks for
 * them.
 */
#include "frame/ReportRecords.h"

#include "model/EndSectionItem.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/PageItem.h"
#include "model/SectionItem.h"
#include "model/StatusProgress.h"

int AdvanceKindToIcon(int advanceKind)
{
    switch (advanceKind) {
    case 0: return IconManualAdvance;
    case 1: return IconTimedAdvance;
    case 2: return IconEndOfBackground;
    case 3: return IconEndOfForeground;
    case 4: return IconEndOfSoundtrack;
    case 5: return IconImmediateAdvance;
    default: return IconNone;
    }
}

int32_t GetEntryAdvanceTime(const CItem* entry)
{
    if (!entry)
        return 0;
    // Tested first because a page row has no time of its own: it is looked up in the cue its
    // Parent points to, and is 0 when that is not a media cue.
    if (entry->GetCueType() == CueTypePageRow) {
        const auto* page = static_cast<const CPageItem*>(entry);
        const auto* parent = dynamic_cast<const CMediaItem*>(page->Parent);
        if (!parent)
            return 0;
        // A presentation keeps one time for the whole cue. An index outside the slides falls back
        // to that same time instead of reading past the array.
        if (parent->IsPresentation() || page->Index < 0 || page->Index >= parent->Slides.GetSize())
            return parent->AdvanceTime;
        return parent->Slides[page->Index].AdvanceTime;
    }
    if (const auto* media = dynamic_cast<const CMediaItem*>(entry)) {
        if (!media->IsPresentation() && media->Slides.GetSize() > 0)
            return media->Slides[0].AdvanceTime;
        return media->AdvanceTime;
    }
    if (entry->IsScriptControl())
        if (const auto* advance = dynamic_cast<const CMDAdvance*>(entry))
            return advance->AdvanceTime;
    return 0;
}

wxString FormatAdvanceSeconds(int32_t ms)
{
    // Widened before the sign is turned, because the smallest 32-bit value has no positive
    // counterpart in 32 bits.
    const int64_t value = ms < 0 ? -static_cast<int64_t>(ms) : ms;
    wxString text = wxString::Format("%s%lld.%03lld", ms < 0 ? "-" : "", static_cast<long long>(value / 1000),
                                     static_cast<long long>(value % 1000));
    // The three decimals are still there, so the loop stops at the point and cannot eat zeros of
    // the whole seconds: 10000 gives "10.000", then "10.", and the next step leaves "10".
    while (text.EndsWith("0"))
        text.RemoveLast();
    if (text.EndsWith("."))
        text.RemoveLast();
    return text.empty() ? wxString("0") : text;
}

bool AdvanceTextFitsCell(const wxString& text)
{
    // Three characters fit only when the second is the narrow point: "2.5" passes, "120" does not.
    return text.length() == 1 || text.length() == 2 || (text.length() == 3 && text[1] == '.');
}

namespace {

// Row numbers are made for every row at each rebuild: no format parsing.
wxString NumberText(int number)
{
    return wxString(std::to_wstring(number));
}

RecordThumbnailSource& ThumbnailSource()
{
    // One pointer for the whole program, null until SetThumbnailSource sets it. GetThumbnail reads
    // it at each call, so a new source also serves records that already exist.
    static RecordThumbnailSource source = nullptr;
    return source;
}

bool IsMultiPageType(int type)
{
    // The same five types that CreateRecordForCue hands to CreatePagedCueRecord. Keep the two
    // lists in step, or a paged cue's row will not take its note from the first page.
    return type == CueTypeText || type == CueTypeBible || type == CueTypeLyric || type == CueTypePowerPoint ||
           type == CueTypePDF;
}

bool IsSection(const CItem* item)
{
    return item && item->GetCueType() == CueTypeSection;
}

// A page a row is made for: every page but a blank sub-page.
bool IsShownPage(const CVerse& slide)
{
    return !slide.IsBlankSub1();
}

// The advance icon of a paged cue: page 1 when it continues page 0, else page 0. The
// cue's current page is moved for the test and put back.
int PagedAdvanceIcon(CMainItem* cue)
{
    // Without pages there is nothing to test for a continuation; page -1 makes GetAdvanceIcon use
    // the cue's own data.
    if (cue->GetPageCount() <= 0)
        return CBaseRecord::GetAdvanceIcon(cue, -1);
    const int32_t saved = cue->CurrentPage;
    cue->SetCurrentPage(1);
    const int page = cue->IsCurrentPageContinuation() == 1 ? 1 : 0;
    cue->SetCurrentPage(saved);
    return CBaseRecord::GetAdvanceIcon(cue, page);
}

int ControlAdvanceIcon(const CMainItem* cue)
{
    if (cue->IsMediaItem())
        return CBaseRecord::GetAdvanceIcon(cue, -1);
    // Of the cues that are not media, only a sound control shows an advance kind here; a script
    // control's cell stays empty.
    if (const auto* loop = dynamic_cast<const CLoopItem*>(cue); loop && cue->GetCueType() == CueTypeSoundControl)
        return AdvanceKindToIcon(loop->Advance);
    return IconNone;
}

int SectionAdvanceIcon(const CMainItem* section)
{
    const auto* s = dynamic_cast<const CSectionItem*>(section);
    if (!s || s->Children.IsEmpty())
        return IconNone;
    // The section row shows how its first child advances, and later children have no influence. A
    // comment or script control in first place leaves the cell empty, even when a paged cue
    // follows it.
    auto* child = static_cast<CMainItem*>(s->Children.GetAt(0));
    const int type = child->GetCueType();
    if (type == CueTypeComment || type == CueTypeScriptControl)
        return IconNone;
    if (child->GetPageCount() > 0)
        return PagedAdvanceIcon(child);
    if (child->IsMediaItem())
        return CBaseRecord::GetAdvanceIcon(child, -1);
    if (const auto* loop = dynamic_cast<const CLoopItem*>(child); loop && child->IsScriptControl())
        return AdvanceKindToIcon(loop->Advance);
    return IconNone;
}

// Foreground, background, soundtrack (with or without a source), command (set or not).
std::vector<int> ComponentIcons(CMainItem* cue, int page)
{
    std::vector<int> icons{IconForeground, IconBackground};
    const CCueData* data = nullptr;
    if (auto* media = dynamic_cast<CMediaItem*>(cue)) {
        // The soundtrack is looked up at the page asked for, else at the cue's current page, else
        // in the cue's own data. A cue that is not a media item leaves data null and gets the icon
        // for no soundtrack.
        if (page >= 0 && page < media->Slides.GetSize())
            data = &media->Slides[page];
        else if (media->CurrentPage >= 0 && media->CurrentPage < media->Slides.GetSize())
            data = &media->Slides[media->CurrentPage];
        else
            data = media;
    }
    icons.push_back(data && data->Soundtrack.SourceType != kSourceNone ? IconSoundtrack : IconNoSoundtrack);
    icons.push_back(cue->LoopCommand.ControlType == ControlNone ? IconNoCommand : IconCommand);
    return icons;
}

// The page picture must be drawn at once when it cannot wait for the thumbnail thread:
// media missing, or a live capture on the page.
bool MustDrawAtOnce(CMainItem* cue, int page)
{
    auto* media = dynamic_cast<CMediaItem*>(cue);
    if (!media)
        return false;
    if (!media->HasValidMedia(0))
        return true;
    // A text item is asked for the background of this very page, while other media are judged by
    // the foreground and background of the whole cue.
    if (media->IsTextItem())
        return media->GetVerseBackground(page).SourceType == kSourceCapture;
    return media->Foreground.SourceType == kSourceCapture || media->Background.SourceType == kSourceCapture;
}

const CVerse* SlideOf(const CMainItem* cue, int page)
{
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    // Null stands for a cue that is not media as well as for a page out of range. Most callers
    // then leave the text they already have.
    if (!media || page < 0 || page >= media->Slides.GetSize())
        return nullptr;
    return &media->Slides[page];
}

} // namespace

// ---------------------------------------------------------------- CBaseRecord

CBaseRecord::CBaseRecord(RecordForm form, CItem* item, int page) : m_pItem(item), m_form(form), m_page(page) {}

CBaseRecord::~CBaseRecord() = default;

CMainItem* CBaseRecord::GetCue() const
{
    if (!m_pItem)
        return nullptr;
    // A negative type marks an entry that is not itself a cue, such as a page row, so its Parent
    // is the answer. Casting such an item to CMainItem would be wrong.
    if (m_pItem->GetCueType() < 0)
        return m_pItem->Parent;
    return static_cast<CMainItem*>(m_pItem);
}

int CBaseRecord::GetAdvanceIcon(const CItem* cue, int page)
{
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    if (!media) {
        const auto* advance = dynamic_cast<const CMDAdvance*>(cue);
        return advance ? AdvanceKindToIcon(advance->Advance) : IconNone;
    }
    // Slides are consulted only for a valid page of a cue that is not a presentation. That is why
    // -1 is a legal page here and means the cue's own advance kind.
    if (media->IsPresentation() || page < 0 || page >= media->Slides.GetSize())
        return AdvanceKindToIcon(media->Advance);
    return AdvanceKindToIcon(media->Slides[page].Advance);
}

void CBaseRecord::RefreshTexts()
{
    if (!m_pItem)
        return;
    const int type = m_pItem->GetCueType();
    // The order of the tests matters: a cue inside a section takes its own name and notes even
    // when its type is paged, and only outside a section does the first page's note win.
    if (type >= 0 && IsSection(m_pItem->Parent)) {
        m_strName = m_pItem->GetName();
        m_strNote = m_pItem->GetNotesText();
        return;
    }
    if (IsMultiPageType(type)) {
        if (const CVerse* first = SlideOf(static_cast<CMainItem*>(m_pItem), 0)) {
            m_strNote = first->GetDisplayNote();
            m_strName = m_pItem->GetName();
        }
        return;
    }
    // Other entries that have a Parent keep the texts they were given before, for example the name
    // a constructor set.
    if (m_pItem->Parent)
        return;
    m_strName = m_pItem->GetName();
    m_strNote = m_pItem->GetNotesText();
}

const wxString& CBaseRecord::GetNote() const
{
    if (m_notePending) {
        // Cleared before the slide is looked up, so the page's text is converted once until
        // RefreshTexts marks it pending again. If the page no longer exists, the previous note
        // stays. The members are mutable because painting reads the note through a const record.
        m_notePending = false;
        if (const CVerse* slide = SlideOf(GetCue(), m_page))
            m_strNote = slide->GetDisplayNote();
    }
    return m_strNote;
}

void CBaseRecord::SetCell(int index, RecordItemKind kind, int icon, int page)
{
    // Set in place: a rebuild makes eight cells for every row.
    CRecordItem& item = m_items[index];
    item.Kind = kind;
    item.Icon = icon;
    item.Page = page;
    // A cell's old number or strip must not survive its new kind. Whoever fills these two
    // therefore calls SetCell first and assigns the content afterwards; the other way round it
    // would be wiped.
    if (index == RecordItemNumber)
        m_numberText.clear();
    else if (index == RecordItemComponents)
        m_componentIcons.clear();
}

void CBaseRecord::SetNumberCell(const wxString& number)
{
    SetCell(RecordItemNumber, RecordItemKind::Text);
    m_numberText = number;
}

void CBaseRecord::AddChild(std::unique_ptr<CBaseRecord> child)
{
    // Null is accepted so that CreateSectionRecord can pass on the result for a cue type without
    // rows unchecked.
    if (!child)
        return;
    // A plain pointer back to the owner: the parent holds its children, so it stays valid as long
    // as the child remains in the tree.
    child->m_parent = this;
    m_children.push_back(std::move(child));
}

void CBaseRecord::BuildCueCells(const wxString& number, int typeIcon, int page)
{
    // The advance and the component strip look at the cue: a page row's cue at its
    // page, a cue at its current page.
    CMainItem* cue = GetCue();
    const bool pageRow = m_pItem && !m_pItem->IsMediaItem() && m_pItem->GetCueType() == CueTypePageRow;
    const int lookPage = pageRow ? page : (cue ? cue->CurrentPage : -1);

    SetNumberCell(number);
    SetCell(RecordItemExpander, RecordItemKind::Base);
    SetCell(RecordItemPlay, RecordItemKind::Icon, IconPlay, -1);
    // A cue row asks for page 0, the first slide's advance kind; GetAdvanceIcon falls back to the
    // cue's own kind when there are no slides. The component strip below uses lookPage instead.
    SetCell(RecordItemAdvance, RecordItemKind::Icon, cue ? GetAdvanceIcon(cue, pageRow ? page : 0) : IconNone);
    SetCell(RecordItemType, RecordItemKind::Icon, typeIcon, -1);
    SetCell(RecordItemComponents, RecordItemKind::Icon, IconComponentStrip);
    if (cue)
        m_componentIcons = ComponentIcons(cue, lookPage);
    SetCell(RecordItemName, RecordItemKind::Edit, IconNone, page);
    SetThumbnailCell(page);
}

void CBaseRecord::SetThumbnailCell(int page)
{
    SetCell(RecordItemThumbnail, RecordItemKind::Thumbnail, IconNone, page);
    m_thumbnailPage = page;
}

bool CBaseRecord::ThumbnailAtOnce() const
{
    // Looking for the media files takes the disk: only rows that are painted ask.
    CMainItem* cue = GetCue();
    // The cheap tests come first, so a row without a picture cell never starts the search for
    // media files.
    return HasThumbnailCell() && cue && MustDrawAtOnce(cue, m_thumbnailPage);
}

void CBaseRecord::SetThumbnailSource(RecordThumbnailSource source)
{
    ThumbnailSource() = source;
}

const wxBitmap* CBaseRecord::GetThumbnail(wxWindow* window, int width, int height)
{
    if (!HasThumbnailCell())
        return nullptr;
    CMainItem* cue = GetCue();
    if (!cue)
        return nullptr;
    // The first paint asks; later paints ask again only while the picture is not made
    // (the cue keeps it once it is).
    const bool atOnce = !m_thumbnailAsked && ThumbnailAtOnce();
    // Set after atOnce was worked out from its old value. Only the first request can thus demand
    // immediate drawing; each later paint passes false and skips the media check.
    m_thumbnailAsked = true;
    if (ThumbnailSource())
        m_thumbnail = ThumbnailSource()(*cue, m_thumbnailPage, width, height, atOnce, window);
    else
        m_thumbnail = CPageItem(cue, m_thumbnailPage).GetThumbnail(window, width, height, atOnce);
    return m_thumbnail;
}

// ---------------------------------------------------------------- CSimpleRecord

CSimpleRecord::CSimpleRecord(RecordForm form, const wxString& number, CMainItem* cue) : CBaseRecord(form, cue, -1)
{
    // RefreshTexts called in here runs this class's own version, as the object is not yet more
    // than a CSimpleRecord. Cells a case does not set, such as the expander, keep the Base kind
    // and draw nothing.
    switch (form) {
    case RecordForm::Control:
        RefreshTexts();
        SetNumberCell(number);
        SetCell(RecordItemPlay, RecordItemKind::Icon, IconPlay, -1);
        SetCell(RecordItemAdvance, RecordItemKind::Icon, ControlAdvanceIcon(cue), -1);
        SetCell(RecordItemType, RecordItemKind::Icon, cue->GetIconType(), -1);
        SetCell(RecordItemThumbnail, RecordItemKind::Dummy, IconNone, -1);
        SetCell(RecordItemComponents, RecordItemKind::Dummy, IconNone, -1);
        SetCell(RecordItemName, RecordItemKind::Edit, IconNone, 0);
        break;
    case RecordForm::Comment:
        RefreshTexts();
        SetNumberCell(number);
        SetCell(RecordItemAdvance, RecordItemKind::Icon, IconNone, -1);
        SetCell(RecordItemType, RecordItemKind::Icon, IconComment, -1);
        SetCell(RecordItemThumbnail, RecordItemKind::Dummy, IconNone, -1);
        SetCell(RecordItemComponents, RecordItemKind::Dummy, IconNone, -1);
        SetCell(RecordItemName, RecordItemKind::Title, IconNone, -1);
        break;
    default:
        // A cue row takes the texts every row takes at first: in a section the cue's own
        // name and notes, else a paged type's first page note.
        m_form = RecordForm::Cue;
        CBaseRecord::RefreshTexts();
        // The name and picture cells work on page 0, although GetPage still answers -1 because
        // this is not a page row.
        BuildCueCells(number, cue->GetIconType(), 0);
        break;
    }
}

void CSimpleRecord::RefreshTexts()
{
    auto* cue = static_cast<CMainItem*>(m_pItem);
    if (!cue)
        return;
    m_strName = cue->GetName();
    // With a single page the note comes from that page, since no page row will show it: the page's
    // full text for note type 1, its display note otherwise. If the slide cannot be found, the old
    // note stays.
    if (cue->HasSubItems() && cue->GetPageCount() == 1) {
        const CVerse* first = SlideOf(cue, 0);
        if (first)
            m_strNote = first->NoteType == 1 ? first->GetPageText() : first->GetDisplayNote();
        return;
    }
    m_strNote = cue->GetNotesText();
}

// ---------------------------------------------------------------- CCompoundRecord

CCompoundRecord::CCompoundRecord(const wxString& number, CMainItem* cue) : CBaseRecord(RecordForm::PagedCue, cue, -1)
{
    // Set before RefreshTexts, which returns without touching the name when the cue has no
    // sub-items.
    m_strName = cue->GetName();
    RefreshTexts();
    SetNumberCell(number);
    SetCell(RecordItemExpander, RecordItemKind::Icon, IconExpander, -1);
    SetCell(RecordItemPlay, RecordItemKind::Icon, IconPlay, -1);
    SetCell(RecordItemAdvance, RecordItemKind::Icon, PagedAdvanceIcon(cue), -1);
    SetCell(RecordItemType, RecordItemKind::Icon, cue->GetIconType(), -1);
    SetCell(RecordItemThumbnail, RecordItemKind::Dummy, IconNone, -1);
    SetCell(RecordItemComponents, RecordItemKind::Dummy, IconNone, -1);
    SetCell(RecordItemName, RecordItemKind::Title, IconNone, -1);
}

CCompoundRecord::CCompoundRecord(const wxString& caption, std::unique_ptr<CPageItem> pageItem)
    : CBaseRecord(RecordForm::Page, pageItem.get(), pageItem->Index)
{
    // The base class was given the raw pointer and index before this move. The item itself does
    // not move, so m_pItem stays valid, and the cells built next can reach the cue through it.
    m_ownedPage = std::move(pageItem);
    m_pPageItem = m_ownedPage.get();
    // The type cell gets the blank icon, as the type is already shown on the cue's row above.
    BuildCueCells(caption, IconBlank, m_page);
    RefreshTexts();
}

CCompoundRecord::~CCompoundRecord() = default;

void CCompoundRecord::RefreshTexts()
{
    if (m_form == RecordForm::Page) {
        CMainItem* cue = GetCue();
        const CVerse* slide = SlideOf(cue, m_page);
        if (!slide)
            return;
        // Only marks the note as due; GetNote fetches it when the row is first asked for it.
        m_notePending = true;
        // A page with a title of its own shows that, any other the label the cue makes for this
        // page.
        if (slide->TitleType != 0)
            m_strName = slide->Title;
        else if (const auto* media = dynamic_cast<const CMediaItem*>(cue))
            m_strName = media->GetPageLabel(m_page, true);
        return;
    }
    auto* cue = static_cast<CMainItem*>(m_pItem);
    if (!cue || !cue->HasSubItems())
        return;
    // A cue that has shrunk to one page or none takes the base class texts, where the first page's
    // note can stand in. With more pages the row shows the cue's own notes, because each page row
    // has its own.
    if (cue->GetPageCount() <= 1) {
        CBaseRecord::RefreshTexts();
        return;
    }
    m_strName = cue->GetName();
    m_strNote = cue->GetNotesText();
}

// ---------------------------------------------------------------- CSectionRecord

CSectionRecord::CSectionRecord(const wxString& number, CMainItem* section)
    : CBaseRecord(RecordForm::Section, section, -1)
{
    // A section that has a Parent gets no texts from RefreshTexts, so the name is set here first.
    m_strName = section->GetName();
    RefreshTexts();
    SetNumberCell(number);
    SetCell(RecordItemExpander, RecordItemKind::Icon, IconExpander, -1);
    SetCell(RecordItemPlay, RecordItemKind::Icon, IconNone, -1);
    SetCell(RecordItemAdvance, RecordItemKind::Icon, SectionAdvanceIcon(section), -1);
    SetCell(RecordItemType, RecordItemKind::Icon, IconSection, -1);
    SetCell(RecordItemThumbnail, RecordItemKind::Dummy, IconNone, -1);
    SetCell(RecordItemComponents, RecordItemKind::Dummy, IconNone, -1);
    SetCell(RecordItemName, RecordItemKind::Title, IconNone, -1);
}

CSectionRecord::CSectionRecord(std::unique_ptr<CEndSectionItem> endItem)
    : CBaseRecord(RecordForm::End, endItem.get(), -1)
{
    m_ownedEnd = std::move(endItem);
    m_strName = m_ownedEnd->GetCaption();
    // Starts at the advance cell: number, expander and play keep the Base kind, and the five cells
    // from there on become Dummy so that the caption can span them.
    for (int i = RecordItemAdvance; i < kRecordItemCount; ++i)
        SetCell(i, RecordItemKind::Dummy, IconNone, -1);
}

CSectionRecord::~CSectionRecord() = default;

// ---------------------------------------------------------------- creation

std::unique_ptr<CBaseRecord> CreatePagedCueRecord(int number, CMainItem* cue)
{
    if (!cue)
        return nullptr;
    const wxString numberText = NumberText(number);
    const int pages = cue->GetPageCount();
    // One page needs no rows below it, so the cue is shown as a simple row with its picture.
    if (pages <= 1)
        return std::make_unique<CSimpleRecord>(RecordForm::Cue, numberText, cue);

    CStatusProgressScope progress(0, pages, "Do operation");
    auto record = std::make_unique<CCompoundRecord>(numberText, cue);
    int shown = 0;
    for (int i = 0; i < pages; ++i) {
        progress.Step(i);
        const CVerse* slide = SlideOf(cue, i);
        if (slide && !IsShownPage(*slide))
            continue;
        // The caption counts shown pages while the page item keeps the real index. If cue 7 has
        // three pages and the middle one is a blank sub-page, the rows read 7.1 and 7.2 but stand
        // for pages 0 and 2.
        const wxString caption = numberText + "." + NumberText(shown + 1);
        record->AddChild(std::make_unique<CCompoundRecord>(caption, std::make_unique<CPageItem>(cue, i)));
        ++shown;
    }
    return record;
}

std::unique_ptr<CBaseRecord> CreateRecordForCue(int number, CMainItem* cue)
{
    if (!cue)
        return nullptr;
    const wxString numberText = NumberText(number);
    switch (cue->GetCueType()) {
    case CueTypeImage:
    case CueTypeVideo:
    case CueTypeAnimation:
    case CueTypeWeb:
        return std::make_unique<CSimpleRecord>(RecordForm::Cue, numberText, cue);
    case CueTypeText:
    case CueTypeBible:
    case CueTypeLyric:
    case CueTypePowerPoint:
    case CueTypePDF:
        return CreatePagedCueRecord(number, cue);
    case CueTypeSound:
    case CueTypeScriptControl:
    case CueTypeSoundControl:
        return std::make_unique<CSimpleRecord>(RecordForm::Control, numberText, cue);
    case CueTypeComment:
        return std::make_unique<CSimpleRecord>(RecordForm::Comment, numberText, cue);
    // Sections end up here too; they are made by CreateSectionRecord.
    default:
        return nullptr;
    }
}

std::unique_ptr<CBaseRecord> CreateSectionRecord(int number, CMainItem* section)
{
    auto* s = dynamic_cast<CSectionItem*>(section);
    if (!s)
        return nullptr;
    auto record = std::make_unique<CSectionRecord>(NumberText(number), section);
    for (int i = 0; i < s->Children.GetSize(); ++i) {
        auto* child = static_cast<CMainItem*>(s->Children.GetAt(i));
        // Sections hold cues, not sections.
        if (child->GetCueType() == CueTypeSection)
            continue;
        // Numbers follow the child's place in the section: in section 5 the children are 6, 7, 8.
        // A child that gets no row still uses up its number, so the rows after it keep theirs.
        record->AddChild(CreateRecordForCue(number + i + 1, child));
    }
    // Added last and also for an empty section, so a section row has at least this one child. The
    // record takes over the new end item.
    record->AddChild(std::make_unique<CSectionRecord>(std::make_unique<CEndSectionItem>(section)));
    return record;
}
