/*
 * Implements the behaviour shared by media cues: moving through the slides, reading defaults and
 * titles, applying templates, merging settings for a multiple selection, and saving or loading the
 * cue. The cue has its own foreground, background and soundtrack, and each slide has a set too;
 * the slide's set is used while CurrentPage names a slide, the cue's otherwise, and a CurrentPage
 * of -1 stands before the first slide. The binary record is written by Store and read by Load,
 * which must agree field by field, while ExchangeXml handles both directions in one routine
 * steered by its save flag. Song and Bible cues hold a blank slide ahead of each stanza from
 * version 40 on, so older XML is converted on the way in and out. CPresentationItem builds on the
 * same steps and adds its slide range and file time.
 */
#include "model/MediaItem.h"

#include "base/XmlExchange.h"
#include "media/MediaClassification.h"
#include "platform/Archive.h"

#include <wx/filename.h>

namespace {

// The mixed marker counts as no source, just like an empty one, so HasBackground and HasSoundtrack
// answer 0 for it.
bool HasSource(const CMediaData& data)
{
    return data.SourceType != kSourceNone && data.SourceType != kSourceMixed;
}

// The order of these four fields is the record format. LoadAdvance reads them in the same order,
// so a change to one needs the same change in the other.
void StoreAdvance(CArchive& ar, const CMDAdvance& a)
{
    ar << a.Advance << a.AdvanceTime << a.AdvanceTarget << a.AdvanceTargetUnique;
}

void LoadAdvance(CArchive& ar, CMDAdvance& a)
{
    ar >> a.Advance >> a.AdvanceTime >> a.AdvanceTarget >> a.AdvanceTargetUnique;
}

} // namespace

CMediaItem::CMediaItem(int cueType)
{
    FGTransition = 1;
    FGTransitionSpeed = 0;
    AdvanceTargetUnique = -3;
    Soundtrack.PlayTimes = 1;
    StoredCueType = cueType;
    if (cueType == CueTypeVideo)
        Background.TransNumber1 = 0;
    // These stage defaults also serve documents that carry no stage part: ExchangeXml leaves the
    // stage members alone when "StageTextData" is absent.
    StageTextData.cf.yHeight = 720;
    StageTextData.LeftIndent = 600;
    StageTextData.TopIndent = 800;
    StageTextData.RightIndent = 600;
    StageTextData.BottomIndent = 800;
    const bool textual = cueType == CueTypeText || cueType == CueTypeBible || cueType == CueTypeLyric;
    StageData = CStageTextData(1, cueType == CueTypeBible || cueType == CueTypeLyric ? 3 : 1, textual ? 0 : 1, 640);
}

// Written out by hand, so a member added to this class must be added to this list too, or a copy
// made by Clone-like code gets the default value instead of the source's.
CMediaItem::CMediaItem(const CMediaItem& other)
    : CMediaCue(other), CPreNotesItem(other), BuiltInKeyItem(other.BuiltInKeyItem),
      StageLayoutType(other.StageLayoutType), StageTextData(other.StageTextData), StageData(other.StageData),
      StageLayout(other.StageLayout)
{
}

bool CMediaItem::IsVisual() const
{
    int t = GetCueType();
    return t == CueTypeImage || t == CueTypeVideo || t == CueTypeAnimation || t == CueTypeWeb;
}

// Has three answers: 1 or 0 for a cue that can have a background, and -1 for a sound cue. Compare
// with 1, since -1 counts as true in a plain test.
int CMediaItem::HasBackground() const
{
    if (GetCueType() == CueTypeSound)
        return -1;
    return HasSource(Background) ? 1 : 0;
}

int CMediaItem::HasSoundtrack() const
{
    return HasSource(Soundtrack) ? 1 : 0;
}

// Only the icon differs here: a video cue fed by a capture device or a disc keeps its cue type
// everywhere else.
int CMediaItem::GetIconType() const
{
    if (GetCueType() == CueTypeVideo) {
        if (Foreground.SourceType == kSourceCapture)
            return CueTypeCaptureIcon;
        if (Foreground.SourceType == kSourceDvd)
            return CueTypeDvdIcon;
    }
    return GetCueType();
}

// Answers -1 when CurrentPage names no slide, so callers must tell that apart from 0. Outside song
// and Bible style cues (IsDBItem) nothing is a continuation; inside them a Sub of 2 or more is.
int CMediaItem::IsCurrentPageContinuation() const
{
    if (CurrentPage < 0 || CurrentPage >= Slides.GetSize())
        return -1;
    if (!IsDBItem())
        return 0;
    const CVerse& slide = Slides[CurrentPage];
    if (slide.IsTitleOrBlank() || slide.Sub <= 1)
        return 0;
    return 1;
}

// Only computes the index; CurrentPage stays. A cue not yet started counts as being on page 0, and
// the last page wraps round: with 3 pages, -1 gives 1, 1 gives 2 and 2 gives 0.
int32_t CMediaItem::GetNextPageIndex() const
{
    int32_t next = std::max<int32_t>(CurrentPage, 0) + 1;
    return next < GetPageCount() ? next : 0;
}

// Moves CurrentPage back to the nearest slide that may be shown and returns it, or -1 when there
// is none before it. With page 3 current and slide 2 marked SkipPage, the result is 1.
int32_t CMediaItem::StepBack()
{
    if (GetPageCount() == 0)
        CurrentPage = -1;
    // From past the slides (they were removed meanwhile) the step goes to the last one.
    if (CurrentPage > Slides.GetSize())
        CurrentPage = Slides.GetSize();
    // The decrement comes before the look-up, so a start at GetSize() reads the last slide and
    // never an index past it.
    while (CurrentPage >= 0) {
        --CurrentPage;
        if (CurrentPage < 0)
            break;
        const CVerse& slide = Slides[CurrentPage];
        // The blank slide ahead of a stanza only carries its background, so stepping back must not
        // stop on it.
        bool passOver = slide.SkipPage != 0 || (IsDBItem() && slide.IsBlankSub1());
        if (!passOver)
            return CurrentPage;
    }
    CurrentPage = -1;
    return -1;
}

// Goes from the general to the particular: cue types that never show, then a cue with slides that
// has not started, then cues without text, which need no slides, and last the text cues.
bool CMediaItem::CanShowCurrentPage() const
{
    switch (GetCueType()) {
    case -100: case CueTypeEndSection: case CueTypeComment: case CueTypeSection: case CueTypeSoundControl: case 18:
        return false;
    default:
        break;
    }
    if (Slides.GetSize() > 0 && CurrentPage < 0)
        return false;
    if (!IsTextItem())
        return true;
    if (Slides.GetSize() == 0)
        return false;
    if (!IsDBItem())
        return IsLyricOrBibleText();
    // A page past the last slide passes as showable; the size test comes first so that Slides is
    // not indexed there. Within the slides only a blank one is refused.
    const int32_t page = std::max<int32_t>(CurrentPage, 0);
    return page >= Slides.GetSize() || Slides[page].SlideType != SlideBlank;
}

// Advance 0 and 3 have fixed texts; otherwise AdvanceTime is read as milliseconds. 65430 gives
// "01:05.43" and 5000 gives ":05".
wxString CMediaItem::FormatDuration() const
{
    if (Advance == 0)
        return "M";
    if (Advance == 3)
        return "EoF";
    int32_t t = AdvanceTime;
    int minutes = t / 60000;
    int seconds = (t / 1000) % 60;
    int milliseconds = t % 1000;
    // Cut off, not rounded. The choice of format looks at the milliseconds, so 5005 still shows a
    // fraction: ":05.00".
    int hundredths = milliseconds / 10;
    if (minutes > 0)
        return milliseconds ? wxString::Format("%02d:%02d.%02d", minutes, seconds, hundredths)
                            : wxString::Format("%02d:%02d", minutes, seconds);
    return milliseconds ? wxString::Format(":%02d.%02d", seconds, hundredths) : wxString::Format(":%02d", seconds);
}

wxString CMediaItem::GetPageTitle(int page) const
{
    const CVerse& slide = Slides[page];   // raises invalid-argument outside the slides
    if (slide.TitleType != 0)
        return slide.Title;
    return GetPageLabel(page, true);
}

// Pulls CurrentPage back to the last page after pages were removed. A cue without pages ends at
// -1, while one that has pages and has not started keeps its -1.
void CMediaItem::RefreshPages()
{
    if (std::max<int32_t>(CurrentPage, 0) >= GetPageCount())
        SetCurrentPage(GetPageCount() - 1);
}

// Bit 0 of the text flags makes a cue of another type count as well; CanShowCurrentPage relies on
// this for text cues outside the database kind.
bool CMediaItem::IsLyricOrBibleText() const
{
    return (TextData.Flags & 1) != 0 || GetCueType() == CueTypeBible || GetCueType() == CueTypeLyric;
}

// Returns the object itself, so writing through it changes the current slide, or the cue when no
// slide is current. Do not keep the reference across a change to Slides.
CMediaData& CMediaItem::GetCurrentBackgroundData()
{
    if (CurrentPage >= 0 && CurrentPage < Slides.GetSize())
        return Slides[CurrentPage].Background;
    return Background;
}

CMediaData& CMediaItem::GetCurrentSoundtrackData()
{
    if (CurrentPage >= 0 && CurrentPage < Slides.GetSize())
        return Slides[CurrentPage].Soundtrack;
    return Soundtrack;
}

CMediaData& CMediaItem::GetVerseForeground(int index)
{
    if (index >= 0 && index < Slides.GetSize())
        return Slides[index].Foreground;
    return Foreground;
}

// The page to draw, which can differ from CurrentPage because a stanza's leading blank slide is
// replaced by the one after it.
int32_t CMediaItem::GetDisplayPage() const
{
    if (IsDBItem()) {
        if (CurrentPage < 0) {
            // Not started yet: the first slide with content is taken. When all slides are blank
            // the result equals GetSize(), so callers must check it before indexing.
            int i = 0;
            while (i < Slides.GetSize() && Slides[i].SlideType == SlideBlank)
                ++i;
            return i;
        }
        // A blank slide at the very end also gives an index one past the slides.
        if (CurrentPage < Slides.GetSize() && Slides[CurrentPage].IsBlankSub1())
            return CurrentPage + 1;
        return CurrentPage;
    }
    return std::max<int32_t>(CurrentPage, 0);
}

bool CMediaItem::SetTextFormatMargins(TextFormat& layout, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Compared before the assignments below, which would otherwise make every call report no
    // change.
    bool changed = layout.LeftIndent != left || layout.TopIndent != top || layout.RightIndent != right ||
                   layout.BottomIndent != bottom;
    layout.LeftIndent = left;
    layout.TopIndent = top;
    layout.RightIndent = right;
    layout.BottomIndent = bottom;
    return changed;
}

// Each layer has its own flag word, and zero leaves that layer as it is.
void CMediaItem::ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                               uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                               bool fromTemplateRun)
{
    CPreNotesItem::ApplyTemplate(flags, foregroundFlags, backgroundFlags, soundtrackFlags, templ, applyNow,
                                 fromTemplateRun);
    // The base part above has already run with whatever it was given. The layers need a template
    // that is a media cue, which also makes the cast below valid, and a template run touches them
    // only with applyNow.
    if (!templ || (fromTemplateRun && !applyNow) || !templ->IsMediaItem())
        return;
    const auto& t = static_cast<const CMediaItem&>(*templ);
    if (foregroundFlags)
        Foreground.ApplyTemplateSettings(static_cast<int32_t>(foregroundFlags), t.Foreground, this, true,
                                         kLayerForeground);
    if (backgroundFlags)
        Background.ApplyTemplateSettings(static_cast<int32_t>(backgroundFlags), t.Background, this, true,
                                         kLayerBackground);
    if (soundtrackFlags)
        Soundtrack.ApplyTemplateSettings(static_cast<int32_t>(soundtrackFlags), t.Soundtrack, this, true,
                                         kLayerSoundtrack);
}

// Works in two directions. With collect this object gathers the settings of the selected cues;
// without it the gathered settings are written into other.
int CMediaItem::MergeMediaSettings(CMediaItem& other, bool collect)
{
    Background.MergeForMultiSelection(other.Background, collect, &other, kLayerBackground);
    Soundtrack.MergeForMultiSelection(other.Soundtrack, collect, &other, kLayerSoundtrack);
    if (collect) {
        // -1 marks a value the cues do not share. Collecting times of 5000 and 8000 gives -1, and
        // writing back then skips the field, so each cue keeps its own time.
        if (Advance != other.Advance)
            Advance = -1;
        if (AdvanceTime != other.AdvanceTime)
            AdvanceTime = -1;
    } else {
        if (Advance != -1)
            other.Advance = Advance;
        if (AdvanceTime != -1)
            other.AdvanceTime = AdvanceTime;
    }
    return CPreNotesItem::MergeSettings(other, collect);
}

// A cue that is not a media cue shares only the base settings. For media cues the results of the
// media and text parts are combined, so a bit reported by either survives.
int CMediaItem::MergeSettings(CMainItem& other, bool collect, int reserved)
{
    if (!other.IsMediaItem())
        return CPreNotesItem::MergeSettings(other, collect, reserved);
    auto& o = static_cast<CMediaItem&>(other);
    int result = MergeMediaSettings(o, collect);
    result |= MergeTextLayout(TextData, o.TextData, collect);
    MergeOwnFields(o, collect);
    return result;
}

// ---------------------------------------------------------------------------
// Binary record

void CMediaItem::StoreMediaPart(CArchive& ar, int version) const
{
    CPreNotesItem::Store(ar, version);
    if (version < 30)
        return;
    StoreAdvance(ar, *this);
    Background.Store(ar);
    Soundtrack.Store(ar);
}

void CMediaItem::LoadMediaPart(CArchive& ar, int version)
{
    CPreNotesItem::Load(ar, version);
    if (version < 30)
        return;
    LoadAdvance(ar, *this);
    Background.Load(ar);
    Soundtrack.Load(ar);
}

// Load mirrors this step by step. The fields carry no names or lengths here, so any change of
// order, type or condition must be made in both, and for existing files must depend on version.
void CMediaItem::Store(CArchive& ar, int version) const
{
    if (version < 30) {
        StoreLegacyRecord(ar, version);
        StoreTypePart(ar, version);
        return;
    }
    StoreMediaPart(ar, version);
    ar << UniqueNumber;
    LoopCommand.Store(ar, version);
    // Which blocks the record holds depends on the cue type, so Load must run on an object of the
    // same type as the one stored; otherwise all that follows is read from the wrong position.
    if (IsTextItem()) {
        StoreTextFormat(TextData, ar);
        ar << BuiltInKeyItem << FGTransition << FGTransitionSpeed;
    }
    if (GetCueType() != CueTypeSound) {
        Foreground.Store(ar);
        ar << StageLayoutType;
        StageLayout.Store(ar, version);
        StoreTextFormat(StageTextData, ar);
        StageData.Store(ar, version);
        // Serialize serves storing and loading alike and is therefore not const, hence the cast in
        // this const method.
        const_cast<CVerseArray&>(Slides).Serialize(ar, version);
    }
    WriteNotesText(ar);
    // The type's own fields come last, after the notes. CPresentationItem uses this place for its
    // slide range and file time.
    StoreTypePart(ar, version);
}

void CMediaItem::Load(CArchive& ar, int version)
{
    FreeThumbnails();   // pictures of what the cue held before
    if (version < 30) {
        LoadLegacyRecord(ar, version);
        LoadTypePart(ar, version);
        return;
    }
    LoadMediaPart(ar, version);
    ar >> UniqueNumber;
    LoopCommand.Load(ar, version);
    if (IsTextItem()) {
        LoadTextFormat(TextData, ar);
        ar >> BuiltInKeyItem >> FGTransition >> FGTransitionSpeed;
    }
    if (GetCueType() != CueTypeSound) {
        Foreground.Load(ar);
        ar >> StageLayoutType;
        StageLayout.Load(ar, version);
        LoadTextFormat(StageTextData, ar);
        StageData.Load(ar, version);
        Slides.Serialize(ar, version);
    }
    ReadNotesText(ar);
    LoadTypePart(ar, version);
}

// ---------------------------------------------------------------------------
// XML

void CMediaItem::ExchangeMediaXml(pugi::xml_node node, bool save, const XmlExchangeContext& ctx)
{
    Background.ExchangeXml(this, this, "Background", save, node, ctx.mediaFolder, ctx.version, false);
    Soundtrack.ExchangeXml(this, this, "Soundtrack", save, node, ctx.mediaFolder, ctx.version, false);
    ExchangePreNotesXml(node, save);
}

namespace {

// A background that plays: a live input or disc, or a file of video, animation or sound.
bool IsTimedBackground(const CMediaData& data)
{
    // Slides that inherit their background fall to the default and count as not playing; the
    // source they inherit from is not looked up here.
    switch (data.SourceType) {
    case kSourceCapture:
    case kSourceDvd:
        return true;
    case kSourceFile:
    case kSourceBookBack: {
        const int type = data.GetBackgroundCueType();
        return type == CueTypeVideo || type == CueTypeAnimation || type == CueTypeSound;
    }
    default:
        return false;
    }
}

// Files before version 40 hold no blank slide before a stanza: the slides without them,
// continuation numbers lowered by one. The stanza's background, which the blank slide
// carried, goes to the stanza's first page when that page inherits it, so the file
// keeps it.
CVerseArray WithoutBlankStanzaSlides(const CVerseArray& slides)
{
    CVerseArray out;
    const CVerse* blank = nullptr;
    bool afterBlank = false;
    for (const CVerse& slide : slides) {
        if (slide.IsBlankSub1()) {
            // Points into the caller's array, which is not changed here. It is cleared after the
            // next slide, so only the first page of the stanza can take over the background.
            blank = &slide;
            afterBlank = true;
            continue;
        }
        CVerse copy = slide;
        // A Sub of 0 or 1 begins something new without a blank slide, so the lowering stops. Subs
        // of blank 1, 2, 3 come out as 1, 2.
        if (slide.Sub <= 1) {
            afterBlank = false;
        } else if (afterBlank) {
            --copy.Sub;
            if (blank && copy.Sub == 1 && copy.Background.SourceType == kSourceInheritStanza)
                copy.Background.CopyFrom(blank->Background);
        }
        blank = nullptr;
        out.Add(copy);
    }
    return out;
}

// The reverse on load: a blank slide that carries the stanza's background before every
// stanza start, the stanza's slides inheriting from it.
void InsertBlankStanzaSlides(CVerseArray& slides)
{
    // A stanza with Subs 1, 2, 3 becomes blank 1, then 2, 3, 4. A stanza that already starts with
    // a blank slide is passed over.
    for (int i = 0; i < slides.GetSize(); ++i) {
        if (slides[i].Sub != 1 || slides[i].SlideType == SlideBlank)
            continue;
        // Copied from the stanza's first slide, so the blank slide carries the background along
        // with the slide's other settings.
        CVerse blank = slides[i];
        blank.SlideType = SlideBlank;
        blank.Sub = 1;
        const bool fromCue = slides[i].Background.SourceType == kSourceInheritCue;
        slides.InsertAt(i, blank);
        int j = i + 1;
        for (; j < slides.GetSize(); ++j) {
            CVerse& slide = slides[j];
            // The slide right after the blank still has Sub 1 and must be raised too; only a later
            // slide with Sub 1 or less ends the stanza.
            if (j > i + 1 && slide.Sub <= 1)
                break;
            ++slide.Sub;
            // A stanza that took the cue's background goes on doing so, and its slides keep their
            // sources unchanged.
            if (!fromCue)
                slide.Background.SourceType = kSourceInheritStanza;
        }
        // Continues behind the stanza just handled: the loop's own increment then lands on j.
        i = j - 1;
    }
}

} // namespace

// The order of the steps matters on loading, because the conversions for versions below 40 use
// values read shortly before: slides and cue transition first, then the cue's background.
// CPresentationItem calls this first and adds its own properties to the returned node.
pugi::xml_node CMediaItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                       const XmlExchangeContext& ctx)
{
    if (!save)
        FreeThumbnails();   // pictures of what the cue held before
    pugi::xml_node node = CPreNotesItem::ExchangeXml(name, save, parent, ctx);
    LoopCommand.ExchangeXml("LoopCommand", save, node, ctx.version);
    Foreground.ExchangeXml(this, this, "Foreground", save, node, ctx.mediaFolder, ctx.version, false);
    if (!save && StoredCueType == CueTypeImage && GetCueType() == CueTypeImage &&
        Foreground.MediaTypeFlags == kMediaVideo) {
        // A picture that moves (an animated GIF) plays as a video.
        StoredCueType = CueTypeVideo;
        Foreground.AdjustLayoutForCueType(CueTypeVideo, CueTypeImage);
    }
    ExchangeTextFormat(TextData, "TextData", save, node);
    if (save && ctx.version < 40 && IsDBItem()) {
        // The cue keeps its own slides whatever happens while the copy is written.
        struct KeepSlides {
            CVerseArray& slides;
            CVerseArray kept;
            ~KeepSlides() { slides = kept; }
        } keep{Slides, Slides};
        // Built from the kept copy; the destructor of keep puts that copy back at the end of this
        // block, also when writing throws.
        Slides = WithoutBlankStanzaSlides(keep.kept);
        Slides.ExchangeXml(this, "PlayOrder", save, node, ctx.mediaFolder, ctx.version);
    } else {
        Slides.ExchangeXml(this, "PlayOrder", save, node, ctx.mediaFolder, ctx.version);
    }
    ExchangeIntProperty(FGTransition, "FGTransition", save, node, true);
    ExchangeIntProperty(FGTransitionSpeed, "FGTransitionSpeed", save, node, true);
    if (!save && ctx.version < 40) {
        // Older scripts kept advance and transition on the cue only.
        for (CVerse& slide : Slides) {
            if (Advance == 4) {
                slide.Advance = 0;
                slide.AdvanceTime = 5;
            } else {
                slide.Advance = Advance;
                slide.AdvanceTime = AdvanceTime;
            }
            slide.FGTransition = FGTransition;
            slide.FGTransitionSpeed = FGTransitionSpeed;
        }
        // Done after the loop above, so each inserted blank slide, being a copy, already has the
        // advance and transition values.
        if (IsDBItem())
            InsertBlankStanzaSlides(Slides);
        // A second loop, so that the inserted blank slides are covered as well.
        for (CVerse& slide : Slides) {
            if (Foreground.TransNumber1 > 0 && IsTimedBackground(slide.Background))
                slide.Background.TransNumber1 = 1;
            if (GetCueType() == CueTypeText)
                slide.SlideType = SlideText;
        }
    }
    ExchangeMediaXml(node, save, ctx);
    // Has to wait for ExchangeMediaXml, which reads the cue's Background. The value replaces the 1
    // set on slides above: with a foreground transition of 7 and a playing cue background, every
    // slide's background ends at 7.
    if (!save && ctx.version < 40 && IsTimedBackground(Background)) {
        // A playing background takes the cue's transition.
        Background.TransNumber1 = Foreground.TransNumber1;
        for (CVerse& slide : Slides)
            slide.Background.TransNumber1 = Foreground.TransNumber1;
    }
    // On loading, the presence of "StageTextData" decides for the whole stage group; without it
    // the four stage members keep their present values.
    if (ctx.version >= 40 && (save || node.child("StageTextData"))) {
        int32_t layoutType = StageLayoutType;
        // Saving only reads the cue: documents of one cue may be composed side by side.
        if (ExchangeIntProperty(layoutType, "StageLayoutType", save, node, true) && !save)
            StageLayoutType = layoutType;
        ExchangeTextFormat(StageTextData, "StageTextData", save, node);
        StageLayout.ExchangeXml(node, "StageLayout", save, false);
        StageData.ExchangeXml("StageData", save, node, ctx.version);
    }
    return node;
}

// Compares field by field, so a new field must be added here or a change in it goes unnoticed. The
// slide counts are compared first, which lets the loop index both arrays together.
bool SameMediaCue(const CMediaItem& a, const CMediaItem& b)
{
    if (!(SameCueData(a, b) && a.StoredCueType == b.StoredCueType && a.TextData == b.TextData &&
          a.Slides.GetSize() == b.Slides.GetSize()))
        return false;
    for (int i = 0; i < a.Slides.GetSize(); ++i)
        if (!SameSlide(a.Slides[i], b.Slides[i]))
            return false;
    return a.Title == b.Title && a.Expanded == b.Expanded && a.AutoExpand == b.AutoExpand &&
           a.AutoCollapse == b.AutoCollapse && a.NotShowOneSubcue == b.NotShowOneSubcue &&
           a.HideThumbnails == b.HideThumbnails && a.CueNameType == b.CueNameType &&
           a.TemplateDescription == b.TemplateDescription && a.CreateTime == b.CreateTime &&
           a.ModificationTime == b.ModificationTime && a.TemplateModified == b.TemplateModified &&
           a.Template == b.Template && a.LoopCommand == b.LoopCommand && a.UniqueNumber == b.UniqueNumber &&
           a.CurrentPage == b.CurrentPage && a.TemplateFlags == b.TemplateFlags && a.Skip == b.Skip &&
           a.NotesType == b.NotesType && a.NotesLines == b.NotesLines && a.BuiltInKeyItem == b.BuiltInKeyItem &&
           a.StageLayoutType == b.StageLayoutType && a.StageTextData == b.StageTextData &&
           a.StageData == b.StageData && a.StageLayout == b.StageLayout && a.Index == b.Index;
}

// ---------------------------------------------------------------------------
// Presentation cues

CPresentationItem::CPresentationItem(int cueType) : CMediaItem(cueType)
{
    // A document fills the output; behind it a plain colour.
    Foreground.LayoutType2 = 0;
    Background.SetSourceType(kSourceColor);
}

pugi::xml_node CPresentationItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                              const XmlExchangeContext& ctx)
{
    pugi::xml_node node = CMediaItem::ExchangeXml(name, save, parent, ctx);
    if (ctx.version >= 40) {
        // Read into locals, so a property that is not found leaves the member as it was.
        int32_t in = SlideIn, out = SlideOut;
        if (ExchangeIntProperty(in, "SlideIn", save, node, true) && !save)
            SlideIn = in;
        if (ExchangeIntProperty(out, "SlideOut", save, node, true) && !save)
            SlideOut = out;
        ExchangeTime(OriginalFileLastModifiedTime, "OriginalFileLastModifiedTime", save, node, true);
    } else if (!save) {
        // Older files have no range, so the whole document is taken, counted from 1: 12 pages give
        // 1 to 12, and none or one gives 1 to 1. The base call above has already read the slides.
        SlideIn = 1;
        SlideOut = GetPageCount() >= 2 ? GetPageCount() : 1;
    }
    return node;
}

// Records below version 40 get nothing here, and LoadTypePart uses the same limit, so older
// records stay readable.
void CPresentationItem::StoreTypePart(CArchive& ar, int version) const
{
    if (version >= 40)
        ar << SlideIn << SlideOut << OriginalFileLastModifiedTime;
}

void CPresentationItem::LoadTypePart(CArchive& ar, int version)
{
    if (version >= 40)
        ar >> SlideIn >> SlideOut >> OriginalFileLastModifiedTime;
}
