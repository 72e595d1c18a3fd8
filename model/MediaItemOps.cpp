// Operations of the media cue: slide stepping and numbering, background inheritance,
// names and labels, availability and the missing-media walk, the multiple-selection
// merge, content of presentation and PDF cues, creation from files, template and
// slide settings, and what is in effect for the current slide.
#include "model/MediaItem.h"

#include "base/GlobalHelpers.h"
#include "editor/TextControl.h"
#include "media/DvdDrives.h"
#include "media/MediaClassification.h"
#include "media/ThumbnailCache.h"
#include "media/office/PowerPointCues.h"
#include "media/office/PptxReader.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/MissingMedia.h"
#include "model/TextItem.h"
#include "platform/Archive.h"

#include <wx/uri.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace {

// The one services record of the program, built on the first call. Its functions stay empty until
// SetMediaItemServices runs, and calling an empty std::function throws, so the code below tests a
// member before calling it.
MediaItemServices& Services()
{
    static MediaItemServices services;
    return services;
}

int64_t Now()
{
    return static_cast<int64_t>(::time(nullptr));
}

// Source kinds whose medium has to be looked up by cue type before a background counts as moving.
// Capture and DVD sources are missing here because IsBackgroundVideo accepts them without that
// lookup.
bool IsTimedBackgroundKind(int32_t sourceType)
{
    return sourceType == kSourceFile || sourceType == kSourceObsolete || sourceType == kSourceBookBack;
}

// Default layout kind of a cue type; -1 for types that keep theirs.
int DefaultLayoutKind(int cueType)
{
    switch (cueType) {
    case CueTypeText: case CueTypeBible: case CueTypeLyric: case CueTypeKey: return 3;
    case CueTypeImage: return 7;
    case CueTypeVideo: return 4;
    case CueTypeAnimation: return 2;
    case CueTypePowerPoint: case CueTypeWeb: case CueTypePDF: return 1;
    default: return -1;
    }
}

// Whether a layer's layout kind shows a medium of the cue type in its own frame.
bool LayoutUsesMedia(int cueType, int kind)
{
    // The kinds differ by type: an image at its default kind 7 gives true, a video at 4 and an
    // animation at 2 as well, while a text cue at its default 3 reaches the last case and gives
    // false.
    switch (cueType) {
    case CueTypeVideo: return kind == 0 || kind == 1 || kind == 4;
    case CueTypeAnimation: return kind == 2 || kind == 1;
    case CueTypePowerPoint: case CueTypePDF: return kind == 1;
    default: return kind == 7 || kind == 0 || kind == 1;
    }
}

// Both parameters are references to the CMDTransition base, so passing a whole background record
// copies its transition fields and leaves its source and layout alone.
void CopyTransitionFields(CMDTransition& to, const CMDTransition& from)
{
    to = from;
}

// A local path for a "file:///" address.
wxString LocalPathOfAddress(const wxString& path)
{
    if (!path.Lower().StartsWith("file:///"))
        return path;
    wxString rest = wxURI::Unescape(path.Mid(8));
    // "file:///C:/x" names a drive; "file:///home/x" a path from the root.
    if (rest.length() >= 2 && rest[1] == ':')
        return rest;
    return "/" + rest;
}

// Copies a file to a name that must not exist yet: the target is created exclusively,
// so an existing file is never overwritten; a failed copy removes what it made.
bool CopyFileExclusive(const wxString& from, const wxString& to)
{
    const int in = ::open(from.fn_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL makes the existence test and the creation one step, so a file that appears after the
    // name was chosen makes the open fail instead of being overwritten.
    const int out = ::open(to.fn_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            ok = false;
            break;
        }
        // write may take fewer bytes than asked, so the rest of the buffer is offered again from
        // `done` until all n bytes are out. A result of 0 or below ends the copy as failed.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    ::close(in);
    // Some file systems report a write error only on close, so its result counts towards success
    // too.
    if (::close(out) != 0)
        ok = false;
    // Reached only after this call created the target itself, so the removal cannot hit a file
    // that was there before.
    if (!ok)
        ::unlink(to.fn_str());
    return ok;
}

} // namespace

// Replaces the whole record: a member left empty in the new one is uninstalled, even if an earlier
// call had set it.
void SetMediaItemServices(MediaItemServices services)
{
    Services() = std::move(services);
}

const MediaItemServices& GetMediaItemServices()
{
    return Services();
}

// Handed out by reference, so a change to the options is seen by the next GetAdvanceType or
// GetAdvanceTime call without any notice to the cues.
AdvanceOverrideOptions& GetAdvanceOverrideOptions()
{
    static AdvanceOverrideOptions options;
    return options;
}

int ToAudioDeckBaseId(int id)
{
    return id >= 501700 && id <= 501709 ? kAudioDeckId : id;
}

wxString GetCueTypeName(int cueType)
{
    // An id of 0 never reaches the string loader, because values without a name, such as 11 or 12,
    // return from the default case.
    unsigned id = 0;
    switch (cueType) {
    case 0: id = 51947; break;
    case 1: id = 51948; break;
    case 2: id = 51949; break;
    case 3: id = 51950; break;
    case 4: id = 51951; break;
    case 5: id = 51952; break;
    case 6: id = 51953; break;
    case 7: id = 177; break;
    case 8: id = 51955; break;
    case 9: id = 51956; break;
    case 10: id = 51957; break;
    case 13: id = 34918; break;
    case 14: id = 178; break;
    case 17: id = 34968; break;
    default: return wxString();
    }
    return LoadResString(id);
}

// ---------------------------------------------------------------------------
// Slide pictures

CDibPicture* CThumbnailsArray::GetAt(int slide) const
{
    return slide >= 0 && slide < GetSize() ? m_slots[size_t(slide)].get() : nullptr;
}

CDibPicture& CThumbnailsArray::SetAt(int slide, CDibPicture picture)
{
    // The check comes before the casts to size_t, where a negative slide would turn into a huge
    // index and a huge resize.
    if (slide < 0)
        throw CInvalidArgException();
    if (slide >= GetSize())
        m_slots.resize(size_t(slide) + 1);
    auto& slot = m_slots[size_t(slide)];
    // Replacing the slot destroys the picture it held, so a pointer got earlier from GetAt for
    // this slide is dead afterwards. Growing the array moves only the owning pointers; pictures of
    // other slides stay where they are.
    slot = std::make_unique<CDibPicture>(std::move(picture));
    return *slot;
}

void CThumbnailsArray::Free(int slide)
{
    if (slide < 0 || slide >= GetSize())
        throw CInvalidArgException();
    m_slots[size_t(slide)].reset();
}

void CThumbnailsArray::RemoveAll()
{
    // Swapping with an empty temporary gives the storage back as well; clear() would keep the
    // capacity.
    std::vector<std::unique_ptr<CDibPicture>>().swap(m_slots);
}

// ---------------------------------------------------------------------------
// Cue-data blocks in effect

int CMediaCue::ResolveBackgroundSlide(int index) const
{
    // An index outside the slides, including the -1 that stands for the cue itself, resolves to
    // the cue's own background.
    if (index < 0 || index >= Slides.GetSize())
        return -1;
    int found = index;
    // A stanza-inheriting slide takes the background of the nearest earlier slide with Sub 1. With
    // Sub values 1, 2, 3 and slides 1 and 2 inheriting, index 2 resolves to 0. Without such a
    // slide the cue's background applies.
    if (Slides[index].Background.SourceType == kSourceInheritStanza) {
        found = -1;
        for (int i = index - 1; i >= 0; --i) {
            if (Slides[i].Sub == 1) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return -1;
    }
    // Tested on the slide found, not on the one asked for: if the stanza's first slide itself
    // inherits from the cue, its followers end at the cue as well.
    if (Slides[found].Background.SourceType == kSourceInheritCue)
        return -1;
    return found;
}

CMDAdvance& CMediaCue::GetVerseAdvance(int index)
{
    return GetVerseCueData(index);
}

// Picks by index alone and follows no inheritance, unlike GetVerseBackground: a slide's Background
// read through this block may be a mere inherit marker. The reference into Slides lasts only until
// slides are added or removed.
CCueData& CMediaCue::GetVerseCueData(int index)
{
    if (index >= 0 && index < Slides.GetSize())
        return Slides[index];
    return *this;
}

const CCueData& CMediaCue::GetVerseCueData(int index) const
{
    if (index >= 0 && index < Slides.GetSize())
        return Slides[index];
    return *this;
}

// The reference leads to the record that owns the background. Writing through it for an inheriting
// slide therefore changes the stanza's first slide or the cue, and with it the other slides that
// inherit from there.
CMediaData& CMediaCue::GetVerseBackground(int index)
{
    const int resolved = ResolveBackgroundSlide(index);
    return resolved < 0 ? static_cast<CMediaData&>(Background) : Slides[resolved].Background;
}

const CMediaData& CMediaCue::GetVerseBackground(int index) const
{
    const int resolved = ResolveBackgroundSlide(index);
    return resolved < 0 ? static_cast<const CMediaData&>(Background) : Slides[resolved].Background;
}

// ---------------------------------------------------------------------------
// Slides and numbers

int CMediaItem::FindShownSlide(int from, bool skipFrom) const
{
    // The start is raised to 0, so a current page of -1 searches from the first slide.
    // FindShownSlide(2, true) starts at slide 3; a start past the end finds nothing and gives -1.
    for (int i = std::max(skipFrom ? from + 1 : from, 0); i < Slides.GetSize(); ++i)
        if (!Slides[i].IsBlankSub1())
            return i;
    return -1;
}

// Stricter than FindShownSlide: the slide must also have SkipPage 0, which is how hidden slides of
// a presentation are passed over.
int CMediaItem::FindPlayableSlide(int from, bool skipFrom) const
{
    for (int i = std::max(skipFrom ? from + 1 : from, 0); i < Slides.GetSize(); ++i)
        if (!Slides[i].IsBlankSub1() && Slides[i].SkipPage == 0)
            return i;
    return -1;
}

int CMediaItem::GetDisplayVerseNumber(int index) const
{
    // An index equal to the slide count is accepted; for a database cue it yields the number of
    // shown slides in the whole cue.
    if (index > Slides.GetSize())
        return -1;
    if (!IsDBItem())
        return index;
    // Database cues number only the slides that are shown: with slides shown, blank, shown, index
    // 2 gives 1, since one shown slide comes before it.
    int count = 0;
    for (int i = 0; i < index; ++i)
        if (!Slides[i].IsBlankSub1())
            ++count;
    return count;
}

int CMediaItem::GetSlideIndexFromDisplayNumber(int number) const
{
    const int size = Slides.GetSize();
    if (size == 0)
        return 0;
    // A number outside the slides gives the slide count, one past the last index, so callers must
    // check before using the result as an index. A cue without slides gives 0, which is that same
    // value.
    if (!IsDBItem())
        return number >= 0 && number < size ? number : size;
    int count = 0;
    // The comparison comes before the slide is counted, so the result is the first index with
    // `number` shown slides before it. That slide may itself be blank; FindShownSlide moves on
    // from it to a shown one.
    for (int i = 0; i < size; ++i) {
        if (count == number)
            return i;
        if (!Slides[i].IsBlankSub1())
            ++count;
    }
    return size;
}

int CMediaItem::GetCurrentShownSlide() const
{
    return FindShownSlide(std::max<int32_t>(CurrentPage, 0), false);
}

// Pages count from 0 and labels from 1, padded to two digits: page 0 ends in " 01", page 11 in "
// 12". The sub-part argument has no effect in this version of the operation.
wxString CMediaItem::GetPageLabel(int page, bool) const
{
    return LoadResString(769) + wxString::Format(" %02d", page + 1);
}

wxString CMediaItem::GetPageTitleOrLabel(int index) const
{
    // A blank slide borrows the title or label of the next shown one. A negative index, or no
    // shown slide from there on, falls through to the cue's name.
    const int shown = index >= 0 ? FindShownSlide(index, false) : -1;
    wxString text;
    if (shown >= 0) {
        text = Slides[shown].Title;
        if (text.empty())
            text = GetPageLabel(shown, true);
    }
    return text.empty() ? GetName() : text;
}

// ---------------------------------------------------------------------------
// Stage texts through the hidden text control

namespace {

// Replaces whatever the shared control held. Stored texts may be RTF or plain, and the format is
// decided for each text from its content.
void LoadIntoControl(CTextControl& control, const wxString& text)
{
    control.LoadText(text, IsRtfText(text) ? FileTypeRtf : FileTypeWideText, false);
}

} // namespace

long GetTextLineStart(CTextControl& control, int line)
{
    // Callers count lines from 0; the control counts them from 1.
    return line < 0 ? -1 : control.GetLineIndex(line + 1);
}

// Reads the stage text when StageData.Body is 1 and the slide's main text otherwise. The text is
// laid out in the shared control with zero-initialised margins, so the line ends where the control
// breaks it, not necessarily at a paragraph end.
wxString CMediaItem::GetSlideFirstLine(int index) const
{
    if (index < 0 || index >= Slides.GetSize())
        return wxString();
    const CVerse& slide = Slides[index];
    const wxString& text = StageData.Body == 1 ? slide.StageData.StageText : slide.Text;
    CTextControl& control = GetSharedTextControl();
    control.SetPageMargins(PageMargins{});
    LoadIntoControl(control, text);
    // The text up to the start of the next line; a text of one line is taken whole.
    long end = GetTextLineStart(control, 1);
    // A one-line text has no second line, so the start comes back as -1; as the selection end, -1
    // means up to the end of the text.
    if (end < 1)
        end = -1;
    control.SetSel(0, end);
    wxString line = control.GetText(FileTypeWideText, true);
    while (line.EndsWith("\n") || line.EndsWith("\r"))
        line.RemoveLast();
    return line;
}

// Overwrites stage texts that were edited by hand. Blank slides are passed over and keep theirs.
void CMediaItem::CopySlideTextsToStageTexts()
{
    for (CVerse& slide : Slides)
        if (!slide.IsBlankSub1())
            slide.StageData.StageText = slide.Text;
}

// Works in place: the text may come in plain or as RTF and goes out as RTF with the stage
// character and paragraph format over its whole length.
void CMediaItem::FormatStageText(wxString& text) const
{
    CTextControl& control = GetSharedTextControl();
    LoadIntoControl(control, text);
    control.FormatRange(StageTextData.cf, StageTextData.pf, 0, -1);
    // Verse numbers of a Bible text were raised for the main text's size; the stage
    // size replaced theirs, so they are raised again for it.
    if (GetCueType() == CueTypeBible)
        if (const auto* bible = dynamic_cast<const CTextItem*>(this))
            bible->RaiseVerseFields(control, StageTextData.cf.yHeight);
    text = control.GetText(FileTypeRtf, false);
}

void CMediaItem::ReformatPagesWithTextControl()
{
    // Stage texts of their own are formatted only for Body 1; with other values the display text
    // is derived from the slides when it is asked for, see GetVerseStageText.
    if (StageData.Body != 1)
        return;
    if (Slides.IsEmpty()) {
        FormatStageText(StageData.StageText);
    } else {
        for (CVerse& slide : Slides)
            if (!slide.IsBlankSub1())
                FormatStageText(slide.StageData.StageText);
    }
    // Empties the shared control, so that the last slide's text does not stay behind for its next
    // user.
    GetSharedTextControl().LoadText(wxString(), FileTypeWideText, false);
}

namespace {

// Plain text of a stage text as the stage display draws it.
wxString StageTextAsPlain(const wxString& text, const TextFormat& layout)
{
    // The stage format is applied although plain text comes out, so the control holds the text as
    // laid out for the stage when it is read back.
    CTextControl& control = GetSharedTextControl();
    LoadIntoControl(control, text);
    control.FormatRange(layout.cf, layout.pf, 0, -1);
    return control.GetText(FileTypeWideText, false);
}

} // namespace

void CMediaItem::SetVerseStageText(const wxString& text)
{
    // Writes to the slide GetVerseStageText would read: the current one, or the next shown one if
    // it is blank. Without a shown slide the cue's own stage text is the target.
    const int shown = GetCurrentShownSlide();
    wxString& target = shown >= 0 ? Slides[shown].StageData.StageText : StageData.StageText;
    target = text;
    // Formatting is kept only for Body 1; other values store the text stripped to plain.
    if (StageData.Body != 1)
        target = StageTextAsPlain(target, StageTextData);
}

wxString CMediaItem::GetVerseStageText() const
{
    const int shown = GetCurrentShownSlide();
    wxString text;
    if (shown >= 0) {
        const CVerse& slide = Slides[shown];
        // Body 0 shows the slide's main text, with the cue's title in place of a title slide's
        // text; any other value shows the slide's stage text.
        if (StageData.Body != 0)
            text = slide.StageData.StageText;
        else if (slide.SlideType == SlideTitle)
            text = Title;
        else
            text = slide.Text;
    } else if (StageData.Body == 1) {
        text = StageData.StageText;
    }
    // RTF goes out untouched only for Body 1, which keeps the formatting made by FormatStageText.
    // Everything else is reduced to plain text, as is a Body 1 text that is not RTF.
    if (StageData.Body == 1 && text.StartsWith("{\\rtf1"))
        return text;
    return StageTextAsPlain(text, StageTextData);
}

// ---------------------------------------------------------------------------
// Names, availability, missing media

wxString CMediaItem::GetDefaultName() const
{
    // A sound cue keeps its own medium in the soundtrack layer, so its name comes from there.
    // SetMediaSource compares the title with this result, so it must depend on nothing but the
    // present source.
    const CMediaData& source = GetCueType() == CueTypeSound ? static_cast<const CMediaData&>(Soundtrack)
                                                             : static_cast<const CMediaData&>(Foreground);
    switch (source.SourceType) {
    case kSourceNone:
        return wxString::Format(LoadResString(51945), GetCueTypeName(GetCueType()));
    case kSourceFile:
    case kSourceWeb:
        return GetFileNameFromPath(LocalPathOfAddress(source.Path), true);
    case kSourceEmbeddedText:
        if (GetCueType() == CueTypeKey) {
            const auto* key = dynamic_cast<const CKeyItem*>(this);
            return LoadResString(key && key->ClockType != 0 ? 241 : 50239);
        }
        return LoadResString(51946);
    case kSourceDvd:
        return DvdSourceName(source.Path);
    default:
        return source.GetSourceDisplayName();
    }
}

bool CMediaItem::CheckMediaAvailable(bool checkDevice) const
{
    // A sound cue's foreground is never looked at, as its medium is the soundtrack. For other cues
    // a missing foreground ends the check before the remaining layers are tried.
    if (GetCueType() == CueTypeSound) {
        if (!Soundtrack.CheckSourceAvailable(this, kLayerSoundtrack, checkDevice))
            return false;
    } else if (!Foreground.CheckSourceAvailable(this, kLayerForeground, checkDevice)) {
        return false;
    }
    if (!Soundtrack.CheckSourceAvailable(this, kLayerSoundtrack, checkDevice) ||
        !Background.CheckSourceAvailable(this, kLayerBackground, checkDevice))
        return false;
    for (const CVerse& slide : Slides)
        if (!slide.Background.CheckSourceAvailable(this, kLayerBackground, checkDevice) ||
            !slide.Soundtrack.CheckSourceAvailable(this, kLayerSoundtrack, checkDevice))
            return false;
    return true;
}

// Any value but 0 asks for the device check too. CanFire passes 1, so a cue whose device is
// missing does not fire even if its files are there.
bool CMediaItem::HasValidMedia(int show) const
{
    return CheckMediaAvailable(show != 0);
}

void CMediaItem::BoundLayoutValues()
{
    ClampToLayout(TextData);
    ClampToLayout(StageTextData);
}

bool CMediaItem::UsesMediaFile() const
{
    // A missing source anywhere in the cue, even on a slide, gives false, whatever the layouts
    // say. Devices are left out of this test.
    if (!CheckMediaAvailable(false))
        return false;
    if (LayoutUsesMedia(GetCueType(), Foreground.LayoutType2))
        return true;
    // Looks at the cue's own background alone; backgrounds that slides bring along do not count
    // here.
    return LayoutUsesMedia(Background.GetBackgroundCueType(), Background.LayoutType2);
}

void CMediaItem::FindMissingMedia(IMissingMediaSearch& search)
{
    // The two marks are cleared for each cue, while Stopped is left as it is, so one search object
    // can carry a stop on through a walk over several cues.
    search.PictureReplaced = search.SoundtrackReplaced = false;
    const int32_t remembered = CurrentPage;
    // The current page tells the search where a layer belongs: -1 while a layer of the cue itself
    // is searched, the slide's index while one of a slide is.
    SetCurrentPage(-1);
    auto changed = [&search] { return search.PictureReplaced || search.SoundtrackReplaced; };
    // Must run on every way out after a search, also when the user stopped, because a layer may
    // have been replaced before the stop.
    auto markChanged = [&] {
        if (!changed())
            return;
        ModificationTime = Now();
        // A replaced medium draws differently.
        FreeThumbnails();
        if (GetCueType() == CueTypeLyric && GetMissingMediaHooks().lyricMediaRelinked)
            GetMissingMediaHooks().lyricMediaRelinked(*this);
    };
    if (GetCueType() == CueTypeSound) {
        search.SearchLayer(*this, Soundtrack, kLayerForeground);
        markChanged();
        return;
    }
    search.SearchLayer(*this, Foreground, kLayerForeground);
    if (search.Stopped) {
        markChanged();
        SetCurrentPage(std::max<int32_t>(remembered, 0));
        return;
    }
    // Slides are searched after the foreground and before the cue's background and soundtrack.
    // Stopped is tested between the two layers as well, so no further layer is offered once the
    // search has ended.
    if (HasSubItems() && GetPageCount() > 0) {
        for (int i = 0; i < Slides.GetSize() && !search.Stopped; ++i) {
            SetCurrentPage(i);
            search.SearchLayer(*this, Slides[i].Background, kLayerBackground);
            if (search.Stopped)
                break;
            search.SearchLayer(*this, Slides[i].Soundtrack, kLayerSoundtrack);
        }
    }
    SetCurrentPage(-1);
    if (!search.Stopped) {
        search.SearchLayer(*this, Background, kLayerBackground);
        if (!search.Stopped)
            search.SearchLayer(*this, Soundtrack, kLayerSoundtrack);
    }
    SetCurrentPage(-1);
    markChanged();
}

bool CMediaItem::MergeOwnFields(CMediaItem& other, bool collect)
{
    MergeSelectionField(FGTransition, other.FGTransition, kMixedFlag, collect);
    MergeSelectionField(FGTransitionSpeed, other.FGTransitionSpeed, kMixedInt, collect);
    // Adds nothing to the result: neither this merge nor those of the single fields report a
    // difference here, only the stage text layout and the stage layout do.
    Foreground.MergeForMultiSelection(other.Foreground, collect, &other, kLayerForeground);
    bool changed = MergeTextLayout(StageTextData, other.StageTextData, collect) != 0;
    MergeSelectionField(StageData.Header, other.StageData.Header, -1, collect);
    MergeSelectionField(StageData.Footer, other.StageData.Footer, -1, collect);
    MergeSelectionField(StageData.Body, other.StageData.Body, -1, collect);
    MergeSelectionField(StageData.HFFontSize, other.StageData.HFFontSize, -1, collect);
    MergeSelectionField(StageLayoutType, other.StageLayoutType, -1, collect);
    changed |= StageLayout.Merge(other.StageLayout, collect);
    return changed;
}

bool CMediaItem::MergeCommonProperties(CMediaItem& other, bool collect)
{
    // The parts are joined with |= and not with ||, since each call does its share of the merge
    // and must run even when an earlier part already differed.
    bool changed = MergeTextLayout(TextData, other.TextData, collect) != 0;
    changed |= MergeMediaSettings(other, collect) != 0;
    changed |= MergeOwnFields(other, collect);
    return changed;
}

// ---------------------------------------------------------------------------
// Sources and content

void CMediaItem::RefreshSource()
{
    // Without a file there is nothing to copy, so only the title moves on: "Song 3" becomes "Song
    // 4".
    if (Foreground.SourceType != kSourceFile) {
        SetTitle(IncrementTrailingNumber(GetName()));
        return;
    }
    // The cue is touched only after the copy succeeded. With no free name or a failed copy it
    // keeps its old file and title.
    const wxString copy = MakeNextNumberedFileName(Foreground.Path);
    if (copy.empty() || !CopyFileExclusive(Foreground.Path, copy))
        return;
    // A virtual call, so a presentation or PDF cue rebuilds its slides from the copy. It precedes
    // the editor call so that the cue already points at the file that will be edited.
    SetContent(copy, kSourceFile);
    if (Services().editFileExternally)
        Services().editFileExternally(copy, kNoCueType);
}

bool CMediaItem::SelectReplacementMedia(bool sound, bool video, bool flash, bool powerPoint, bool image, bool other)
{
    // Each flag allows replacement for its own cue type only; a type without its flag, or one not
    // listed such as lyric or Bible, leaves the page at -1 and the chooser closed.
    int page = -1;
    switch (GetCueType()) {
    case CueTypeSound: if (sound) page = 4; break;
    case CueTypeVideo: if (video) page = 3; break;
    case CueTypeAnimation: if (flash) page = 8; break;
    case CueTypePowerPoint: if (powerPoint) page = 9; break;
    case CueTypeImage: if (image) page = 2; break;
    case CueTypeText: case CueTypeWeb: case CueTypeKey: case CueTypePDF: if (other) page = 0; break;
    default: break;
    }
    if (page < 0 || !Services().chooseMedia)
        return false;
    CMainItemArray chosen;
    Services().chooseMedia(page, chosen);
    bool replaced = false;
    // Anything but exactly one chosen cue changes nothing. The content is copied into this cue
    // before DeleteAll frees the chosen ones, which has to happen on every path as the array is
    // handed over with its cues.
    if (chosen.GetSize() == 1) {
        if (auto* cue = dynamic_cast<CMainItem*>(chosen.GetAt(0))) {
            CloneByArchive(*cue, *this);
            replaced = true;
        }
    }
    chosen.DeleteAll();
    return replaced;
}

void CMediaItem::SetMediaSource(const wxString& path, int32_t sourceType)
{
    // Must be worked out before the source changes, because GetDefaultName reads the present
    // source. A title equal to the old default follows the new medium; one the user typed stays.
    const bool automatic = Title.empty() || Title == GetDefaultName();
    CMediaData& data = GetCueType() == CueTypeSound ? static_cast<CMediaData&>(Soundtrack)
                                                     : static_cast<CMediaData&>(Foreground);
    data.SetSource(path, sourceType, this, GetCueType() == CueTypeSound ? kLayerSoundtrack : kLayerForeground);
    if (automatic) {
        Title = GetDefaultName();
        CueNameType = 0;
    }
    FreeThumbnails();   // pictures of the old media
    SetCurrentPage(0);
}

void CMediaItem::SetContent(const wxString& source, int32_t sourceType)
{
    SetMediaSource(source, sourceType);
}

// ---------------------------------------------------------------------------
// Presentation and PDF cues

void CPresentationItem::SetContent(const wxString& source, int32_t sourceType)
{
    // The old slides go first, so that the base operation resets the current page on a cue that no
    // longer has slides of the former document.
    Slides.RemoveAll();
    CMediaItem::SetContent(source, sourceType);
    SlideIn = 1;
    SlideOut = 1;
    // The file time is recorded only if the source really is a document of this cue's type.
    // Otherwise the cue ends without slides and keeps its old time stamp.
    if (sourceType != -1 && Foreground.GetCueTypeForLayer(GetCueType(), kLayerForeground) == GetCueType()) {
        UpdateSourceFileTime();
        return;
    }
    Slides.RemoveAll();
}

bool CPresentationItem::HasSourceFileChanged() const
{
    const int64_t time = GetFileModifiedTime64(Foreground.Path);
    // A file that cannot be read counts as unchanged, so a missing document does not trigger a
    // refresh. The comparison is for inequality, so a file replaced by an older one is noticed as
    // well.
    if (time <= 0)
        return false;
    return time != OriginalFileLastModifiedTime;
}

void CPresentationItem::UpdateSourceFileTime()
{
    // An unreadable file leaves the former time in place, so a later comparison still refers to
    // the last state that was read.
    const int64_t time = GetFileModifiedTime64(Foreground.Path);
    if (time > 0)
        OriginalFileLastModifiedTime = time;
}

CPDFItem::CPDFItem() : CPresentationItem(CueTypePDF)
{
    // A new PDF cue starts with one page, which matches the initial SlideIn and SlideOut of 1.
    CVerse slide(SlideText);
    slide.TitleType = 0;
    Slides.Add(slide);
}

bool CPDFItem::CanFire() const
{
    // Without an installed service the answer is false; the emptiness test must stay in front of
    // the call.
    return CPresentationItem::CanFire() && Services().isPdfViewerInstalled && Services().isPdfViewerInstalled();
}

namespace {

// Page `index` (from 0) of a PDF file as a slide of `cue`.
CVerse MakePdfPageSlide(CMediaItem& cue, const wxString& source, int32_t sourceType, int index)
{
    CVerse slide(SlideText);
    // Every page carries the document as its own foreground source. The background inherits from
    // the cue, so ResolveBackgroundSlide gives -1 for such a page.
    slide.Foreground.SetSource(source, sourceType, &cue, kLayerForeground);
    slide.NoteType = 0;
    slide.Background.SourceType = kSourceInheritCue;
    slide.Text = LoadResString(60118) + wxString::Format(" %d", index + 1);
    return slide;
}

} // namespace

void CPDFItem::SetContent(const wxString& source, int32_t sourceType)
{
    CPresentationItem::SetContent(source, sourceType);
    if (Foreground.GetCueTypeForLayer(GetCueType(), kLayerForeground) != CueTypePDF) {
        Slides.RemoveAll();
        return;
    }
    const int pages = Services().countPdfPages ? Services().countPdfPages(source) : -1;
    // A negative count means the file could not be read. The base operation has already dropped
    // the old slides, so the cue is left with none.
    if (pages < 0)
        return;
    Slides.RemoveAll();
    for (int i = 0; i < pages; ++i)
        Slides.Add(MakePdfPageSlide(*this, source, sourceType, i));
    SlideOut = pages;
}

void CPDFItem::ReadPageInformation(const CPDFItem& item)
{
    if (FileExists(item.Foreground.Path) && Services().countPdfPages)
        Services().countPdfPages(item.Foreground.Path);
}

// ---------------------------------------------------------------------------
// PowerPoint cues

namespace {

CVerse MakePresentationSlide(const wxString& text)
{
    CVerse slide(SlideText);
    slide.Background.SourceType = kSourceInheritCue;
    slide.Text = text;
    return slide;
}

} // namespace

bool CPowerPointItem::CanFire() const
{
    const int mode = GetPowerPointMode();
    if (mode == kNoPowerPointMode || !CPresentationItem::CanFire())
        return false;
    // The order of the modes matters: kPowerPointMode fires any available file, while the
    // remaining mode refuses those with bit 0x200 set in MediaTypeFlags.
    if (mode == kPowerPointMode)
        return true;   // the converter reads the older and the newer kinds alike
    return (Foreground.MediaTypeFlags & 0x200) == 0;
}

// Works in two stages. A stored slide record gives texts and hidden marks quickly and may be
// enough; otherwise the document is rendered and the slides are matched to what comes back.
void CPowerPointItem::SetContent(const wxString& source, int32_t sourceType)
{
    CPresentationItem::SetContent(source, sourceType);
    if (sourceType == -1 || Foreground.GetCueTypeForLayer(GetCueType(), kLayerForeground) != CueTypePowerPoint) {
        Slides.RemoveAll();
        return;
    }
    const int mode = GetPowerPointMode();
    CPPThumbInfo2 info;
    // A record's slide count is believed only as far as the record holds a text for each
    // slide (every record with texts has one per slide) and never past what any
    // presentation holds: a damaged record counting more is no record at all.
    if (LoadThumbnailInfo(info, source) && info.m_nPageCount >= 0 && info.m_nPageCount <= kMaxPresentationSlides &&
        (info.m_nVersion < 2 || size_t(info.m_nPageCount) <= info.m_Texts.size())) {
        // The record's count can be lowered here: if it says 12 without texts and the package
        // holds 10 slides, 10 are made; an unreadable package leaves as many as there are texts.
        int count = info.m_nPageCount;
        // An old record without texts says only a number: a package it describes holds
        // at least that many slides, and one that cannot be read holds none.
        if (size_t(count) > info.m_Texts.size() && Foreground.MediaTypeFlags == kMediaPowerPointZip) {
            PptxShow show;
            count = ReadPptxShow(std::filesystem::path(source.utf8_string()), show)
                        ? std::min(count, int(show.Slides.size()))
                        : int(info.m_Texts.size());
        }
        Slides.RemoveAll();
        for (int i = 0; i < count; ++i)
            Slides.Add(MakePresentationSlide(size_t(i) < info.m_Texts.size() ? info.m_Texts[size_t(i)] : wxString()));
        SlideOut = count;
        // Bounded by both sizes, since a record may hold fewer hidden marks than slides; the
        // slides beyond them stay visible.
        for (int i = 0; i < count && size_t(i) < info.m_Hidden.size(); ++i)
            if (info.m_Hidden[size_t(i)] == kHiddenSlideWord)
                Slides[i].SkipPage = 1;
        // SlideIn and SlideOut count from 1, hence the - 1 on the index. With five slides of which
        // the first and the last are hidden, the range becomes 2 to 4. If all are hidden, SlideIn
        // stops at SlideOut and the range holds one slide.
        while (SlideIn < SlideOut && SlideIn <= count && Slides[SlideIn - 1].SkipPage)
            ++SlideIn;
        while (SlideOut > SlideIn && Slides[SlideOut - 1].SkipPage)
            --SlideOut;
        // A record of version 3 or later is enough for kPowerPointMode, and any accepted record
        // for the viewer mode. An older record in kPowerPointMode goes on to rendering.
        if ((info.m_nVersion >= 3 && mode == kPowerPointMode) || mode == kPowerPointViewerMode)
            return;
    }
    // Here slides from an accepted record may already stand, and they stay when the document is
    // missing or cannot be played.
    if (mode == kNoPowerPointMode || !FileExists(source) || !CanFire())
        return;
    // The slides are made over the cue's own: a run that fails before it knows the
    // slides leaves those the record gave.
    CSlideRecordArray records;
    // Seeds the array with the slides known so far, so that a run that fails early returns them
    // unchanged and the loops below alter nothing.
    for (int i = 0; i < Slides.GetSize(); ++i)
        records.push_back({Slides[i].Text, Slides[i].SkipPage != 0});
    RenderSlideImages(source, records, true, 640, 480);
    const int count = int(records.size());
    // Surplus slides go from the end and missing ones are added there, so that afterwards index i
    // means the same slide in both arrays.
    while (Slides.GetSize() > count)
        Slides.RemoveAt(Slides.GetSize() - 1);
    while (Slides.GetSize() < count)
        Slides.Add(MakePresentationSlide(wxString()));
    for (int i = 0; i < count; ++i) {
        Slides[i].Text = records[size_t(i)].Text;
        Slides[i].SkipPage = records[size_t(i)].Skip ? 1 : 0;
    }
    SlideOut = count;
    // A file that lost slides since its record was made.
    if (count > 0 && SlideIn > count)
        SlideIn = count;
}

void CPowerPointItem::UpdateSlideImages(CPowerPointItem& item)
{
    // The cheap reasons to do nothing are tested before any rendering: no PowerPoint mode,
    // thumbnails hidden, no file source, file not available, or a cue that cannot fire.
    if (GetPowerPointMode() == kNoPowerPointMode || item.HideThumbnails != 0 ||
        item.Foreground.SourceType != kSourceFile || !item.Foreground.IsForegroundSourceAvailable(&item) ||
        !item.CanFire())
        return;
    // A document that gives no slides (damaged, or no presentation at all) says so, as
    // it does when the cue is made.
    if (!HasThumbnailInfo(item.Foreground.Path)) {
        // The slides rendered here are thrown away; the run is made for its cached results, and
        // the cue's own slides and their settings stay untouched.
        CSlideRecordArray scratch;
        RenderSlideImages(item.Foreground.Path, scratch, true, 640, 480);
    }
    // A width of 0 means the source has not been measured yet, so it is probed once and not at
    // every load.
    if (item.Foreground.sizeX == 0)
        item.Foreground.ProbeSource(&item, kLayerForeground);
}

// ---------------------------------------------------------------------------
// Free helpers

std::unique_ptr<CMainItem> CreateCueWithBackgroundFrom(const CMediaItem& cue, int cueType)
{
    std::unique_ptr<CMainItem> item = CreateItemByCueType(cueType, true);
    // A created cue that is no media cue, or none at all, goes back as it is, since it has no
    // background layer to fill.
    auto* media = dynamic_cast<CMediaItem*>(item.get());
    if (!media)
        return item;
    media->Background.CopyFrom(cue.Foreground);
    media->ModificationTime = Now();
    media->TemplateModified = 0;
    media->Index = cue.Index;
    return item;
}

FitRect FitRectKeepAspect(int frameWidth, int frameHeight, int pictureWidth, int pictureHeight)
{
    FitRect r;
    // A picture without a size would divide by zero below, so the whole frame is returned.
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return FitRect{0, 0, frameWidth, frameHeight};
    // Multiplies in 64 bits and rounds to the nearest integer, so large sizes neither overflow nor
    // lose a pixel to truncation. The divisor is positive thanks to the check above.
    auto mulDiv = [](int64_t a, int64_t b, int64_t c) {
        const int64_t p = a * b;
        return static_cast<int>((p + (p >= 0 ? c / 2 : -c / 2)) / c);
    };
    // Compares the aspects by cross-multiplication, without fractions. An 800x600 picture in
    // 1920x1080 gives 1152000 >= 864000: full height, width 1440, left 240. A 1920x1080 picture in
    // 640x480 takes the other branch: full width, height 360, top 60.
    if (int64_t(frameWidth) * pictureHeight >= int64_t(frameHeight) * pictureWidth) {
        r.height = frameHeight;
        r.width = mulDiv(frameHeight, pictureWidth, pictureHeight);
        r.left = (frameWidth - r.width) / 2;
    } else {
        r.width = frameWidth;
        r.height = mulDiv(frameWidth, pictureHeight, pictureWidth);
        r.top = (frameHeight - r.height) / 2;
    }
    return r;
}

wxString IncrementTrailingNumber(const wxString& name)
{
    size_t end = name.length();
    size_t start = end;
    // Only the ASCII digits at the very end count, so "Song 3b" has no trailing number and gets a
    // "1" appended.
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
        --start;
    if (start == end)
        return name + "1";
    // Leading zeros stay as text; the last digit always belongs to the number.
    size_t number = start;
    // For "A009" this stops at the 9, so "A00" stays as text and 9 becomes 10. In "A00" the last
    // zero is kept as the number, which gives "A01".
    while (number + 1 < end && name[number] == '0')
        ++number;
    wxString digits = name.Mid(number);
    // Add one in decimal text, so no length of number overflows.
    int i = static_cast<int>(digits.length()) - 1;
    // Carries from the right: each 9 turns to 0 and the carry moves on, any other digit takes it
    // and ends the loop. "199" becomes "200".
    for (; i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            digits[i] = wxUniChar(static_cast<int>(digits[i].GetValue()) + 1);
            break;
        }
    }
    // The index runs below 0 only when all digits were 9, so the number grows by one place: "99"
    // became "00" and is now "100".
    if (i < 0)
        digits.Prepend("1");
    return name.Left(number) + digits;
}

// ---------------------------------------------------------------------------
// Creation and settings

std::unique_ptr<CMainItem> CreateMediaItemForFile(const wxString& path)
{
    const int cueType = MediaTypeToCueType(GetMediaType(path, false));
    switch (cueType) {
    case CueTypeText: case CueTypeImage: case CueTypeVideo: case CueTypeSound: case CueTypeAnimation:
    case CueTypePowerPoint: case CueTypeWeb: case CueTypePDF:
        return CreateEmptyItemOfType(cueType, path, 0);
    default:
        return nullptr;
    }
}

std::unique_ptr<CMainItem> CMediaItem::CreateItemFromBackground(int cueType) const
{
    const wxString ownPath = Background.GetSourcePath(this);
    // The background in effect may belong to the current slide, while ownPath is the cue's.
    // Whichever branch creates the cue below, this one is copied into its foreground.
    const CMediaData& inEffect = GetVerseBackground(CurrentPage);
    std::unique_ptr<CMainItem> item;
    // If the cue's own background is no known medium, an empty cue of the requested type is made.
    // Otherwise the file decides the type and cueType is ignored; a book background uses the path
    // resolved through GetSourcePath, not the raw Path.
    if (MediaTypeToCueType(GetMediaType(ownPath, false)) == kNoCueType)
        item = CreateItemByCueType(cueType, true);
    else if (Background.SourceType == kSourceBookBack && CurrentPage < 0)
        item = CreateMediaItemForFile(ownPath);
    else if (inEffect.SourceType != kSourceBookBack)
        item = CreateMediaItemForFile(inEffect.Path);
    else
        item = CreateMediaItemForFile(ownPath);
    auto* media = dynamic_cast<CMediaItem*>(item.get());
    if (!media)
        return item;
    media->Foreground.CopyFrom(inEffect);
    media->ModificationTime = Now();
    media->Index = Index;
    return item;
}

// The index k chooses the level: -1 works on the cue and then on all its slides, another value on
// one slide and those that continue it. With ownPage the slide is this cue's current one,
// otherwise the source's.
void CMediaItem::ApplySettings(uint32_t flags, uint32_t foregroundMask, uint32_t backgroundMask,
                               uint32_t soundtrackMask, const CMediaItem& source, bool allSlides, bool ownPage)
{
    CPreNotesItem::ApplyTemplate(flags, foregroundMask, backgroundMask, soundtrackMask, &source, true, false);
    int k = -1;
    if (!allSlides) {
        // With ownPage a current page of -1 is kept and so means the whole cue. For another source
        // the page is raised to 0, so a source without slides raises the exception below.
        k = ownPage ? CurrentPage : std::max<int32_t>(source.CurrentPage, 0);
        if (!ownPage && k >= source.Slides.GetSize())
            throw CInvalidArgException();
    }
    // A blank source slide has no settings of its own worth taking, so the source cue's block
    // stands in. The test on k must come first, as it guards the slide access.
    const bool blankContinuation = !ownPage && k >= 0 && source.Slides[k].IsBlankSub1();
    const CCueData& sourceBlock = blankContinuation ? static_cast<const CCueData&>(source) : source.GetVerseCueData(k);
    // If this cue has fewer slides than the source, k may lie outside them, and the target is then
    // the cue's own block.
    CCueData& target = GetVerseCueData(k);
    if (IsTextItem() && (foregroundMask & 4))
        static_cast<CFGTransition&>(target) = sourceBlock;
    // Every layer takes its mask, even an empty one, and with flag 8 the transitions.
    const bool withTransition = (flags & 8) != 0;
    target.Foreground.ApplyTemplateSettings(int32_t(foregroundMask), sourceBlock.Foreground, this, withTransition,
                                            kLayerForeground);
    // The background is resolved apart from the other layers, because the source slide may only
    // inherit it. Its block would then hold an inherit marker in place of a medium.
    const int resolved = source.ResolveBackgroundSlide(k);
    const CCueData& bgBlock = resolved < 0 ? static_cast<const CCueData&>(source) : source.Slides[resolved];
    target.Background.ApplyTemplateSettings(int32_t(backgroundMask), bgBlock.Background, this, withTransition,
                                            kLayerBackground);
    target.Soundtrack.ApplyTemplateSettings(int32_t(soundtrackMask), sourceBlock.Soundtrack, this, false,
                                            kLayerSoundtrack);
    if (flags & 32) {
        const CMDAdvance& from = blankContinuation ? static_cast<const CMDAdvance&>(source)
                                                   : static_cast<const CMDAdvance&>(source.GetVerseCueData(k));
        target.Advance = from.Advance;
        target.AdvanceTime = from.AdvanceTime;
    }
    if (k >= 0 && k < Slides.GetSize()) {
        // Carries the settings on to the slides that continue slide k. With Sub values 1, 2, 3, 1
        // and k = 0, slides 1 and 2 are made to inherit from the stanza, and slide 3 ends the run.
        for (int j = k + 1; j < GetPageCount(); ++j) {
            CVerse& slide = Slides[j];
            if (slide.Sub == 0 || slide.Sub == 1)
                break;
            slide.Background.SourceType = kSourceInheritStanza;
            if (foregroundMask & 4)
                static_cast<CFGTransition&>(slide) = static_cast<const CFGTransition&>(Slides[k]);
            if (flags & 32) {
                slide.Advance = Slides[k].Advance;
                slide.AdvanceTime = Slides[k].AdvanceTime;
            }
        }
    } else if (k < 0) {
        for (CVerse& slide : Slides) {
            // Any background a slide had of its own gives way to the cue's, so that the settings
            // just applied show on every slide.
            slide.Background.SourceType = kSourceInheritCue;
            if (foregroundMask & 4)
                static_cast<CFGTransition&>(slide) = static_cast<const CFGTransition&>(source);
            if (flags & 32) {
                slide.Advance = source.Advance;
                slide.AdvanceTime = source.AdvanceTime;
            }
        }
    }
    FreeThumbnails();   // the slides look different now
    // The stage settings belong to the cue as a whole, so they are taken over from another source
    // even when one slide was asked for. Within the cue's own pages it takes allSlides together
    // with flag 64.
    if (!ownPage || (allSlides && (flags & 64))) {
        StageTextData = source.StageTextData;
        StageData = source.StageData;
        StageLayoutType = source.StageLayoutType;
        StageLayout = source.StageLayout;
        if (ownPage)
            for (CVerse& slide : Slides)
                slide.StageData.StageText = slide.Text;
    }
}

void CMediaItem::PropagateVerseSettings(bool keepTransitions)
{
    if (!IsTextItem() && !IsPresentation())
        return;
    const int continuation = IsCurrentPageContinuation();
    // A result of -1 takes the path for the whole cue: its settings go to all slides. The other
    // path below serves database cues alone and reaches only the slides continuing the current
    // one.
    if (continuation == -1) {
        FreeThumbnails();
        for (CVerse& slide : Slides) {
            if (!keepTransitions) {
                static_cast<CFGTransition&>(slide) = static_cast<const CFGTransition&>(*this);
                slide.Background.SourceType = kSourceInheritCue;
            }
            // Without keepTransitions every slide was set to inherit just above, so all pass this
            // test. With it, slides that have a background of their own keep its transition too.
            if (slide.Background.SourceType == kSourceInheritCue ||
                slide.Background.SourceType == kSourceInheritStanza)
                CopyTransitionFields(slide.Background, Background);
        }
        return;
    }
    if (continuation != 0 || !IsDBItem())
        return;
    const int k = std::max<int32_t>(CurrentPage, 0);
    if (k >= Slides.GetSize())
        return;
    // Only the CMDTransition part of the background in effect is copied; its source stays behind,
    // as the following slides get that through stanza inheritance.
    const CMDTransition inEffect = GetVerseBackground(CurrentPage);
    const CFGTransition fg = Slides[k];
    FreeThumbnails();
    for (int j = k + 1; j < Slides.GetSize(); ++j) {
        CVerse& slide = Slides[j];
        // The run ends at the next title or blank slide, or where Sub is 0 or 1 and a new stanza
        // begins, so other stanzas keep their settings.
        if (slide.IsTitleOrBlank() || slide.Sub == 0 || slide.Sub == 1)
            break;
        if (!keepTransitions) {
            static_cast<CFGTransition&>(slide) = fg;
            slide.Background.SourceType = kSourceInheritStanza;
        }
        if (slide.Background.SourceType == kSourceInheritStanza)
            CopyTransitionFields(slide.Background, inEffect);
    }
}

void CMediaItem::SetDefaultLayoutType(bool forBackground)
{
    if (!forBackground) {
        const int kind = DefaultLayoutKind(GetCueType());
        if (kind >= 0)
            Foreground.LayoutType2 = kind;
        return;
    }
    // If the current slide inherits its background, the layout kind is changed on the stanza's
    // first slide or on the cue, and so for all slides sharing it.
    CMediaData& background = GetVerseBackground(CurrentPage);
    const int kind = DefaultLayoutKind(background.GetBackgroundCueType());
    if (kind >= 0)
        background.LayoutType2 = kind;
}

// The reading counterpart of SetDefaultLayoutType: true when the layer already has the kind that
// operation would set. Types without a default kind, such as sound, never fit.
bool CMediaItem::ItemFitsPreviewKind(const CMediaItem& item, bool forBackground)
{
    if (!forBackground) {
        const int kind = DefaultLayoutKind(item.GetCueType());
        return kind >= 0 && item.Foreground.LayoutType2 == kind;
    }
    const CMediaData& background = item.GetVerseBackground(item.CurrentPage);
    const int kind = DefaultLayoutKind(background.GetBackgroundCueType());
    return kind >= 0 && background.LayoutType2 == kind;
}

// ---------------------------------------------------------------------------
// In effect for the current slide

namespace {

int AdvanceCategory(int32_t advance)
{
    // Gives the index into AdvanceOverrideOptions::ApplyTo. Advance values other than 0, 1 and 5
    // share category 2, so the result stays within the array's four entries whatever a file held.
    switch (advance) {
    case 0: return 0;
    case 1: return 1;
    case 5: return 3;
    default: return 2;
    }
}

} // namespace

int32_t CMediaItem::GetAdvanceType(int playMode, int firingSource, int deckId) const
{
    // A presentation takes the cue's own setting for all its slides; other cues take the current
    // slide's, if there is one.
    int32_t base = Advance;
    if (!IsPresentation() && CurrentPage >= 0 && CurrentPage < Slides.GetSize())
        base = Slides[CurrentPage].Advance;
    if (playMode == 1)
        return 0;
    if (playMode < 1 || playMode > 4)
        return base;
    if (firingSource == 6)
        return GetCueType() == CueTypeSound ? 4 : 3;
    const int category = AdvanceCategory(base);
    // With the initial options only category 0 is overridden: in play modes 2 to 4 a slide with
    // Advance 0 yields 4 on the audio deck or one of its clones, such as 501703, and 1 elsewhere.
    if (GetAdvanceOverrideOptions().ApplyTo[category])
        return ToAudioDeckBaseId(deckId) == kAudioDeckId ? 4 : 1;
    return category == 2 ? Advance : base;
}

int32_t CMediaItem::GetAdvanceTime(int playMode, int deckId) const
{
    // The timed deck uses the default time whatever the override flags say. CuesDuration is in
    // seconds and the result in thousandths, so the initial 5 becomes 5000.
    if (playMode >= 2 && playMode <= 4) {
        const CMDAdvance& inEffect = GetVerseCueData(CurrentPage);
        if (deckId == kTimedDeckId || GetAdvanceOverrideOptions().ApplyTo[AdvanceCategory(inEffect.Advance)])
            return GetAdvanceOverrideOptions().CuesDuration * 1000;
    }
    if (Slides.IsEmpty() || IsPresentation())
        return AdvanceTime;
    return Slides[std::max<int32_t>(CurrentPage, 0)].AdvanceTime;   // raises past the slides
}

bool CMediaItem::IsBackgroundVideo() const
{
    const CMediaData& bg = GetVerseBackground(CurrentPage);
    // Live and disc sources are video by their nature, so the cue type of the background is not
    // asked for.
    if (bg.SourceType == kSourceCapture || bg.SourceType == kSourceDvd)
        return true;
    return IsTimedBackgroundKind(bg.SourceType) && bg.GetBackgroundCueType() == CueTypeVideo;
}

bool CMediaItem::IsBackgroundFlash() const
{
    const CMediaData& bg = GetVerseBackground(CurrentPage);
    return IsTimedBackgroundKind(bg.SourceType) && bg.GetBackgroundCueType() == CueTypeAnimation;
}

void CMediaItem::GetBackgroundSlideTransition(CMDTransition& out) const
{
    const int resolved = ResolveBackgroundSlide(CurrentPage);
    out = resolved < 0 ? static_cast<const CMDTransition&>(Foreground)
                       : static_cast<const CMDTransition&>(Slides[resolved].Foreground);
}

// ---------------------------------------------------------------------------
// Slide counts of presentation files

int CallGetVerseCount(const wxString& path)
{
    const int cueType = MediaTypeToCueType(GetMediaType(path, false));
    // A negative page count, the sign of an unreadable file, is raised to 0, the same answer as
    // for a file that is neither kind.
    if (cueType == CueTypePDF)
        return Services().countPdfPages ? std::max(0, Services().countPdfPages(path)) : 0;
    if (cueType != CueTypePowerPoint)
        return 0;
    CPPThumbInfo2 info;
    // A record with a count of 0 says nothing useful here, so the package is read instead; so is
    // it when the count lies above the limit.
    if (LoadThumbnailInfo(info, path) && info.m_nPageCount > 0 && info.m_nPageCount <= kMaxPresentationSlides)
        return info.m_nPageCount;
    PptxShow show;
    if (ReadPptxShow(std::filesystem::path(path.utf8_string()), show))
        return int(std::min<size_t>(show.Slides.size(), kMaxPresentationSlides));
    return 0;
}

void SetPresentationSlideCount(CMediaItem& cue, int count, const wxString& path)
{
    // The upper limit keeps a damaged count from creating slides without end; a negative one
    // empties the cue.
    count = std::clamp(count, 0, int(kMaxPresentationSlides));
    const bool pdf = MediaTypeToCueType(GetMediaType(path, false)) == CueTypePDF;
    if (cue.Slides.GetSize() > count)
        cue.Slides.RemoveAt(count, cue.Slides.GetSize() - count);
    // The present size is the index of the page to add, so growing a PDF cue from 3 to 5 slides
    // adds the pages labelled 4 and 5.
    while (cue.Slides.GetSize() < count)
        cue.Slides.Add(pdf ? MakePdfPageSlide(cue, path, kSourceFile, cue.Slides.GetSize())
                           : MakePresentationSlide(wxString()));
    if (auto* show = dynamic_cast<CPresentationItem*>(&cue)) {
        // The range keeps at least one slide, even with a count of 0. SlideOut is set first
        // because SlideIn is bounded by it: SlideIn 4 with a count of 2 gives a range of 2 to 2.
        show->SlideOut = std::max(1, count);
        show->SlideIn = std::min(show->SlideIn, show->SlideOut);
    }
}
