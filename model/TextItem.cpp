/*
 * Keeps the pages of a text cue: cuts its text into slides, moves, copies and pastes them,
 * measures the text for the output and writes the cue to script archives. Layout runs through one
 * shared text control, so a method first loads a page or stanza there and then measures, saves or
 * reads it back; the next load replaces that content. Slides carry a Sub number that ties them
 * into stanzas: 1 starts one, 2 and up continue it, and 0 stands alone. The page size a layout was
 * made for is kept in TextData and compared with the present output to decide on a new layout.
 * Storing and loading must pass the same fields in the same order for each archive version.
 */
#include "model/TextItem.h"

#include "editor/TextControl.h"
#include "model/DBItem.h"
#include "model/LoadBudget.h"
#include "base/GlobalHelpers.h"
#include "platform/Archive.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr unsigned kNewTextCueTitle = 51946;   // "(new Text cue)"
constexpr unsigned kBlankPageName = 41739;     // "[Blank]"
constexpr unsigned kTextPageName = 60118;      // "Page"

// Multiplies before dividing, in floating point, and rounds halves away from zero: 725 twips at 96
// dpi over 1440 is 48.33 and gives 48. A zero divisor gives -1 instead of a division.
int MulDivRound(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return -1;
    const double v = static_cast<double>(a) * static_cast<double>(b) / static_cast<double>(c);
    return static_cast<int>(std::lround(v));
}

// Takes the name of the text file that goes beside an old script: the cue's name made
// safe, with ".rtf", numbered on while that name is in use. The name is taken by
// creating the file exclusively, so a file that appears meanwhile is never written
// over. Empty when no name can be taken.
wxString ClaimRtfFileName(const wxString& folder, const wxString& cueName)
{
    // A cue name can lose all its characters when made safe, and the file would then be called
    // just ".rtf"; "Text" takes its place.
    wxString base = MakeSafeFileName(cueName);
    if (base.empty())
        base = "Text";
    wxString path = wxFileName(folder, base + ".rtf").GetFullPath();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // This test only saves a pointless open. The exclusive create below decides who owns the
        // name.
        if (!FileExists(path)) {
            const int fd = ::open(path.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            // Only the name was wanted: the empty file stays on disk and holds it until the caller
            // writes over it or removes it.
            if (fd >= 0) {
                ::close(fd);
                return path;
            }
            // EEXIST means the name was taken between the test and the create, so the next number
            // is tried. Another error, such as a folder without write permission, would hardly go
            // away with a new number, so the search ends.
            if (errno != EEXIST)
                return wxString();
        }
        path = MakeNextNumberedFileName(path);
    }
    return wxString();
}

// Puts the old values of a member back when the scope ends (the record writers change
// the cue for a moment and must leave it as it was, also when writing fails).
template <class T>
class RestoreOnExit {
public:
    // Copies the value at construction, so the guard must be declared before the member is
    // changed, and the member must outlive the guard.
    explicit RestoreOnExit(T& ref) : m_ref(ref), m_old(ref) {}
    ~RestoreOnExit() { m_ref = m_old; }
    // A copied guard would put the old value back a second time, at the end of another scope.
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    T& m_ref;
    T m_old;
};

bool EndsWithLineFeed(const wxString& s)
{
    return !s.empty() && (s.Last() == '\n' || s.Last() == '\r');
}

// The records keep the text's source in the foreground: held in the cue, none, or a file.
int32_t TextSourceKindOf(const CMediaData& foreground)
{
    if (foreground.SourceType == kSourceEmbeddedText || foreground.SourceType == kSourceNone)
        return foreground.SourceType;
    // Whatever is neither embedded nor empty counts as a file and is reported as 0.
    return 0;
}

} // namespace

// Creates the control at the first call and gives the same one ever after. Callers share its text,
// selection and margins, so nothing left in it can be relied on once another method here has used
// it.
CTextControl& GetSharedTextControl()
{
    static std::unique_ptr<CTextControl> control = [] {
        auto c = std::make_unique<CTextControl>();
        c->Create(true, false);
        return c;
    }();
    return *control;
}

int GetOutputPageHeight()
{
    return CTextControl::ScreenAspectPageHeight();
}

// ---------------------------------------------------------------------------
// Construction

CTextItem::CTextItem() : CTextItem(CueTypeText)
{
    // The constructor delegated to has set the embedded source but made no page; a new text cue
    // gets one empty page that takes its background from the cue.
    CVerse slide(SlideText);
    slide.Background.SourceType = kSourceInheritCue;
    Slides.Add(slide);
    // Its one empty page is laid out for the present output: a new cue left as it is must
    // not be taken for one made for another shape when its script opens again.
    RecordFirstPageSize();
    Title = LoadResString(kNewTextCueTitle);
}

// Sets the source kind in both places that hold it, the foreground and StoredCueType, and leaves
// the slides empty.
CTextItem::CTextItem(int cueType) : CMediaItem(cueType), m_cueType(cueType)
{
    Foreground.SourceType = kSourceEmbeddedText;
    StoredCueType = kSourceEmbeddedText;
}

// ---------------------------------------------------------------------------
// Content and pages

void CTextItem::SetContent(const wxString& content, int32_t kind)
{
    // Kind 1 takes `content` as the text itself, -1 clears the cue, and another kind hands
    // `content` to the base class as the source. In each case the old slides go.
    StoredCueType = kind;
    if (kind == 1) {
        // The text lives in the slides, so the base class gets an empty string rather than a
        // second copy.
        CMediaItem::SetContent(wxString(), 1);
        Slides.RemoveAll();
        CVerse slide(SlideText);
        slide.Background.SourceType = kSourceInheritCue;
        slide.Text = content;
        Slides.Add(slide);
        CurrentPage = 0;
        int index = 0;
        // The whole text sits in one slide up to here; this cuts it into as many pages as it
        // needs.
        PaginateStanza(index, 3, 1);
    } else if (kind == -1) {
        CMediaItem::SetContent(wxString(), -1);
        Slides.RemoveAll();
    } else {
        CMediaItem::SetContent(content, kind);
        Slides.RemoveAll();
        // Pages are made only when the new source counts as text for the foreground layer;
        // otherwise the cue stays without slides.
        if (Foreground.GetCueTypeForLayer(CueTypeText, kLayerForeground) == CueTypeText) {
            CVerse slide(SlideText);
            slide.Background.SourceType = kSourceInheritCue;
            Slides.Add(slide);
            CurrentPage = 0;
            PaginateFile();
        }
    }
}

void CTextItem::PaginateFile()
{
    CTextControl& control = GetSharedTextControl();
    LoadPageIntoControl(control, TextPartPage, false, 0);
    const int type = control.GetFileType();
    // The same four file types for which LoadPageIntoControl applies the cue's own formats.
    if (type == 3 || type == 4 || type == 8 || type == 9) {
        // The trailing line feeds but one go together: one at a time, a file of line
        // feeds would be moved once for each.
        const wxString plain = control.GetText(FileTypeWideText, false);
        size_t feeds = 0;
        while (feeds < plain.length() && plain[plain.length() - 1 - feeds] == '\n')
            ++feeds;
        // One line feed is kept. A text ending in three has feeds = 3, and the range deleted is
        // its last two characters.
        if (feeds >= 2)
            control.DeleteText(control.GetTextLength() - long(feeds - 1), control.GetTextLength());
    }
    // The margins take part in the line and page breaks, so they are set before the pages are
    // counted.
    PageMargins margins{TextData.LeftIndent, TextData.TopIndent, TextData.RightIndent, TextData.BottomIndent};
    control.SetPageMargins(margins);
    // The text is laid out once, and only as far as the last page kept: each page's plain
    // text is its part of that layout. Laying the rest out again for every page cut off
    // held the window for minutes on a file of some thousand pages.
    const int laidOut = control.CountPagesUpTo(kMaxFilePages + 1);
    const int pages = std::min(laidOut, kMaxFilePages);
    if (laidOut > pages) {
        std::fprintf(stderr, "cantivo: text file cut: %s: only its first %d pages are shown, from character %ld of %ld on it is left out\n",
                     static_cast<const char*>(Foreground.Path.utf8_str()), pages, control.GetPageStart(pages),
                     control.GetTextLength());
    }
    Slides.RemoveAll();
    for (int page = 0; page < pages; ++page) {
        CVerse slide(SlideText);
        slide.Background.SourceType = kSourceInheritCue;
        // A page's text runs from its start to the start of the next. For the last page of a cut
        // file, that next start belongs to the extra page laid out above.
        control.SetSel(control.GetPageStart(page), control.GetPageStart(page + 1));
        // These slides hold plain text only; for display LoadPageIntoControl reads the file again
        // and does not use them.
        slide.Text = control.GetText(FileTypeText8, true).Strip(wxString::both);
        Slides.Add(slide);
    }
    // The control is shared, so the selection moved by the loop is reset for the next user.
    control.SetSel(0, 0);
    control.SetViewMode(ViewModeEdit);
}

void CTextItem::SetControlPage(CTextControl& control) const
{
    control.SetPageToScreenAspect(
        PageMargins{TextData.LeftIndent, TextData.TopIndent, TextData.RightIndent, TextData.BottomIndent});
}

int CTextItem::AlignVertically(CTextControl& control, PageMargins& margins) const
{
    // 1 puts the text at the bottom and 2 in the middle; other values leave it at the top, with an
    // offset of 0.
    if (TextData.AlignmentVert != 1 && TextData.AlignmentVert != 2)
        return 0;
    // With a page height of 9000, indents of 500 and a text height of 2000, 6000 is free. Bottom
    // alignment makes the top margin 6500; centring halves the free height and makes it 3500.
    int free = GetOutputPageHeight() - margins.top - margins.bottom - control.GetTextHeight();
    if (TextData.AlignmentVert == 2)
        free /= 2;
    margins.top += free;
    // The text fits above the bottom indent, so a bottom margin shrunk below zero (the
    // free height is mostly more than the indent) is no margin: the control refuses a
    // negative one, and the words would stay at the top.
    margins.bottom = std::max(0, margins.bottom - free);
    control.SetPageMargins(margins);
    return free;
}

int CTextItem::LoadPageIntoControl(CTextControl& control, int /*part*/, bool /*plain*/, int /*flags*/)
{
    // The page must have its size and indents before text goes in, because the vertical alignment
    // below measures the text as laid out on it. The result is the distance the text was moved
    // down, which GetTextRect adds to the top edge.
    SetControlPage(control);
    const int type = GetCueType();
    // Bible and lyric cues take their text from the slides whatever the foreground source is.
    if (Foreground.SourceType != kSourceEmbeddedText && type != CueTypeBible && type != CueTypeLyric) {
        if (Foreground.SourceType == kSourceFile && wxFileName::FileExists(Foreground.Path)) {
            // A file that cannot be read leaves the control empty, not with the text it held.
            if (!control.LoadFile(Foreground.Path))
                control.DeleteText(0, -1);
            const int ft = control.GetFileType();
            // Files of these types get the cue's character and paragraph format over their whole
            // text; other types are left as loaded.
            if (ft == 3 || ft == 9 || ft == 4 || ft == 8)
                control.FormatRange(TextData.cf, TextData.pf, 0, -1);
        }
        return 0;
    }
    // A negative CurrentPage, meaning no current page, is read as the first page.
    const int page = std::max(CurrentPage, 0);
    if (Slides.IsEmpty() || page >= Slides.GetSize())
        return 0;
    const CVerse& slide = Slides[page];
    if (!slide.Text.empty())
        control.AddText(slide.Text, false, slide.LastBreak != 0, 0, false);
    PageMargins margins = control.GetPageMargins();
    return AlignVertically(control, margins);
}

void CTextItem::SavePageFromControl(CTextControl& control, int /*part*/)
{
    const int page = std::max(CurrentPage, 0);
    if (page >= Slides.GetSize())
        return;
    CVerse& slide = Slides[page];
    slide.Text = control.GetText(FileTypeRtf, false);
    // Whether the text ended in a line break is kept beside the RTF, and LoadPageIntoControl hands
    // it back to AddText when the page is loaded again.
    slide.LastBreak = EndsWithLineFeed(control.GetText(FileTypeWideText, false)) ? 1 : 0;
    RecordFirstPageSize();
}

bool CTextItem::IsPartShownOnPage(int, int) const
{
    return false;
}

wxString CTextItem::GetPageLabel(int page, bool) const
{
    if (page < 0 || page >= Slides.GetSize())
        return wxString();
    const CVerse& slide = Slides[page];
    wxString label;
    if (slide.SlideType == SlideBlank)
        label = LoadResString(kBlankPageName);
    else if (slide.SlideType == SlideText)
        label = LoadResString(kTextPageName);
    // Pages count from 0 inside and from 1 in the label: a text page at index 2 reads "Page 3".
    return label + wxString::Format(" %d", page + 1);
}

void CTextItem::ClearSpecialPageNoteTypes()
{
    for (CVerse& slide : Slides)
        if (slide.IsTitleOrBlank() && slide.NoteType == 1)
            slide.NoteType = 0;
}

void CTextItem::ClampCurrentPage()
{
    // With no slides this gives -1, which the loading and pasting methods read as no current page.
    if (CurrentPage >= Slides.GetSize())
        CurrentPage = Slides.GetSize() - 1;
}

int CTextItem::Repaginate(int flags, int mode)
{
    if (!Slides.IsEmpty()) {
        // Pagination starts at the first slide. It may leave fewer slides than before, so the
        // current page is clamped afterwards.
        int index = 0;
        PaginateStanza(index, flags, mode);
        ClampCurrentPage();
    }
    // Records the shape this layout was made for, also when there are no slides; without it
    // NeedsRepagination would go on asking for a new layout.
    TextData.SizeScreenX = PageWidthTwips;
    TextData.SizeScreenY = GetOutputPageHeight();
    return TextData.SizeScreenY;
}

bool CTextItem::NeedsRepagination() const
{
    const int type = GetCueType();
    // A width of 0 means no size was recorded. This needs its own test, since 0 by 0 would pass
    // the comparison of shapes below as equal.
    if ((Foreground.SourceType == kSourceEmbeddedText || type == CueTypeBible || type == CueTypeLyric) &&
        GetPageCount() >= 1 && TextData.SizeScreenX == 0)
        return true;
    // Compares width to height by cross multiplication, so only the shape counts. A recorded 7200
    // by 4050 matches 14400 by 8100, as both products are 58320000; 14400 by 10800 does not. The
    // products are taken in 64 bits because twip sizes multiplied can pass the 32-bit range.
    return int64_t(TextData.SizeScreenX) * GetOutputPageHeight() != int64_t(TextData.SizeScreenY) * PageWidthTwips;
}

void CTextItem::RepaginateIfNeeded()
{
    if (NeedsRepagination())
        Repaginate(0, 1);
}

wxString CTextItem::GetStanzaText(int firstPage)
{
    // Gathers the stanza in the shared control, the first page replacing its text and the later
    // ones appended, and reads the whole back as RTF. SaveTextAsRtf calls this only for what it
    // leaves in the control.
    CTextControl& control = GetSharedTextControl();
    if (firstPage < 0 || firstPage >= Slides.GetSize())
        return wxString();
    int start = firstPage;
    // A blank page that opens the stanza has no text to give, so gathering begins with the page
    // after it.
    if (Slides[start].IsBlankSub1())
        ++start;
    if (start >= Slides.GetSize())
        return wxString();
    const CVerse& first = Slides[start];
    // The first page's FirstBlank flag is passed on only when its text is RTF.
    if (first.Text.StartsWith("{\\rtf1"))
        control.AddText(first.Text, false, first.LastBreak != 0, first.NextSymbol, first.FirstBlank != 0);
    else
        control.AddText(first.Text, false, first.LastBreak != 0, first.NextSymbol, false);
    for (int j = start + 1; j < Slides.GetSize(); ++j) {
        const CVerse& s = Slides[j];
        // The stanza ends at a title or blank page, or at a page that starts a new stanza or
        // stands alone.
        if (s.IsTitleOrBlank() || s.Sub < 2)
            break;
        control.AddText(s.Text, true, s.LastBreak != 0, s.NextSymbol, s.FirstBlank != 0);
    }
    return control.GetText(FileTypeRtf, false);
}

TextRect CTextItem::GetTextMargins() const
{
    return TextRect{TextData.LeftIndent, TextData.TopIndent, TextData.RightIndent, TextData.BottomIndent};
}

TextRect CTextItem::GetTextRect(int widthPixels, int dpi)
{
    CTextControl& control = GetSharedTextControl();
    // Loads the current page so that it can be measured; `offset` is what vertical alignment added
    // above the text.
    const int offset = LoadPageIntoControl(control, TextPartPage, false, 0);
    const int textWidth = control.GetTextWidth();
    const int textHeight = control.GetTextHeight();
    TextRect r = GetTextMargins();
    int shift = 0;
    // An alignment counts only when its mask bit is set; otherwise the text is taken as left
    // aligned.
    const int alignment = (TextData.pf.dwMask & PFM_ALIGNMENT) ? TextData.pf.wAlignment : PFA_LEFT;
    // The margins describe the text area and the text may be narrower. With a page width of 14400,
    // indents of 720 and a text width of 4000, centring shifts the left edge by 4480 and right
    // alignment by 8960.
    if (alignment == PFA_CENTER)
        shift = (PageWidthTwips - r.right - r.left - textWidth) / 2;
    else if (alignment == PFA_RIGHT)
        shift = PageWidthTwips - r.right - r.left - textWidth;
    r.left += shift;
    r.top += offset;
    r.right = r.left + textWidth;
    r.bottom = r.top + textHeight;
    // Twips to pixels of the output monitor, then to the requested width.
    const int fullWidth = MulDivRound(PageWidthTwips, dpi, 1440);
    auto scale = [&](int v) { return MulDivRound(MulDivRound(v, dpi, 1440), widthPixels, fullWidth); };
    return TextRect{scale(r.left), scale(r.top), scale(r.right), scale(r.bottom)};
}

bool CTextItem::SaveTextAsRtf(const wxString& path, int fileType)
{
    CTextControl& control = GetSharedTextControl();
    SetControlPage(control);
    // Called for its effect: it leaves the stanza that begins at page 0 in the control, which
    // SaveFile then writes.
    GetStanzaText(0);
    // The page size, indents and background colour are given to the control as save settings, so
    // they must be set before SaveFile runs.
    control.SetSaveSetting(0, PageWidthTwips);
    control.SetSaveSetting(1, GetOutputPageHeight());
    control.SetSaveSetting(2, TextData.LeftIndent);
    control.SetSaveSetting(3, TextData.TopIndent);
    control.SetSaveSetting(4, TextData.RightIndent);
    control.SetSaveSetting(5, TextData.BottomIndent);
    control.SetSaveSetting(7, Background.SourceType != kSourceNone ? Background.BackgroundColor : 0);
    return control.SaveFile(path, fileType) != 0;
}

bool CTextItem::CanEditCurrentPage() const
{
    if (CurrentPage < 0 || CurrentPage >= Slides.GetSize())
        return false;
    const CVerse& slide = Slides[CurrentPage];
    // Every page of a cue that holds its own text can be edited, a lyric only at the start of a
    // stanza. In the remaining cases it must be a title or blank page that does not open a stanza.
    if (GetCueType() == CueTypeText && Foreground.SourceType == kSourceEmbeddedText)
        return true;
    if (GetCueType() == CueTypeLyric && slide.StartsStanza())
        return true;
    return slide.IsTitleOrBlank() && slide.Sub != 1;
}

// ---------------------------------------------------------------------------
// Stanza bookkeeping

int CTextItem::GetContinuationCount(int page) const
{
    // Counts the pages after the given one, not the whole stanza. With Sub numbers 1, 2, 3, 1,
    // page 0 gives 2, page 1 gives 1 and page 3 gives 0.
    if (page < 0 || page >= Slides.GetSize() || Slides[page].Sub == 0)
        return 0;
    int count = 0;
    for (int i = page + 1; i < Slides.GetSize() && Slides[i].Sub >= 2; ++i)
        ++count;
    return count;
}

int CTextItem::FindStanzaStart(int page) const
{
    // A page that starts a stanza or stands alone also gives -1, so callers must take -1 as "not a
    // continuation" and not as an error.
    if (page < 0 || page >= Slides.GetSize() || Slides[page].Sub < 2)
        return -1;
    for (int i = page - 1; i >= 0; --i)
        if (Slides[i].Sub == 1)
            return i;
    return -1;
}

void CTextItem::GetStanzaRange(int& first, int& end) const
{
    // The range is half open and begins as the current page alone. With no current page it lies
    // outside the slides, so callers have to check its bounds.
    first = CurrentPage;
    end = first + 1;
    if (first < 0 || first >= Slides.GetSize())
        return;
    const CVerse& slide = Slides[first];
    if ((slide.IsTitleOrBlank() && slide.Sub != 1) ||
        (GetCueType() == CueTypeText && Foreground.SourceType == kSourceEmbeddedText) || slide.Sub == 0)
        return;
    // Only lyric pages are widened to their stanza; pages of other cues are copied one at a time.
    if (GetCueType() != CueTypeLyric)
        return;
    const int start = FindStanzaStart(first);
    if (start >= 0)
        first = start;
    end = first + 1;
    while (end < Slides.GetSize() && Slides[end].Sub > 1 && !Slides[end].IsTitleOrBlank())
        ++end;
}

// ---------------------------------------------------------------------------
// Moving and copying pages

void CTextItem::CopySlides(CVerseArray& target, const CVerseArray& source, int first, int count, int limit)
{
    // A negative or too large `limit` means the end of the target.
    if (limit < 0 || limit > target.GetSize())
        limit = target.GetSize();
    for (int i = 0; i < count && first + i < source.GetSize(); ++i) {
        if (first + i < 0)
            continue;
        // The sum comes to limit + i, so the slides keep their order: first 2, count 3 and limit 1
        // put source slides 2, 3 and 4 at target positions 1, 2 and 3.
        const int at = std::clamp((limit - first) + first + i, 0, target.GetSize());
        target.InsertAt(at, source[first + i]);
    }
}

void CTextItem::InsertSlides(int index, const CVerseArray* slides)
{
    if (!slides || index < 0)
        throw CInvalidArgException();
    const CVerseArray copy = *slides;   // the array may be this cue's own
    // An index past the end appends, while a negative one has already thrown.
    index = std::min(index, Slides.GetSize());
    for (int i = 0; i < copy.GetSize(); ++i)
        Slides.InsertAt(index + i, copy[i]);
}

void CTextItem::MoveSlide(int from, int to)
{
    // `to` is a position between slides as they stand before the move, so the slide count itself
    // is allowed and means the end.
    if (from < 0 || from >= Slides.GetSize() || to < 0 || to > Slides.GetSize())
        throw CInvalidArgException();
    const CVerse slide = Slides[from];
    Slides.InsertAt(to, slide);
    // The copy goes in first, which pushes the original up by one if it was put before it. Moving
    // slide 0 of A B C D to 2 gives A B A C D, and removing index 0 leaves B A C D.
    Slides.RemoveAt(to < from ? from + 1 : from);
}

void CTextItem::MoveStanza(int from, int to)
{
    if (from < 0 || from >= Slides.GetSize())
        throw CInvalidArgException();
    // The run reaches up to the next page that starts a stanza, so continuation pages travel with
    // their first page.
    int end = from + 1;
    while (end < Slides.GetSize() && !Slides[end].StartsStanza())
        ++end;
    const int count = end - from;
    if (to >= from && to <= end)
        return;   // into itself: nothing moves
    std::vector<CVerse> run;
    for (int i = from; i < end; ++i)
        run.push_back(Slides[i]);
    Slides.RemoveAt(from, count);
    // `to` was counted with the run still in place. A run of two pages from 0 moved to 5 is
    // therefore inserted at 3 once it has been removed.
    int at = to > from ? to - count : to;
    at = std::clamp(at, 0, Slides.GetSize());
    for (int i = 0; i < count; ++i)
        Slides.InsertAt(at + i, run[size_t(i)]);
}

void CTextItem::MovePage(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= Slides.GetSize())
        return;
    // Pages of a text cue move singly; the stanza rules below do not concern them.
    if (GetCueType() == CueTypeText) {
        MoveSlide(from, std::min(to, Slides.GetSize()));
        return;
    }
    // FindStanzaStart gives -1 for a page that starts a stanza or stands alone. Such a page is
    // refused a target among the continuation pages of a stanza, which the move would split.
    if (FindStanzaStart(from) != FindStanzaStart(std::min(to, Slides.GetSize() - 1)))
        return;
    const CVerse& slide = Slides[from];
    if (slide.Sub > 1)
        return;
    // In a Bible cue verses, text pages and pages that open a stanza keep their place.
    if (GetCueType() == CueTypeBible &&
        (slide.SlideType == SlideBibleVerse || slide.SlideType == SlideText || slide.Sub == 1))
        return;
    MoveStanza(from, std::min(to, Slides.GetSize()));
}

void CTextItem::MovePages(int from, int to, bool copy)
{
    if (from < 0 || from >= Slides.GetSize() || to < 0)
        throw CInvalidArgException();
    int end = from + 1;
    while (end < Slides.GetSize() && !Slides[end].StartsStanza())
        ++end;
    const int count = end - from;
    const int oldCurrent = CurrentPage;
    // The pages are copied out first, because removing or inserting shifts the slides they would
    // be read from.
    std::vector<CVerse> run;
    for (int i = from; i < end; ++i)
        run.push_back(Slides[i]);
    int at = std::min(to, Slides.GetSize());
    if (!copy) {
        // A target at either edge of the run passes this test and ends with the pages where they
        // were: for a target at `end`, the count is taken off again and gives `from`.
        if (at > from && at < end)
            return;   // into itself
        Slides.RemoveAt(from, count);
        if (at >= end)
            at -= count;
    }
    for (int i = 0; i < count; ++i)
        Slides.InsertAt(at + i, run[size_t(i)]);
    // After a move the current page stays on the same slide if that was in the run: with pages 2
    // and 3 moved to 0, current page 3 becomes 1. Otherwise, and after each copy, the first page
    // inserted becomes current.
    if (!copy && oldCurrent >= from && oldCurrent < end)
        CurrentPage = at + (oldCurrent - from);
    else
        CurrentPage = at;
}

std::vector<uint8_t> CTextItem::CopyPagesToClipboard() const
{
    int first = 0, end = 0;
    GetStanzaRange(first, end);
    CVerseArray temp;
    for (int i = std::max(first, 0); i < end && i < Slides.GetSize(); ++i)
        temp.Add(Slides[i]);
    return CopySlidesToGlobal(temp, GetCueType());
}

bool CTextItem::CanPastePages(const std::vector<uint8_t>& block) const
{
    if (block.empty())
        return false;
    CVerseArray slides;
    int32_t sourceType = -1;
    try {
        // Reading the block is the only way to judge it, and a damaged one throws; here that just
        // means it cannot be pasted.
        ReadSlidesFromGlobal(block, slides, sourceType);
    } catch (const CArchiveException&) {
        return false;
    }
    if (slides.IsEmpty())
        return false;
    // Pages of another cue type are refused, except a single title or blank page.
    if (sourceType != GetCueType() && !(slides.GetSize() == 1 && slides[0].IsTitleOrBlank()))
        return false;
    switch (GetCueType()) {
    case CueTypeText:
        return slides[0].SlideType != SlideTitle;
    case CueTypeLyric: case CueTypeBible:
        // Pasted pages must begin with the start of a stanza, or their continuation pages would
        // join whatever stanza stands before them.
        return slides[0].StartsStanza();
    default:
        return false;
    }
}

void CTextItem::PastePagesFromClipboard(const std::vector<uint8_t>& block)
{
    if (block.empty())
        return;
    CVerseArray slides;
    int32_t sourceType = -1;
    // Throws on a damaged block and does not compare cue types, so CanPastePages should be asked
    // first.
    ReadSlidesFromGlobal(block, slides, sourceType);
    if (slides.IsEmpty())
        return;
    // Pages go in after the current one. Without a current page this gives 1, which is cut to 0
    // below when the cue has no slides.
    int at = std::max(CurrentPage, 0) + 1;
    if (sourceType == CueTypeLyric && CurrentPage >= 0 && CurrentPage < Slides.GetSize() &&
        Slides[CurrentPage].Sub != 0) {
        // Lyric pages must not split a stanza, so the position moves behind its last page. With
        // Sub numbers 1, 2, 3, 1 and current page 0, pasting happens at 3 and not at 1.
        int start = Slides[CurrentPage].Sub >= 2 ? FindStanzaStart(CurrentPage) : CurrentPage;
        if (start < 0)
            start = CurrentPage;
        at = start + 1;
        while (at < Slides.GetSize() && Slides[at].Sub > 1 && !Slides[at].IsTitleOrBlank())
            ++at;
    }
    at = std::min(at, Slides.GetSize());
    InsertSlides(at, &slides);
    CurrentPage = at;
}

namespace {

// Both functions are empty until SetPageClipboard is called; until then copying and pasting
// through the system clipboard report false.
struct PageClipboard {
    CTextItem::PageClipboardPut put;
    CTextItem::PageClipboardGet get;
};
PageClipboard& SystemPageClipboard()
{
    static PageClipboard clipboard;
    return clipboard;
}

} // namespace

void CTextItem::SetPageClipboard(PageClipboardPut put, PageClipboardGet get)
{
    SystemPageClipboard() = {std::move(put), std::move(get)};
}

bool CTextItem::CopyPagesToSystemClipboard() const
{
    const PageClipboard& clipboard = SystemPageClipboard();
    return clipboard.put && clipboard.put(CopyPagesToClipboard());
}

bool CTextItem::CanPastePagesFromSystemClipboard() const
{
    const PageClipboard& clipboard = SystemPageClipboard();
    return clipboard.get && CanPastePages(clipboard.get());
}

bool CTextItem::PastePagesFromSystemClipboard()
{
    const PageClipboard& clipboard = SystemPageClipboard();
    if (!clipboard.get)
        return false;
    // Fetched once and used for both the check and the paste, so the block pasted is the one that
    // was checked, even if the clipboard changes in between.
    const std::vector<uint8_t> block = clipboard.get();
    // A block this cue does not take (or a damaged one) pastes nothing.
    if (!CanPastePages(block))
        return false;
    PastePagesFromClipboard(block);
    return true;
}

// ---------------------------------------------------------------------------
// Templates and multiple selection

void CTextItem::ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                              uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                              bool fromTemplateRun)
{
    // The layout is left alone only in a template run that does not apply now. It is copied before
    // the pages are cut again, because the new cut must follow the new indents and formats.
    if (templ && templ->IsMediaItem() && (applyNow || !fromTemplateRun)) {
        const auto& t = static_cast<const CMediaItem&>(*templ);
        ApplyTextLayoutTemplate(TextData, foregroundFlags, t.TextData);
    }
    // Only text held in the cue is cut into pages here; a text file keeps its own.
    if ((foregroundFlags & 4) && !IsDBItem() && Foreground.SourceType == kSourceEmbeddedText && fromTemplateRun &&
        applyNow)
        Repaginate(2, 1);
    CMediaItem::ApplyTemplate(flags, foregroundFlags, backgroundFlags, soundtrackFlags, templ, applyNow,
                              fromTemplateRun);
}

int CTextItem::MergeSettings(CMainItem& other, bool collect, int applyPagination)
{
    // The base class is told not to paginate, as that is done below with the text cue's own
    // method.
    const int result = CMediaItem::MergeSettings(other, collect, 0);
    if (collect) {
        // A cue used for collecting stands for the settings shared by the selection, so it keeps
        // no pages of its own.
        Slides.RemoveAll();
    } else if (applyPagination && (result & 3) && other.IsTextItem()) {
        static_cast<CTextItem&>(other).Repaginate(result & 2, 1);
    }
    return result;
}

// ---------------------------------------------------------------------------
// Binary record

wxString MakeOldPageCaption(const CVerse& slide)
{
    wxString text = slide.GetPageText();
    text.Trim(true).Trim(false);
    // The pair goes first: replacing the single line feeds before it would leave the carriage
    // returns behind. "One\r\nTwo" becomes "One / Two".
    text.Replace("\r\n", " / ");
    text.Replace("\n", " / ");
    if (text.length() > 80)
        text = text.Left(80) + " ... ";
    return text;
}

void CTextItem::StoreTextPart(CArchive& ar, int version) const
{
    // The path exchange serves both directions and needs a cue it may change, although nothing is
    // meant to change while storing.
    auto& self = const_cast<CTextItem&>(*this);
    if (version < 30) {
        self.Background.SerializeSourcePath(ar, &self, kLayerBackground);
        ar << TextData.TopIndent;
        StoreCharFormat(TextData.cf, ar, version);
        // The old form has no left and right text indents of its own, so they travel in the
        // paragraph record. A copy is used to leave the cue's own paragraph format alone.
        ParaFormatRecord pf = TextData.pf;
        pf.dxStartIndent = TextData.LeftIndent;
        pf.dxRightIndent = TextData.RightIndent;
        StoreParaFormat(pf, ar, version);
        if (version >= 20) {
            ar.WriteCount(static_cast<uint64_t>(Slides.GetSize()));
            for (const CVerse& slide : Slides)
                ar << MakeOldPageCaption(slide);
        } else {
            // Below version 20 only the number of pages is stored, followed by three zeros that
            // the loader reads and drops.
            ar << static_cast<int32_t>(Slides.GetSize()) << int32_t{0} << int32_t{0} << int32_t{0};
        }
        StoreTextEffect(TextData.Effect, ar, version);
    }
    if (version >= 20)
        ar << AutoExpand << AutoCollapse << NotShowOneSubcue;
    if (version >= 25) {
        // Five values follow the play count, a flag that is 1 when the count is 0 and four zeros;
        // LoadTextPart skips exactly five.
        ar << Background.PlayTimes << int32_t(Background.PlayTimes == 0 ? 1 : 0);
        ar << int32_t{0} << int32_t{0} << int32_t{0} << int32_t{0};
    }
}

void CTextItem::LoadTextPart(CArchive& ar, int version)
{
    if (version < 30) {
        Background.SerializeSourcePath(ar, this, kLayerBackground);
        ar >> TextData.TopIndent;
        LoadCharFormat(TextData.cf, ar, version);
        // The whole paragraph record must be read to keep the archive in step, but only its
        // indents and alignment are taken over.
        ParaFormatRecord pf = TextData.pf;
        LoadParaFormat(pf, ar, version);
        TextData.LeftIndent = pf.dxStartIndent;
        TextData.RightIndent = pf.dxRightIndent;
        TextData.pf.wAlignment = pf.wAlignment;
        Slides.RemoveAll();
        if (version >= 20) {
            const uint64_t count = ar.ReadCount();
            // The count comes from the file, so it is checked before a single slide is made.
            if (count > uint64_t(CVerseArray::kMaxStoredSlides))
                throw CArchiveException(CArchiveException::genericException);
            ar.EnsureAvailable(count);   // every caption is at least its length byte
            CLoadBudget::Charge(count);
            for (uint64_t i = 0; i < count; ++i) {
                CVerse slide(SlideText);
                slide.Background.SourceType = kSourceInheritCue;
                ar >> slide.Text;
                Slides.Add(slide);
            }
        } else {
            int32_t pages = 0, unused = 0;
            ar >> pages >> unused >> unused >> unused;
            if (pages < 0 || pages > CVerseArray::kMaxStoredSlides)
                throw CArchiveException(CArchiveException::genericException);
            // The pages take no bytes of the file: the file's budget bounds them.
            CLoadBudget::ChargeUnbacked(uint64_t(std::max(pages, 1)));
            // The cue gets one page even when the record says none.
            for (int i = 0; i < std::max(pages, 1); ++i) {
                CVerse slide(SlideText);
                slide.Background.SourceType = kSourceInheritCue;
                Slides.Add(slide);
            }
        }
        LoadTextEffect(TextData.Effect, ar, version);
    }
    if (version >= 20)
        ar >> AutoExpand >> AutoCollapse >> NotShowOneSubcue;
    if (version >= 25) {
        int32_t unused = 0;
        ar >> Background.PlayTimes;
        for (int i = 0; i < 5; ++i)
            ar >> unused;
    }
}

void CTextItem::Store(CArchive& ar, int version) const
{
    auto& self = const_cast<CTextItem&>(*this);
    // Old script files cannot hold the text itself: it goes to a rich-text file beside
    // the script, which the cue then names for the length of the store.
    RestoreOnExit<wxString> keepPath(self.Foreground.Path);
    // Both guards stand before the condition, so path and source are put back after the last write
    // below, or when a write throws.
    RestoreOnExit<int32_t> keepKind(self.Foreground.SourceType);
    // The text can go beside the script only if the archive has a file, as the folder comes from
    // its path. If that fails, the cue is stored with its source unchanged.
    if (version < 30 && GetCueType() == CueTypeText && Foreground.SourceType == kSourceEmbeddedText && ar.GetFile()) {
        const wxString scriptPath = ar.GetFile()->GetFilePath();
        if (!scriptPath.empty()) {
            const wxString folder = wxFileName(scriptPath).GetPath();
            const wxString path = ClaimRtfFileName(folder, GetName());
            if (!path.empty()) {
                if (self.SaveTextAsRtf(path, FileTypeRtf)) {
                    self.Foreground.Path = path;
                    self.Foreground.SourceType = kSourceFile;
                } else {
                    ::unlink(path.fn_str());   // only the empty file claimed above
                }
            }
        }
    }
    // The base record comes first and the text part second; Load reads them in the same order.
    CMediaItem::Store(ar, version);
    StoreTextPart(ar, version);
}

void CTextItem::Load(CArchive& ar, int version)
{
    CMediaItem::Load(ar, version);
    LoadTextPart(ar, version);
    // Set after the foreground has been read, since the kind is derived from its source and the
    // text part does not store it.
    StoredCueType = TextSourceKindOf(Foreground);
}

pugi::xml_node CTextItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                      const XmlExchangeContext& ctx)
{
    pugi::xml_node node = CMediaItem::ExchangeXml(name, save, parent, ctx);
    // Loading from XML brings a new foreground source, so the kind is worked out again as in Load;
    // saving changes nothing.
    if (!save)
        StoredCueType = TextSourceKindOf(Foreground);
    return node;
}
