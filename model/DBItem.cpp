/*
 * Handles cues whose text is spread over slides, with optional title and blank screens and a
 * header, footer and title-screen part. A part is a list of tags plus the RTF text made from them;
 * a text control builds the text, refreshes its fields and measures its height, and those heights
 * set the room left for a slide's words. Formatting runs load slides one by one into a shared
 * control, steering by CurrentPage and restoring it at the end. Template runs and merged settings
 * can cut the pages anew, after which AddScreens adds missing screens. The same state is also
 * exchanged with XML, archives and profiles.
 */
#include "model/DBItem.h"

#include "editor/TextControl.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "base/XmlExchange.h"
#include "platform/Archive.h"
#include "platform/Profile.h"

#include <algorithm>
#include <utility>

namespace {

bool EndsWithLineFeed(const wxString& s)
{
    // The empty test comes first because an empty string has no last character to look at.
    return !s.empty() && (s.Last() == '\n' || s.Last() == '\r');
}

// When loading, a record without the part's element raises an exception instead of going on with
// the values the part had before. Unlike SerializePart, this exchanges neither the tags nor
// Height.
void ExchangePartXml(CTextTagArray& part, const char* name, bool save, pugi::xml_node node)
{
    pugi::xml_node element = ExchangeXmlNode(name, save, node);
    if (!element)
        throw CArchiveException(CArchiveException::genericException);
    ExchangeXmlString(part.RTFText, "RTFText", save, element);
    ExchangeIntProperty(part.Placement, "Placement", save, element, true);
    ExchangeIntProperty(part.BreakOnLastPos, "BreakOnLastPos", save, element, true);
}

// The archive stores no field names, so both branches must name the same fields in the same order;
// changing one side alone shifts everything read after it.
void SerializePart(CArchive& ar, CTextTagArray& part)
{
    SerializeString(ar, part.RTFText);
    part.Serialize(ar);
    if (ar.IsStoring())
        ar << part.Height << part.Placement << part.BreakOnLastPos;
    else
        ar >> part.Height >> part.Placement >> part.BreakOnLastPos;
}

} // namespace

CDBItem::CDBItem(int cueType) : CTextItem(cueType) {}

// The part heights are bounded along with the base's values because LoadPageIntoControl adds and
// subtracts them when it works out margins.
void CDBItem::BoundLayoutValues()
{
    CTextItem::BoundLayoutValues();
    for (CTextTagArray* part : {&Header, &Footer, &TitleScreen})
        part->Height = ClampLayoutTwips(part->Height);
}

// Compares the parts, the split mode and the screen settings; the slides are not looked at.
bool CDBItem::SameDBPart(const CDBItem& o) const
{
    return Header == o.Header && Footer == o.Footer && TitleScreen == o.TitleScreen && SplitMode == o.SplitMode &&
           IncludeTitleScreen == o.IncludeTitleScreen && IncludeBlankScreen == o.IncludeBlankScreen &&
           IncludeBlankScreenTop == o.IncludeBlankScreenTop;
}

CTextTagArray* CDBItem::GetPart(int part)
{
    switch (part) {
    case TextPartHeader: return &Header;
    case TextPartFooter: return &Footer;
    case TextPartTitleScreen: return &TitleScreen;
    // The slide text is no part, so it gives null, which callers take as nothing to do.
    default: return nullptr;
    }
}

const CTextTagArray* CDBItem::GetPart(int part) const
{
    // The non-const version only picks a member and writes nothing, so casting const away changes
    // no object.
    return const_cast<CDBItem*>(this)->GetPart(part);
}

// ---------------------------------------------------------------------------
// Pages

int32_t CDBItem::GetDisplayPageCount() const
{
    // Slides for which IsBlankSub1 holds are not counted, in line with GetNextPageIndex and
    // LoadPageIntoControl, which step over them.
    int32_t count = 0;
    for (const CVerse& slide : Slides)
        if (!slide.IsBlankSub1())
            ++count;
    return count;
}

// Wraps to 0 after the last page. With four slides of which slide 2 is a blank with Sub 1, page 1
// leads to 3 and page 3 leads to 0. With no page chosen (-1) counting starts from page 0.
int32_t CDBItem::GetNextPageIndex() const
{
    int32_t next = std::max(CurrentPage, 0) + 1;
    if (next < Slides.GetSize() && Slides[next].IsBlankSub1())
        ++next;
    return next < GetPageCount() ? next : 0;
}

bool CDBItem::IsTitlePage(int page) const
{
    return page >= 0 && page < Slides.GetSize() && Slides[page].SlideType == SlideTitle;
}

bool CDBItem::IsCurrentPageTitle() const
{
    return IsTitlePage(std::max(CurrentPage, 0));
}

// Title and blank slides are skipped: with a title at 0, a blank at 1 and words from 2 on, only
// page 2 gives true. A cue without content slides has no first or last content page.
bool CDBItem::IsFirstContentPage(int page) const
{
    for (int i = 0; i < Slides.GetSize(); ++i)
        if (!Slides[i].IsTitleOrBlank())
            return i == page;
    return false;
}

bool CDBItem::IsLastContentPage(int page) const
{
    for (int i = Slides.GetSize() - 1; i >= 0; --i)
        if (!Slides[i].IsTitleOrBlank())
            return i == page;
    return false;
}

// With nothing but blank slides, or none, the result equals the slide count, so it must be checked
// before it is used as an index. A title slide counts as not blank.
int CDBItem::GetFirstNonBlankPage() const
{
    int i = 0;
    while (i < Slides.GetSize() && Slides[i].SlideType == SlideBlank)
        ++i;
    return i;
}

bool CDBItem::IsPartShownOnPage(int page, int part) const
{
    // A title page shows the title-screen part alone, so the placement of the other parts has no
    // effect there.
    if (IsTitlePage(page))
        return false;
    const CTextTagArray* p = GetPart(part);
    if (!p)
        return false;
    switch (p->Placement) {
    case PlacementEveryPage: return true;
    case PlacementFirstPage: return IsFirstContentPage(page);
    case PlacementLastPage: return IsLastContentPage(page);
    default: return false;
    }
}

// ---------------------------------------------------------------------------
// Parts in the text control

void CDBItem::LoadPartIntoControl(CTextControl& control, int part, bool build)
{
    CTextTagArray* p = GetPart(part);
    if (!p)
        return;
    // Text is made from the tags only when a build is asked for and no text is stored. Stored text
    // always wins, so changed tags show up only after RTFText has been emptied.
    if (build && p->RTFText.empty()) {
        control.SetRtf(wxString(), false);
        p->InsertIntoTextControl(control, *this, part);
        // Tags that give no text at the moment would leave nothing to carry their format, so the
        // first tag's character format is set on the empty text before it is stored and measured.
        if (control.GetTextLength() == 0 && !p->empty()) {
            control.SelectAll();
            control.SetCharFormat(std::as_const(*p)[0].cf);
        }
        p->RTFText = control.GetText(FileTypeRtf, false);
        control.SetRtf(p->RTFText, true);
    } else {
        control.SetRtf(p->RTFText, p->BreakOnLastPos == 0);
        // Field ids are one higher than tag indexes because 0 means no field: field 3 gets the
        // text of tag 2. Only the field texts change, so the formatting stored around them stays.
        for (int id = control.GetNextField(0); id != 0; id = control.GetNextField(id))
            control.SetFieldText(id, GetTagText(id - 1, part));
    }
    // Renewed on every load, which lets LoadPageIntoControl use the height for its margins right
    // after the call.
    p->Height = control.GetTextHeight();
}

void CDBItem::SavePartFromControl(CTextControl& control, int part)
{
    CTextTagArray* p = GetPart(part);
    if (!p)
        return;
    p->RTFText = control.GetText(FileTypeRtf, false);
    // Judged by the wide text, since RTF ends in markup and not in the text's own last character.
    // The flag decides how the next load passes the text to SetRtf.
    p->BreakOnLastPos = EndsWithLineFeed(control.GetText(FileTypeWideText, false)) ? 1 : 0;
    p->Height = control.GetTextHeight();
}

// Fills the control with one part alone or, by default, with the current slide, for which shown
// header and footer are loaded first. Their loads measure the heights the margins need, and each
// load replaces the control's text, so the slide's words must come last. For a part, plain allows
// it to be built from its tags; for a slide, it takes the bare text in the cue's format instead of
// the stored RTF.
int CDBItem::LoadPageIntoControl(CTextControl& control, int part, bool plain, int /*flags*/)
{
    SetControlPage(control);
    if (Slides.IsEmpty() || std::max(CurrentPage, 0) >= Slides.GetSize())
        return 0;
    const int pageH = GetOutputPageHeight();
    PageMargins margins = control.GetPageMargins();
    switch (part) {
    case TextPartHeader:
        control.SetPageMargins(margins);
        LoadPartIntoControl(control, TextPartHeader, plain);
        return 0;
    case TextPartFooter:
        LoadPartIntoControl(control, TextPartFooter, plain);
        // A large top margin pushes the footer down to the page's end: a page of 10000 with a
        // footer of 600 and an indent of 400 gives 9000. The footer must be loaded before this,
        // since loading sets its Height.
        margins.top = pageH - Footer.Height - TextData.BottomIndent;
        margins.bottom = 0;
        control.SetPageMargins(margins);
        return 0;
    case TextPartTitleScreen:
        control.SetPageMargins(margins);
        LoadPartIntoControl(control, TextPartTitleScreen, plain);
        return 0;
    default:
        break;
    }
    // With no page chosen, the first slide that is not blank is shown. A blank with Sub 1 hands
    // over to the slide after it; both steps can pass the end, hence the second range check.
    int page = CurrentPage < 0 ? GetFirstNonBlankPage() : CurrentPage;
    if (page < Slides.GetSize() && Slides[page].IsBlankSub1())
        ++page;
    if (page >= Slides.GetSize())
        return 0;
    // The words of a title slide come from the title-screen part, not from the slide.
    if (IsTitlePage(page)) {
        control.SetPageMargins(margins);
        LoadPartIntoControl(control, TextPartTitleScreen, plain);
        return AlignVertically(control, margins);
    }
    if (IsPartShownOnPage(page, TextPartHeader)) {
        LoadPartIntoControl(control, TextPartHeader, false);
        margins.top += Header.Height;
    }
    if (IsPartShownOnPage(page, TextPartFooter)) {
        LoadPartIntoControl(control, TextPartFooter, false);
        margins.bottom += Footer.Height;
    }
    const CVerse& slide = Slides[page];
    if (plain)
        control.SetFormattedText(slide.GetPageText(), TextData.cf, TextData.pf);
    else
        control.AddText(slide.Text, false, slide.LastBreak != 0, 0, false);
    if (pageH - margins.top - margins.bottom < 1) {
        // No room between header and footer: the page shows empty rather than overflowing.
        control.DeleteText(0, -1);
        return 0;
    }
    control.SetPageMargins(margins);
    // The margins by now include the header and footer, so the words are aligned in the space
    // between them and not on the whole page.
    return AlignVertically(control, margins);
}

void CDBItem::SavePageFromControl(CTextControl& control, int part)
{
    switch (part) {
    case TextPartHeader: case TextPartFooter:
        SavePartFromControl(control, part);
        return;
    case TextPartTitleScreen:
        // Only the text is stored here; Height and BreakOnLastPos are renewed by
        // SavePartFromControl, which this case does not use.
        TitleScreen.RTFText = control.GetText(FileTypeRtf, false);
        return;
    default:
        // A title slide was loaded from TitleScreen, so the edited text goes back there and not
        // into the slide.
        if (IsCurrentPageTitle())
            TitleScreen.RTFText = control.GetText(FileTypeRtf, false);
        else
            CTextItem::SavePageFromControl(control, part);
    }
}

// ---------------------------------------------------------------------------
// Formatting and pagination

void CDBItem::UseSmallestFontSize()
{
    CTextControl& control = GetSharedTextControl();
    const int32_t oldPage = CurrentPage;
    const int height = TextData.cf.yHeight;
    // The first pass finds the smallest size any content slide needs, the second gives it to all
    // of them so that the pages match. With a set size of 720 and fits of 720, 600 and 660, each
    // slide ends at 600. Starting from the set size means the words never grow beyond it.
    int smallest = height;
    for (int i = 0; i < Slides.GetSize(); ++i) {
        if (Slides[i].IsTitleOrBlank())
            continue;
        CurrentPage = i;
        LoadPageIntoControl(control, TextPartPage, false, 0);
        smallest = std::min(smallest, control.FitFontToPage(height));
    }
    // No slide had to shrink, so the stored texts can stay. With verse numbers the second pass
    // still runs, because their fields are raised there.
    if (smallest == height && !ShowsVerseNumbers()) {
        CurrentPage = oldPage;
        return;
    }
    CHARFORMAT2W cf{};
    // Only the size is masked in, so other character formatting in the slides survives.
    cf.dwMask = CFM_SIZE;
    cf.yHeight = smallest;
    for (int i = 0; i < Slides.GetSize(); ++i) {
        if (Slides[i].IsTitleOrBlank())
            continue;
        CurrentPage = i;
        LoadPageIntoControl(control, TextPartPage, false, 0);
        control.SelectAll();
        control.SetCharFormat(cf);
        // This must follow SetCharFormat, which has just given the verse numbers the same size as
        // the words.
        RaiseVerseFields(control, smallest);
        SavePageFromControl(control, TextPartPage);
    }
    CurrentPage = oldPage;
}

void CDBItem::ReformatPages(int first, int last)
{
    CTextControl& control = GetSharedTextControl();
    const int32_t oldPage = CurrentPage;
    // A negative or too large last means up to the final slide, so ReformatPages(0, -1) covers
    // them all.
    if (last < 0 || last >= Slides.GetSize())
        last = Slides.GetSize() - 1;
    for (int i = std::max(first, 0); i <= last; ++i) {
        if (Slides[i].IsTitleOrBlank())
            continue;
        CurrentPage = i;
        // The plain load drops the slide's own formatting in favour of the cue's. Verse numbers
        // lose theirs too and are formatted again before the slide is saved.
        LoadPageIntoControl(control, TextPartPage, true, 0);
        if (ShowsVerseNumbers())
            FormatVerseNumber(control, i, 0);
        SavePageFromControl(control, TextPartPage);
    }
    // Unlike UseSmallestFontSize, which restores the exact value, this turns a CurrentPage of -1
    // into 0.
    CurrentPage = std::max(oldPage, 0);
}

void CDBItem::UpdatePartFields(int part)
{
    // A part never built from its tags has no fields yet; saving its empty load would
    // store an empty text that is never built again and so lose the part's tags.
    const CTextTagArray* p = GetPart(part);
    if (!p || p->RTFText.empty())
        return;
    CTextControl& control = GetSharedTextControl();
    // Measured on the cue's own page: pagination takes the part's height as it is.
    SetControlPage(control);
    LoadPartIntoControl(control, part, false);
    SavePartFromControl(control, part);
}

void CDBItem::RefreshPartFields()
{
    for (int part : {TextPartHeader, TextPartFooter, TextPartTitleScreen})
        UpdatePartFields(part);
}

// Asks for a build, so a part without stored text is made from its tags here, whereas
// RefreshPartFields skips such a part. Parts that have text only get their fields renewed.
void CDBItem::ReloadParts()
{
    CTextControl& control = GetSharedTextControl();
    for (int part : {TextPartHeader, TextPartFooter, TextPartTitleScreen}) {
        LoadPartIntoControl(control, part, true);
        SavePartFromControl(control, part);
    }
}

void CDBItem::Rebuild(bool reload)
{
    if (reload)
        ReloadParts();
    // With one verse per page the slides stay as they are and the type shrinks until each fits;
    // the other modes cut the stanzas into pages again. The parts are reloaded first because their
    // heights limit the room for the words.
    if (SplitMode != SplitOneVersePerPage) {
        Repaginate(2, SplitMode);
    } else {
        ReformatPages(0, -1);
        UseSmallestFontSize();
    }
}

int CDBItem::Repaginate(int flags, int mode)
{
    for (int i = 0; i < Slides.GetSize(); ++i) {
        const CVerse& slide = Slides[i];
        // Title and blank pages carry no stanza text: they are never joined or cut.
        if (slide.IsTitleOrBlank() && !slide.IsBlankSub1())
            continue;
        // A slide with Sub 0 or a blank with Sub 1 starts a stanza; other slides are passed over.
        if (slide.Sub == 0 || slide.IsBlankSub1()) {
            int index = i;
            const int pages = PaginateStanza(index, flags, mode);
            // Jumps over the pages just made: from index 2 with 3 pages, i becomes 4 and the loop
            // goes on at 5. The lower bound of 1 keeps a result of 0 from bringing the loop back
            // to the same slide for ever.
            i = index + std::max(pages, 1) - 1;
        }
    }
    if (!Slides.IsEmpty() && SplitMode == SplitOneVersePerPage && (flags & PaginateFormatAll))
        UseSmallestFontSize();
    // Fewer pages than before can leave CurrentPage past the end, so it moves to the last page;
    // with no pages left it becomes -1.
    if (std::max(CurrentPage, 0) >= GetPageCount())
        CurrentPage = GetPageCount() - 1;
    // Keeps the page size the text was laid out for together with the text.
    TextData.SizeScreenX = PageWidthTwips;
    TextData.SizeScreenY = GetOutputPageHeight();
    return TextData.SizeScreenY;
}

wxString CDBItem::GetPageLabel(int page, bool withSubPart) const
{
    return Slides[page].GetLabel(withSubPart);   // invalid-argument outside the slides
}

wxString CDBItem::GetAllText(bool withLabels) const
{
    wxString all;
    for (int i = 0; i < Slides.GetSize(); ++i) {
        const CVerse& slide = Slides[i];
        if (slide.IsTitleOrBlank())
            continue;
        wxString text = slide.GetPageText();
        text.Trim(true);
        int j = i + 1;
        // Slides with Sub 2 or more continue the stanza begun on this slide and go under its
        // label: Subs 1, 2, 3, 0 give two entries, the first made of three slides.
        for (; j < Slides.GetSize() && !Slides[j].IsTitleOrBlank() && Slides[j].Sub >= 2; ++j) {
            wxString more = Slides[j].GetPageText();
            more.Trim(true);
            text += more;
        }
        // The loop's own increment then lands on the first slide that was not joined.
        i = j - 1;
        if (withLabels)
            all += "(" + slide.GetLabel(false) + ") " + text + "\n\n";
        else
            all += text + "\n";
    }
    return all;
}

// A setting that is off adds nothing and also removes nothing. The leading blank must go in before
// the title, which looks at slide 0 to find its place: on blank, verse it goes in at 1 and gives
// blank, title, verse.
void CDBItem::AddScreens()
{
    if (IncludeBlankScreenTop && !(Slides.GetSize() > 0 && Slides[0].IsPlainBlank()))
        Slides.InsertBlankPage(0);
    if (IncludeTitleScreen) {
        bool hasTitle = false;
        for (const CVerse& s : Slides)
            hasTitle = hasTitle || s.SlideType == SlideTitle;
        if (!hasTitle)
            Slides.InsertTitlePage(Slides.GetSize() > 0 && Slides[0].IsPlainBlank() ? 1 : 0);
    }
    if (IncludeBlankScreen) {
        const int n = Slides.GetSize();
        if ((n == 2 && IncludeBlankScreenTop) || !(n > 0 && Slides[n - 1].IsPlainBlank())) {
            CVerse blank(SlideBlank);
            // The closing blank gets a number not yet used by a blank slide and takes its
            // background from the cue.
            blank.Number = Slides.GetFreeNumber(SlideBlank);
            blank.Background.SourceType = kSourceInheritCue;
            Slides.Add(blank);
        }
    }
}

// ---------------------------------------------------------------------------
// Templates and multiple selection

void CDBItem::ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                            uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow, bool fromTemplateRun)
{
    // Both are read before the layout and SplitMode are overwritten, because the Bible test below
    // compares old with new.
    const bool oldVerseNumbers = ShowsVerseNumbers();
    const int32_t oldSplit = SplitMode;
    const bool takeLayout = applyNow || !fromTemplateRun;
    // Null for no template and for one of another kind; a media template without parts can then
    // still pass on its text layout.
    const CDBItem* t = templ && templ->IsDBItem() ? static_cast<const CDBItem*>(templ) : nullptr;
    if (takeLayout && templ && templ->IsMediaItem())
        ApplyTextLayoutTemplate(TextData, foregroundFlags, static_cast<const CMediaItem&>(*templ).TextData);
    if (takeLayout && t) {
        Header.CopyFrom(t->Header);
        Footer.CopyFrom(t->Footer);
        TitleScreen.CopyFrom(t->TitleScreen);
    }
    if ((foregroundFlags & 4) && t) {
        SplitMode = t->SplitMode;
        // A passage needs new text when the verse numbers were switched, or when the split mode
        // changed with either side above 1: going from 0 to 1 does not count, from 1 to 2 does.
        // Outside a template run no reload happens here.
        const bool rebuildBible = GetCueType() == CueTypeBible &&
                                  ((oldSplit != SplitMode && (oldSplit > 1 || SplitMode > 1)) ||
                                   oldVerseNumbers != ShowsVerseNumbers());
        if (rebuildBible) {
            if (fromTemplateRun)
                ReloadPassage();
        } else if (fromTemplateRun && applyNow) {
            CTextControl& control = GetSharedTextControl();
            // The two parts are loaded only to renew their heights, which the pagination after
            // them relies on; the text left in the control is of no further use.
            LoadPartIntoControl(control, TextPartFooter, false);
            LoadPartIntoControl(control, TextPartHeader, false);
            Repaginate(2, SplitMode);
        }
    }
    if (fromTemplateRun && applyNow) {
        // Each setting follows its bit in both directions: flags of 1536 (512 + 1024) switch on
        // the title and the leading blank and switch off the closing blank.
        IncludeTitleScreen = (foregroundFlags & 512) ? 1 : 0;
        IncludeBlankScreenTop = (foregroundFlags & 1024) ? 1 : 0;
        IncludeBlankScreen = (foregroundFlags & 2048) ? 1 : 0;
        AddScreens();
    }
    CMediaItem::ApplyTemplate(flags, foregroundFlags, backgroundFlags, soundtrackFlags, templ, applyNow,
                              fromTemplateRun);
}

// Runs in two directions. With collect, this cue gathers the values of several cues, and one that
// differs turns into a mixed marker; without it, this cue's values are written into the other
// except where the marker stands. Split modes 1 and 2 collect to -1, which each cue then ignores,
// while a 3 chosen instead reaches all of them.
int CDBItem::MergeSettings(CMainItem& otherItem, bool collect, int applyPagination)
{
    if (!otherItem.IsDBItem())
        return CTextItem::MergeSettings(otherItem, collect, applyPagination);
    auto& other = static_cast<CDBItem&>(otherItem);
    const bool bible = other.GetCueType() == CueTypeBible;
    // The old state must be noted before mergeValue changes the other cue, for the rebuild test
    // further down.
    const int32_t oldSplit = bible ? other.SplitMode : 1;
    const bool oldVerseNumbers = bible ? other.ShowsVerseNumbers() : false;
    int result = 0;
    auto mergeValue = [&](int32_t& mine, int32_t& theirs) {
        if (collect) {
            if (mine != theirs)
                mine = -1;
        } else if (mine != -1 && mine != theirs) {
            theirs = mine;
            result |= 1;
        }
    };
    mergeValue(SplitMode, other.SplitMode);
    mergeValue(Header.Placement, other.Header.Placement);
    mergeValue(Footer.Placement, other.Footer.Placement);
    result += CTextItem::MergeSettings(other, collect, 0);
    // The screen settings have a mixed marker of their own and report 8, which the test for bits 1
    // and 2 does not see: a changed screen setting alone does not cut the pages again.
    auto mergeFlag = [&](int32_t& mine, int32_t& theirs) {
        if (collect) {
            if (mine != theirs)
                mine = kMergeMixedFlag;
        } else if (mine != kMergeMixedFlag && mine != theirs) {
            theirs = mine;
            result |= 8;
        }
    };
    mergeFlag(IncludeTitleScreen, other.IncludeTitleScreen);
    mergeFlag(IncludeBlankScreen, other.IncludeBlankScreen);
    mergeFlag(IncludeBlankScreenTop, other.IncludeBlankScreenTop);
    if (collect)
        return 0;
    if (result & 3) {
        const bool rebuildBible =
            bible && (other.SplitMode == 3 || (oldSplit != other.SplitMode && (oldSplit > 1 || other.SplitMode > 1)) ||
                      oldVerseNumbers != other.ShowsVerseNumbers());
        // A passage that cannot be reloaded is at least paginated again from the slides it has.
        if (!rebuildBible || !other.ReloadPassage())
            other.Repaginate(result, other.SplitMode);
    }
    // Comes after the pages are done, because reloading or paginating may have changed the slides
    // it inspects.
    other.AddScreens();
    // The template the cues now name is applied to each of them.
    if ((result & 8) && GetPageCount() == 0)
        ApplyTemplateByName(&other, Template, true);
    return 0;
}

// ---------------------------------------------------------------------------
// Records

pugi::xml_node CDBItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                    const XmlExchangeContext& ctx)
{
    // The base goes first because it supplies the cue's element, in which all fields below are
    // placed.
    pugi::xml_node node = CTextItem::ExchangeXml(name, save, parent, ctx);
    ExchangeIntProperty(SplitMode, "SplitMode", save, node, true);
    ExchangePartXml(Header, "Header", save, node);
    ExchangePartXml(Footer, "Footer", save, node);
    ExchangePartXml(TitleScreen, "TitleScreen", save, node);
    ExchangeIntProperty(IncludeTitleScreen, "IncludeTitleScreen", save, node, true);
    ExchangeIntProperty(IncludeBlankScreen, "IncludeBlankScreen", save, node, true);
    ExchangeIntProperty(IncludeBlankScreenTop, "IncludeBlankScreenTop", save, node, true);
    return node;
}

void CDBItem::ExchangeArchive(CArchive& ar, int version)
{
    if (ar.IsStoring())
        CTextItem::Store(ar, version);
    else
        CTextItem::Load(ar, version);
    // The value goes through an unsigned copy that is written when storing and filled when
    // loading. The casts there and back keep a negative value such as -1 intact.
    uint32_t split = static_cast<uint32_t>(SplitMode);
    SerializeDword(ar, split);
    SplitMode = static_cast<int32_t>(split);
    SerializePart(ar, Header);
    SerializePart(ar, Footer);
    SerializePart(ar, TitleScreen);
    // The order of this list is the order in the archive and must not change.
    for (int32_t* flag : {&IncludeTitleScreen, &IncludeBlankScreen, &IncludeBlankScreenTop}) {
        uint32_t v = static_cast<uint32_t>(*flag);
        SerializeDword(ar, v);
        *flag = static_cast<int32_t>(v);
    }
}

void CDBItem::LoadFromProfile(const CProfileFile& profile, const wxString& section)
{
    // A missing entry leaves the slides as they are.
    if (auto bytes = profile.GetBinary(section, "PlayOrder")) {
        try {
            CMemFile file(bytes->data(), bytes->size());
            CArchive ar(&file, CArchive::load);
            Slides.Serialize(ar, kCurrentItemVersion);
        } catch (const CArchiveException&) {
            // A failed read can leave some slides behind, so the list is emptied: either all of
            // them load or none.
            Slides.RemoveAll();
        }
    }
    // The profile keeps the split mode under another name; 1 is used when the entry is missing.
    SplitMode = profile.GetInt(section, "AllowSplitting", 1);
}
