/*
 * Holds one medium on one layer of a cue: where it comes from, its media type, and its layout,
 * play range, transition and effects. Setting a source runs in a fixed order: store type and path,
 * derive the media type, adapt the layout kind to the resulting cue type, then probe the source
 * for size and length. The cue type a layer gets is computed from source type and media flags, so
 * the flags must be current before it is asked for. Copying, archiving and XML exchange pick their
 * fields by source type and layer kind, and reading has to mirror writing. Two process-wide
 * callbacks supply disc lengths and accompaniment files, and callers must expect either to be
 * unset.
 */
#include "media/MediaData.h"

#include "media/FlashCues.h"

#include "media/DvdDrives.h"
#include "media/MediaClassification.h"
#include "media/MediaOwner.h"
#include "base/GlobalHelpers.h"
#include "media/MediaEnvironment.h"
#include "base/XmlExchange.h"
#include "media/ThumbnailCache.h"
#include "media/TransitionTable.h"
#include "platform/Archive.h"

#include <wx/filename.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------
// Texts

// The source-type texts of the string table, in the user-interface language.
wxString SourceText(int id) { return LoadResString(unsigned(id)); }

// Returns a reference so that SetDvdLengthProbe can assign through it. The probe is empty until
// then, which is why ProbeSource tests it before calling.
DvdLengthProbe& TheDvdLengthProbe()
{
    // A function-local static is built on first use, so installing a probe does not depend on the
    // order in which static objects are initialised.
    static DvdLengthProbe probe;
    return probe;
}

// Works as the DVD probe holder does; GetSourcePath answers an empty path while no finder is
// installed.
BookBackFinder& TheBookBackFinder()
{
    static BookBackFinder finder;
    return finder;
}

// ---------------------------------------------------------------------------------
// Owner facts

CMediaData::OwnerFacts FactsOf(const IMediaOwner* item)
{
    // Without an item the struct keeps its defaults, and callers look at HasItem before they rely
    // on the cue type. Taking the facts once also lets the XML code run without any item.
    CMediaData::OwnerFacts facts;
    if (item) {
        facts.HasItem = true;
        facts.CueType = item->GetCueType();
        facts.IsMediaItem = item->IsMediaItem();
        facts.IsScriptControl = item->IsScriptControl();
    }
    return facts;
}

// Source types that GetSourcePath resolves to a path on disk. ProbeSource opens only these for a
// length, so a capture device name is never handed to the stream discoverer as a file.
bool IsFileLike(int32_t type)
{
    return type == kSourceFile || type == kSourceObsolete || type == kSourceBookBack;
}

// Group grain of the picture table, or `fallback` for a position outside it.
int32_t DefaultGrainOfGroup(int32_t group, int32_t fallback)
{
    // Variant 0 stands for the whole group here. A null answer means that the table has no such
    // position, and the caller's present grain survives.
    const CLTrans2Gr* variant = GetPictureTransitionTable().GetVariant(group, 0);
    return variant ? variant->Grain : fallback;
}

// The effect fields from IsSolar to BW (WinLottery is neither copied nor archived).
template <typename Fn>
void ForEachEffect(MDEffect& e, Fn fn)
{
    // This order is part of the stored formats: Store and Load walk it value by value, and the XML
    // exchange pairs it with a parallel list of names. Moving, adding or removing an entry shifts
    // every later value in existing archives.
    int32_t* fields[] = {&e.IsSolar, &e.Solar,    &e.IsOil, &e.Oil,      &e.IsPoster, &e.Poster, &e.IsMosaic,
                         &e.Mosaic,  &e.IsNoise,  &e.Noise, &e.Opacity,  &e.Contrast, &e.Sharp,  &e.Hue,
                         &e.Sat,     &e.Lum,      &e.Invert, &e.Emboss,  &e.BW};
    for (int32_t* field : fields)
        fn(*field);
}

using IntField = int32_t _MediaData::*;

// Fields a multiple-selection summary marks with the integer marker (besides the common part).
const IntField kPlayFields[] = {&_MediaData::PiconMark, &_MediaData::PlayFrom, &_MediaData::PlayTo,
                                &_MediaData::PlayTimes, &_MediaData::SoundVolume};
// Integer fields merged with kMixedInt as the "values differ" marker. They are member pointers, so
// one loop serves both merge directions.
const IntField kCommonIntFields[] = {
    &_MediaData::RotateAngle, &_MediaData::ShearAngle, &_MediaData::FadeIn,  &_MediaData::FadeOut,
    &_MediaData::Grain,       &_MediaData::StepDelay,  &_MediaData::AudioStream, &_MediaData::Solar,
    &_MediaData::Oil,         &_MediaData::Poster,     &_MediaData::Mosaic,  &_MediaData::Noise,
    &_MediaData::Opacity,     &_MediaData::Contrast,   &_MediaData::Sharp,   &_MediaData::Hue,
    &_MediaData::Sat,         &_MediaData::Lum};
// On/off fields, kept apart from the integers because they are merged with a marker of their own,
// kMixedFlag.
const IntField kCommonFlagFields[] = {
    &_MediaData::FlipHorz, &_MediaData::FlipVert,   &_MediaData::NeedFadeIn, &_MediaData::NeedFadeOut,
    &_MediaData::Mute,     &_MediaData::EndsWithCue, &_MediaData::SetBGColor, &_MediaData::IsSolar,
    &_MediaData::IsOil,    &_MediaData::IsPoster,   &_MediaData::IsMosaic,   &_MediaData::IsNoise,
    &_MediaData::Invert,   &_MediaData::Emboss,     &_MediaData::BW};

} // namespace

// Replaces the probe for all media in the process; an empty function switches disc lengths off,
// and a DVD source then gets length 0.
void SetDvdLengthProbe(DvdLengthProbe probe)
{
    TheDvdLengthProbe() = std::move(probe);
}

// Hands out the layout kind together with three members of Layout; the stored size is not part of
// the answer.
void CMediaData::GetLayoutValues(int32_t& layoutKind, int32_t& keepRatio, int32_t& horzPos, int32_t& vertPos) const
{
    layoutKind = LayoutType2;
    keepRatio = Layout.KeepRatio;
    horzPos = Layout.HorzPos;
    vertPos = Layout.VertPos;
}

// Replaces the finder for all media. Accompaniment sources have no path of their own to fall back
// on, so GetSourcePath depends on it for them.
void SetBookBackFinder(BookBackFinder finder)
{
    TheBookBackFinder() = std::move(finder);
}

// ---------------------------------------------------------------------------------
// Construction

CMediaData::CMediaData(int32_t kind) : m_layerKind(kind)
{
    InitMediaData();
}

// The _MediaData base is value-initialised first because CopyFrom skips fields that do not apply
// to the source type; those skipped fields therefore hold defaults in the new object. CSubject
// starts fresh and takes nothing from the other object. The layer kind has to be set before
// CopyFrom, which branches on it.
CMediaData::CMediaData(const CMediaData& other) : _MediaData(), CSubject(), m_layerKind(other.m_layerKind)
{
    CopyFrom(other);
}

// The target keeps its own layer kind, and CopyFrom selects fields by that kind. Assigning a
// background medium to a soundtrack object therefore brings over only what a soundtrack holds, and
// skipped fields keep their former values.
CMediaData& CMediaData::operator=(const CMediaData& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Two media with the same settings on different layer kinds are not equal. The CSubject part is
// left out of the comparison.
bool CMediaData::operator==(const CMediaData& other) const
{
    return m_layerKind == other.m_layerKind &&
           static_cast<const _MediaData&>(*this) == static_cast<const _MediaData&>(other);
}

// Assigns just the settings base, so the layer kind and the CSubject part survive a reset.
void CMediaData::InitMediaData()
{
    static_cast<_MediaData&>(*this) = _MediaData();
}

// ---------------------------------------------------------------------------------
// Sources

void CMediaData::SetSourceType(int32_t type)
{
    // The path belongs to the former source type and is dropped with it. The media type flags are
    // not derived again here; that is the work of the refresh methods.
    SourceType = type;
    Path.clear();
}

// Maps source type and media flags to the cue type the medium would need on the given layer, or
// kNoCueType when it cannot stand there. The item's own cue type matters in one case only: a
// foreground file whose media type is kMediaNone takes it over. Example: a file flagged
// kMediaImage gives 2 on the background and foreground, but kNoCueType on the soundtrack.
int CMediaData::GetCueTypeForLayer(int itemCueType, int layer) const
{
    // Captures, discs and web pages are settled by their source type alone. File-like sources
    // leave the switch and are judged by their flags; every other source type has no cue type.
    switch (SourceType) {
    case kSourceCapture:
    case kSourceDvd:
        return layer >= 0 && layer <= 2 ? 3 : kNoCueType;
    case kSourceWeb:
        return layer >= 0 && layer <= 2 ? 13 : kNoCueType;
    case kSourceFile:
    case kSourceObsolete:
    case kSourceBookBack:
        break;
    default:
        return kNoCueType;
    }
    // Flags are compared for equality, so a value combined from several media, as a multiple
    // selection collects it, matches no single type and yields kNoCueType.
    const int32_t f = MediaTypeFlags;
    switch (layer) {
    case kLayerBackground:
        if (f == kMediaImage) return 2;
        if (f == kMediaVideo) return 3;
        if (f == kMediaFlash) return 8;
        return kNoCueType;
    case kLayerForeground:
        switch (f) {
        case kMediaNone: return itemCueType;
        case kMediaText: return 0;
        case kMediaPdf: return 17;
        case kMediaImage: return 2;
        case kMediaVideo: return 3;
        case kMediaFlash: return 8;
        case kMediaPowerPoint:
        case kMediaPowerPointZip: return 9;
        case kMediaWeb: return 13;
        default: return kNoCueType;
        }
    case kLayerSoundtrack:
        // An unset media type is accepted as sound, so a soundtrack without a recognised file
        // still counts as type 4.
        return f == kMediaNone || f == kMediaSound ? 4 : kNoCueType;
    default:
        return kNoCueType;
    }
}

// The background accepts any medium that has a cue type there, so the item's type is irrelevant
// and 0 is passed. The foreground is stricter, since its medium must give exactly the cue's own
// type: a picture (2) is refused in a video cue (3).
bool CMediaData::IsValidForLayer(int cueType, int layer) const
{
    switch (layer) {
    case kLayerBackground: return GetCueTypeForLayer(0, kLayerBackground) != kNoCueType;
    case kLayerForeground: return GetCueTypeForLayer(cueType, kLayerForeground) == cueType;
    case kLayerSoundtrack: return GetCueTypeForSoundtrack() == 4;
    default: return false;
    }
}

// Captures and discs count as playable without a look at the layer. For files the layer's cue type
// decides, and only 3, 8 and 4 qualify; pictures, presentations and pages do not.
bool CMediaData::IsPlayableForLayer(int cueType, int layer) const
{
    if (SourceType == kSourceCapture || SourceType == kSourceDvd)
        return true;
    if (SourceType != kSourceFile && SourceType != kSourceBookBack)
        return false;
    const int type = GetCueTypeForLayer(cueType, layer);
    return type == 3 || type == 8 || type == 4;
}

// Pairs each cue type with its default layout kind. AdjustLayoutForCueType uses it to tell an
// untouched default from a chosen layout, and ProbeSource to decide whether a stored size may
// stay.
bool CMediaData::IsDefaultLayoutForCueType(int layoutKind, int cueType)
{
    switch (cueType) {
    case 2: return layoutKind == 7;
    case 3: return layoutKind == 4;
    case 8: return layoutKind == 2;
    case 9:
    case 13:
    case 17: return layoutKind == 1;
    default: return false;
    }
}

// Keeps the layout kind usable when the cue type changes. Types 3, 8 and 9 replace kinds they do
// not take; for other types a kind that was merely the old type's default becomes 7. Example: kind
// 4 on a former video turns into 7 for a picture, while kind 5 is kept.
void CMediaData::AdjustLayoutForCueType(int newCueType, int oldCueType)
{
    switch (newCueType) {
    case 3:
        // Only the picture default is replaced for video; other kinds carry over.
        if (LayoutType2 == 7)
            LayoutType2 = 4;
        break;
    case 8:
        // Caps rather than resets: kinds 0 to 2 stay, and 4 or 7 become 2.
        if (LayoutType2 > 2)
            LayoutType2 = 2;
        break;
    case 9:
        if (LayoutType2 > 1)
            LayoutType2 = 1;
        break;
    default:
        if (IsDefaultLayoutForCueType(LayoutType2, oldCueType))
            LayoutType2 = 7;
        break;
    }
}

// Translates the older numbering of layout kinds. Old kind 3 becomes 4 for video and 7 for other
// types; old 4 and 5 move up by one, but for video the old kinds 4 to 6 collapse to 0. Flash gets
// 0 whatever the old kind was. The tests above the switch must come first, or video would reach
// the 4 and 5 cases.
int CMediaData::ConvertLegacyLayoutKind(int oldKind, int cueType)
{
    if (cueType == 3 && oldKind >= 4 && oldKind <= 6)
        return 0;
    if (cueType == 8)
        return 0;
    switch (oldKind) {
    case 3: return cueType == 3 ? 4 : 7;
    case 4: return 5;
    case 5: return 6;
    default: return oldKind;
    }
}

// Classifies from the source type first and looks at a path only for file-like sources. A plain
// file uses its own Path and ignores the argument; accompaniment sources use the argument, since
// theirs has to be looked up through an item. Source types without media clear the flags.
void CMediaData::RefreshMediaTypeFromPath(const wxString& resolvedSourcePath)
{
    switch (SourceType) {
    case kSourceFile: MediaTypeFlags = GetMediaType(Path, false); break;
    case kSourceCapture:
    case kSourceDvd: MediaTypeFlags = kMediaVideo; break;
    case kSourceObsolete:
    case kSourceBookBack: MediaTypeFlags = GetMediaType(resolvedSourcePath, false); break;
    default: MediaTypeFlags = 0; break;
    }
}

void CMediaData::RefreshMediaType(const IMediaOwner* item)
{
    // The lookup through the item is made only for the two source types that need it; for others
    // the path argument is not read.
    const bool bookBack = SourceType == kSourceObsolete || SourceType == kSourceBookBack;
    RefreshMediaTypeFromPath(bookBack ? GetSourcePath(item) : wxString());
}

// The same steps as ApplySource for callers that know a cue type but have no item. No
// accompaniment file can be looked up here, so the type refresh receives an empty path.
void CMediaData::ApplySourceForCueType(int itemCueType, const wxString& path, int32_t type, int layer)
{
    const bool hasItem = itemCueType != kNoCueType;
    // Taken before SourceType and Path change, because GetCueTypeForLayer reads the present
    // source. Taken later it would describe the new medium, and the old layout default would not
    // be recognised.
    int oldType = kNoCueType;
    if (hasItem)
        oldType = layer == kLayerForeground ? itemCueType : GetCueTypeForLayer(itemCueType, layer);
    SourceType = type;
    Path = path;
    if (!hasItem)
        return;
    RefreshMediaTypeFromPath(wxString());
    if (layer == kLayerForeground)
        AdjustLayoutForCueType(itemCueType, oldType);
    else if (layer == kLayerBackground)
        AdjustLayoutForCueType(GetCueTypeForLayer(itemCueType, kLayerBackground), oldType);
}

// Stores the source, derives its media type and fits the layout, without opening the medium to
// measure it; SetSource adds that step. With a null item only type and path are stored.
void CMediaData::ApplySource(IMediaOwner* item, const wxString& path, int32_t type, int layer)
{
    const OwnerFacts facts = FactsOf(item);
    int oldType = kNoCueType;
    // The foreground's type is the cue's own type and does not change with the source, while the
    // background's type follows its medium and so must be read before the assignment below.
    if (facts.HasItem)
        oldType = layer == kLayerForeground ? facts.CueType : GetCueTypeForLayer(facts.CueType, layer);
    SourceType = type;
    Path = path;
    if (!facts.HasItem)
        return;
    RefreshMediaType(item);
    // A soundtrack matches neither branch, as it has no layout to fit.
    if (layer == kLayerForeground)
        AdjustLayoutForCueType(facts.CueType, oldType);
    else if (layer == kLayerBackground)
        AdjustLayoutForCueType(GetCueTypeForLayer(facts.CueType, kLayerBackground), oldType);
}

// Main entry for giving a layer a new source. It may turn a file on a disc into a DVD source, then
// applies and probes it, and for a text item's background also sets the play and transition
// defaults that suit the new medium. Without an item it stops after storing the source.
void CMediaData::SetSource(const wxString& givenPath, int32_t type, IMediaOwner* item, int layer)
{
    const OwnerFacts facts = FactsOf(item);
    wxString path = givenPath;
    if (type == kSourceFile && facts.CueType == 3 && IsDVDPath(path)) {
        // A file inside a disc's VIDEO_TS folder plays the disc: the path becomes the
        // drive and label of the mounted disc that holds it. On no disc, the VIDEO_TS
        // folder holding the file is the source, as a copied disc's folder is.
        const wxString discPath = DvdSourcePathForFile(path);
        // Worked out from the given file before path is replaced by the disc path. If neither a
        // mounted disc nor a VIDEO_TS folder is found, the file path itself stays, still as a DVD
        // source.
        const wxString folder = wxFileName(path).GetPath();
        if (!discPath.empty())
            path = discPath;
        else if (IsDvdFolderPath(folder))
            path = folder;
        // Title and chapter start at 1, and must be set before ProbeSource, which asks for the
        // length of DVDTitle.
        type = kSourceDvd;
        DVDTitle = 1;
        DVDChapter = 1;
    }
    // ApplySource overwrites the flags, so the former type is remembered here to tell a real
    // change of medium from a replacement by the same kind.
    const bool wasVideo = MediaTypeFlags == kMediaVideo;
    const bool wasImage = MediaTypeFlags == kMediaImage;
    ApplySource(item, path, type, layer);
    if (!facts.HasItem)
        return;
    // The other source types, such as a plain colour, have nothing to measure.
    if (type == kSourceFile || type == kSourceCapture || type == kSourceDvd || type == kSourceWeb ||
        type == kSourceBookBack)
        ProbeSource(item, layer);
    if (layer != kLayerBackground || !item->IsTextItem())
        return;
    const bool becameVideo = MediaTypeFlags == kMediaVideo && !wasVideo;
    const bool becameImage = MediaTypeFlags == kMediaImage && !wasImage;
    // A video behind text repeats by default: PlayTimes 0 is the value that the stored forms also
    // write as loop = 1.
    if (becameVideo) {
        PlayTimes = 0;
        TransNumber1 = 1;
        Grain = 1000;
    }
    // Replacing one video with another, or one picture with another, ends here and leaves the
    // cue's existing transition settings alone.
    if (!becameVideo && !becameImage)
        return;
    CCueData* block = GetCueDataBlock();
    if (!block)
        return;
    if (becameImage) {
        block->Foreground.TransNumber1 = 1;
        block->Foreground.Grain = DefaultGrainOfGroup(TransNumber1, block->Foreground.Grain);
    } else {
        block->FGTransition = 1;
        block->FGTransitionSpeed = 100;
    }
}

// Measures the source and resets the play range to match, with one branch for each cue type the
// layer can have. It relies on current media flags, so ApplySource must have run. It overwrites
// PlayFrom, PlayTo and similar fields, so callers that want other values must set them afterwards.
void CMediaData::ProbeSource(IMediaOwner* item, int layer)
{
    const OwnerFacts facts = FactsOf(item);
    const wxString path = GetSourcePath(item);
    const int cueType = GetCueTypeForLayer(facts.CueType, layer);
    // Converts copies, because OutputPixelsToTwips changes its arguments in place: sizeX and sizeY
    // stay in pixels while Layout holds twips.
    auto sizeToLayout = [this] {
        int cx = sizeX, cy = sizeY;
        OutputPixelsToTwips(cx, cy);
        Layout.Width = cx;
        Layout.Height = cy;
    };
    switch (cueType) {
    case 2: {
        ImageFileInfo info;
        if (ReadImageFileInfo(path, info)) {
            sizeX = info.Width;
            sizeY = info.Height;
        } else {
            // An unreadable picture gets size 0 by 0 rather than keeping the size of the previous
            // one.
            sizeX = sizeY = 0;
        }
        // Kind 7 is the picture default; with it the stored Layout size is left as it was.
        if (LayoutType2 != 7)
            sizeToLayout();
        break;
    }
    case 3: {
        PlayFrom = 0;
        // Discs and live inputs keep their present mark; only file-like videos get this starting
        // value.
        if (SourceType != kSourceDvd && SourceType != kSourceCapture)
            PiconMark = 1000;
        if (SourceType == kSourceDvd) {
            // The disc's title length; a live input has none.
            const DvdLengthProbe& probe = TheDvdLengthProbe();
            const int64_t length = probe && !Path.empty() ? probe(Path, DVDTitle) : 0;
            // Limits the 64-bit length to the range of the 32-bit fields: a length of 3000000000
            // is stored as 2147483647 and a negative one as 0. Without a probe or a path the
            // length is 0.
            PlayTo = Duration = static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX));
        } else {
            MediaStreamInfo info;
            // The source type is tested first, so a capture never reaches the discoverer and gets
            // length 0 instead.
            const bool known = IsFileLike(SourceType) && DiscoverMediaFile(path, info);
            PlayTo = Duration = known ? static_cast<int32_t>(info.DurationMs) : 0;
        }
        if (LayoutType2 != 4)
            sizeToLayout();
        break;
    }
    case 4: {
        PlayFrom = 0;
        // A soundtrack plays once by default, unlike the repeating video background of a text
        // item.
        PlayTimes = 1;
        MediaStreamInfo info;
        if (FileExists(path) && DiscoverMediaFile(path, info))
            PlayTo = Duration = static_cast<int32_t>(info.DurationMs);
        else
            PlayTo = 0;
        break;
    }
    case 8:
    case 9:
    case 13:
    case 17: {
        PlayFrom = 0;
        PiconMark = 1;
        // Only this type has a length to read. The others in this branch keep their Duration and
        // PlayTo and get a size alone.
        if (cueType == 8) {
            // A movie's length is counted in frames, as its play range is.
            FlashMovieInfo movie;
            PlayTo = Duration = IsFileLike(SourceType) && ReadFlashMovieInfo(path, movie) ? movie.frames : 0;
        }
        // The main output's size is the starting value for these types, and it remains for a
        // presentation whose slide picture is absent or unreadable.
        int width = 0, height = 0;
        GetMainOutputSize(width, height);
        sizeX = width;
        sizeY = height;
        if (cueType == 9) {
            // A presentation is as large as its slides: the cached picture of slide 1.
            ImageFileInfo slide;
            if (!GetMediaThumbnailFolder(path).empty() &&
                ReadImageFileInfo(GetThumbnailFilePath(path, wxS("1")), slide)) {
                sizeX = slide.Width;
                sizeY = slide.Height;
            }
        }
        // A layout that is already the type's default and has a non-empty size is kept. A width or
        // height of 0 means it was never sized, so it is filled in even then.
        if (!(IsDefaultLayoutForCueType(LayoutType2, cueType) && Layout.Height != 0 && Layout.Width != 0))
            sizeToLayout();
        break;
    }
    default:
        if (LayoutType2 != 7)
            sizeToLayout();
        break;
    }
}

// ---------------------------------------------------------------------------------
// Texts

wxString CMediaData::GetSourcePath(const IMediaOwner* item) const
{
    switch (SourceType) {
    case kSourceFile:
    case kSourceCapture:
    case kSourceDvd:
    case kSourceWeb: return Path;
    case kSourceObsolete:
    case kSourceBookBack: {
        const BookBackFinder& finder = TheBookBackFinder();
        return finder ? finder(item, *this) : wxString();
    }
    default: return wxString();
    }
}

// Gives text for the user, not a path to open: sources without a path get a text from the string
// table, and a disc or accompaniment without one gets a general name. An unknown type gives an
// empty string, which IsSourceAvailable treats as unavailable.
wxString CMediaData::GetSourceDisplayName() const
{
    switch (SourceType) {
    case kSourceMixed: return kMixedText;
    case kSourceNone: return SourceText(41802);
    case kSourceFile:
    case kSourceCapture:
    case kSourceWeb: return Path;
    case kSourceEmbeddedText: return SourceText(41785);
    case kSourceDvd: return Path.empty() ? SourceText(41803) : Path;
    case kSourceObsolete: return SourceText(41902);
    case kSourceBookBack: return Path.empty() ? SourceText(8981) : Path;
    case kSourceColor: return SourceText(32779);
    case kSourceInheritCue: return SourceText(263);
    case kSourceInheritStanza: return SourceText(264);
    default: return wxString();
    }
}

wxString CMediaData::GetSourceDescription() const
{
    if (SourceType != kSourceCapture)
        return GetSourceDisplayName();
    wxString text = wxS("Capture://") + Path;
    if (!AudioInputDevice.empty())
        text << wxS("\n") << AudioInputDevice;
    return text;
}

// A position on a disc is unique only within its title, so the title is part of the key: title 2
// with mark 5000 gives "2_5000", while a file with that mark gives "5000".
wxString CMediaData::GetThumbnailKey() const
{
    if (SourceType == kSourceDvd)
        return wxString::Format(wxS("%d_%d"), DVDTitle, PiconMark);
    return wxString::Format(wxS("%d"), PiconMark);
}

// ---------------------------------------------------------------------------------
// Availability

bool CMediaData::IsSourceAvailable(const IMediaOwner* item, int cueType, int layer) const
{
    wxString name = GetSourceDisplayName();
    // A source that cannot even be named fails without an error box.
    if (name.empty())
        return false;
    bool available = true;
    // Separates a file that exists but does not suit the layer from one that is absent, because
    // the two lead to different error codes below.
    bool unfit = false;
    switch (SourceType) {
    case kSourceFile:
        if (!FileExists(Path))
            available = false;
        else if (!IsValidForLayer(cueType, layer))
            available = false, unfit = true;
        break;
    case kSourceCapture: available = IsCaptureDevicePresent(Path); break;
    case kSourceDvd: available = IsDvdPresent(Path); break;
    case kSourceBookBack: {
        const wxString found = GetSourcePath(item);
        available = FileExists(found);
        // The message names the file that was looked for, or a fixed word when the lookup gave no
        // path.
        name = found.empty() ? wxString(wxS("Bookback")) : found;
        break;
    }
    default: break;
    }
    if (available)
        return true;
    // The image-load error box: -9 "Invalid file format", -10 "File not found".
    ShowImageLoadError(name, unfit ? -9 : -10);
    return false;
}

// With no item the cue type is kNoCueType, so a plain file passes the foreground test only if its
// own media type also yields kNoCueType or is unset.
bool CMediaData::IsForegroundSourceAvailable(const IMediaOwner* item) const
{
    return IsSourceAvailable(item, item ? item->GetCueType() : kNoCueType, kLayerForeground);
}

// Silent counterpart of IsSourceAvailable that also asks for the playback engine. Source types
// that need neither a file nor a device count as available; a mixed selection does not, as it
// stands for no single source.
bool CMediaData::CheckSourceAvailable(const IMediaOwner* item, int layer, bool checkDevice) const
{
    const int cueType = item ? item->GetCueType() : kNoCueType;
    switch (SourceType) {
    case kSourceMixed: return false;
    case kSourceFile:
        if (!FileExists(Path) || !IsValidForLayer(cueType, layer))
            return false;
        // Only video and sound depend on the engine, so pictures and texts remain available
        // without it.
        if (!IsPlaybackEngineAvailable() && (MediaTypeFlags == kMediaVideo || MediaTypeFlags == kMediaSound))
            return false;
        return true;
    case kSourceObsolete:
    case kSourceBookBack: return FileExists(GetSourcePath(item)) && IsValidForLayer(cueType, layer);
    case kSourceCapture:
        if (!IsPlaybackEngineAvailable())
            return false;
        // Callers can pass checkDevice as false to skip the search for the device; the engine is
        // required in both cases.
        return !checkDevice || IsCaptureDevicePresent(Path);
    case kSourceDvd: return IsPlaybackEngineAvailable() && IsDvdPresent(Path);
    default: return true;
    }
}

// ---------------------------------------------------------------------------------
// Copies and merges

void CMediaData::CopyFrom(const CMediaData& source)
{
    SourceType = source.SourceType;
    TemplateFlags = source.TemplateFlags;
    // The soundtrack has no transition, so its transition fields are left alone, just as Store
    // leaves them out.
    if (m_layerKind != kLayerSoundtrack)
        static_cast<CMDTransition&>(*this) = source;
    // These sources take their content from elsewhere, so nothing but the transition and template
    // flags applies.
    if (SourceType == kSourceInheritCue || SourceType == kSourceInheritStanza || SourceType == kSourceEmbeddedText)
        return;
    BackgroundColor = source.BackgroundColor;
    LayoutType2 = source.LayoutType2;
    if (SourceType == kSourceColor)
        return;
    Path = source.Path;
    MediaTypeFlags = source.MediaTypeFlags;
    PlayFrom = source.PlayFrom;
    PlayTo = source.PlayTo;
    PlayTimes = source.PlayTimes;
    SoundVolume = source.SoundVolume;
    AudioInputDevice = source.AudioInputDevice;
    Mute = source.Mute;
    Duration = source.Duration;
    EndsWithCue = source.EndsWithCue;
    // The soundtrack takes its fades in place of layout, size and effects, and is complete here.
    if (m_layerKind == kLayerSoundtrack) {
        static_cast<MDFade&>(*this) = source;
        return;
    }
    Layout = source.Layout;
    sizeX = source.sizeX;
    sizeY = source.sizeY;
    PiconMark = source.PiconMark;
    if (SourceType == kSourceNone)
        return;
    if (SourceType == kSourceDvd) {
        DVDTitle = source.DVDTitle;
        DVDChapter = source.DVDChapter;
        AudioStream = source.AudioStream;
        InBookmark = source.InBookmark;
        ThumbBookmark = source.ThumbBookmark;
        Subtitles = source.Subtitles;
        return;
    }
    // Captures and other sources without a file end here. Orientation and picture effects are
    // copied for files and accompaniments only, matching what Store writes.
    if (SourceType != kSourceFile && SourceType != kSourceBookBack)
        return;
    SetBGColor = source.SetBGColor;
    static_cast<MDOrientation&>(*this) = source;
    // The structure assignment would overwrite WinLottery too, so the target's value is saved and
    // put back.
    const int32_t lottery = WinLottery;
    static_cast<MDEffect&>(*this) = source;
    WinLottery = lottery;
}

// Applies the groups of settings selected by the bits in flags. The order matters: the source
// comes first, because the layout step judges the kind by the media type the source has just set.
// PlayFrom and PlayTo belong both to the source group and to the start and end groups, so a later
// group writes the same template value again.
void CMediaData::ApplyTemplateSettings(int32_t flags, const CMediaData& source, IMediaOwner* item, bool withTransition,
                                       int layer)
{
    TemplateFlags = flags;
    if (withTransition)
        static_cast<CMDTransition&>(*this) = source;
    if (flags & kTemplateSource) {
        Path = source.Path;
        SourceType = source.SourceType;
        PlayFrom = source.PlayFrom;
        PlayTo = source.PlayTo;
        // The type is derived anew instead of copied, since an accompaniment source can lead to
        // another file for this item. Path and SourceType must already be in place.
        RefreshMediaType(item);
        BackgroundColor = source.BackgroundColor;
        sizeX = source.sizeX;
        sizeY = source.sizeY;
        Duration = source.Duration;
        PiconMark = source.PiconMark;
    }
    if (flags & kTemplateEffects) {
        const int32_t lottery = WinLottery;
        static_cast<MDEffect&>(*this) = source;
        WinLottery = lottery;
    }
    if (flags & kTemplateLayout) {
        LayoutType2 = source.LayoutType2;
        const int itemCueType = item ? item->GetCueType() : kNoCueType;
        // Fits the template's layout kind to the medium actually on this layer: kind 7 from a
        // picture template becomes 4 on a video foreground.
        AdjustLayoutForCueType(GetCueTypeForLayer(itemCueType, layer), itemCueType);
        Layout = source.Layout;
        static_cast<MDOrientation&>(*this) = source;
    }
    if (flags & kTemplateStart) {
        PlayFrom = source.PlayFrom;
        FadeIn = source.FadeIn;
        NeedFadeIn = source.NeedFadeIn;
    }
    if (flags & kTemplatePlayback) {
        PlayTimes = source.PlayTimes;
        SoundVolume = source.SoundVolume;
        Mute = source.Mute;
    }
    if (flags & kTemplateEnd) {
        PlayTo = source.PlayTo;
        FadeOut = source.FadeOut;
        NeedFadeOut = source.NeedFadeOut;
        EndsWithCue = source.EndsWithCue;
    }
}

// Works in two directions. With collect, this object is the summary and gathers other into it,
// marking each field whose values differ. Without it, the summary is written to other, and fields
// still marked are skipped so each selected medium keeps its own value. The result tells whether
// the object written to has changed.
bool CMediaData::MergeForMultiSelection(CMediaData& other, bool collect, IMediaOwner* item, int layer)
{
    // A copy of whichever object is about to be written, compared with its final state at the end.
    const _MediaData before = collect ? static_cast<const _MediaData&>(*this) : static_cast<const _MediaData&>(other);
    if (collect) {
        MediaTypeFlags |= other.MediaTypeFlags;
        TemplateFlags |= other.TemplateFlags;
        if (Path != other.Path)
            Path = kMixedText;
        // Two different files of the same type also become mixed, since the single path that would
        // go with the type no longer exists.
        if (SourceType != other.SourceType || Path == kMixedText)
            SourceType = kSourceMixed;
        if (BackgroundColor != other.BackgroundColor)
            BackgroundColor = kMixedColor;
        // A marked field stays marked as further media are collected: another value differs from
        // the marker, and the marker is assigned again.
        for (IntField field : kPlayFields)
            if (this->*field != other.*field)
                this->*field = kMixedInt;
        if (LayoutType2 != other.LayoutType2)
            LayoutType2 = -1;
    } else {
        // This must come before the fields below. SetSource probes the new medium and resets the
        // play range, which the summary's values then replace, and it refreshes the media flags
        // that the layout step compares. An equal path is skipped, so an unchanged source is not
        // probed again.
        if (Path != kMixedText && Path != other.Path)
            other.SetSource(Path, SourceType, item, layer);
        if (BackgroundColor != kMixedColor)
            other.BackgroundColor = BackgroundColor;
        for (IntField field : kPlayFields)
            if (this->*field != kMixedInt)
                other.*field = this->*field;
        if (LayoutType2 != -1) {
            // A layout kind means the same only between equal media types; otherwise it is
            // translated for the target's cue type.
            if (MediaTypeFlags == other.MediaTypeFlags) {
                other.LayoutType2 = LayoutType2;
            } else {
                const int targetType = other.GetCueTypeForLayer(item ? item->GetCueType() : kNoCueType, layer);
                const int32_t f = MediaTypeFlags;
                // The summary's flags may combine several types, so they are tested bit by bit.
                // The test for kMediaPowerPoint also catches kMediaPowerPointZip, because 576
                // contains 64.
                switch (targetType) {
                case 2:
                    // A kind that is the default of the summary's type becomes 7, the picture
                    // default. Other kinds are not transferred, and the target keeps its own.
                    if (((f & kMediaFlash) && LayoutType2 == 2) || ((f & kMediaPowerPoint) && LayoutType2 == 1) ||
                        ((f & kMediaVideo) && LayoutType2 == 4))
                        other.LayoutType2 = 7;
                    break;
                case 3:
                    if (f & kMediaPowerPoint)
                        other.LayoutType2 = LayoutType2 == 1 ? 4 : 2;
                    else if (f & kMediaFlash)
                        other.LayoutType2 = LayoutType2 == 2 ? 4 : LayoutType2 == 1 ? 3 : 2;
                    break;
                default:
                    other.LayoutType2 = LayoutType2;
                    break;
                }
            }
        }
    }

    // The part both directions share.
    Layout.Merge(other.Layout, collect);
    // One helper serves both directions here, with the marker given for each kind of field:
    // integers, flags, table positions and names.
    for (IntField field : kCommonIntFields)
        MergeSelectionField(this->*field, other.*field, kMixedInt, collect);
    for (IntField field : kCommonFlagFields)
        MergeSelectionField(this->*field, other.*field, kMixedFlag, collect);
    MergeSelectionField(TransNumber1, other.TransNumber1, -1, collect);
    MergeSelectionField(SubTrans, other.SubTrans, -1, collect);
    MergeSelectionField(TransitionName, other.TransitionName, kMixedText, collect);
    MergeSelectionField(SubTransitionName, other.SubTransitionName, kMixedText, collect);

    const _MediaData& after = collect ? static_cast<const _MediaData&>(*this) : static_cast<const _MediaData&>(other);
    return !(before == after);
}

// ---------------------------------------------------------------------------------
// Binary form

void CMediaData::Store(CArchive& ar) const
{
    ar << SourceType << TemplateFlags;
    if (m_layerKind != kLayerSoundtrack)
        ar << TransNumber1 << SubTrans << TransitionName << SubTransitionName << Grain << StepDelay;
    if (SourceType == kSourceInheritCue || SourceType == kSourceInheritStanza || SourceType == kSourceEmbeddedText)
        return;
    ar << BackgroundColor << Path << MediaTypeFlags << PlayFrom << PlayTo << PlayTimes << SoundVolume;
    if (m_layerKind == kLayerSoundtrack)
        ar << FadeIn << FadeOut << NeedFadeIn << NeedFadeOut;
    // The loop value is derived from PlayTimes: 0 gives 1 and any other count gives 0.
    ar << Mute << int32_t(PlayTimes == 0 ? 1 : 0) << Duration << EndsWithCue;
    if (m_layerKind == kLayerSoundtrack)
        return;
    ar << LayoutType2;
    Layout.Store(ar, 30);
    ar << sizeX << sizeY << PiconMark;
    if (SourceType == kSourceFile || SourceType == kSourceBookBack) {
        ar << SetBGColor << RotateAngle << FlipHorz << FlipVert << ShearAngle;
        // ForEachEffect needs modifiable fields and this method is const, so it walks a copy.
        MDEffect effects = *this;
        ForEachEffect(effects, [&ar](int32_t& value) { ar << value; });
    } else if (SourceType == kSourceDvd) {
        ar << DVDTitle << DVDChapter << AudioStream << InBookmark << ThumbBookmark << Subtitles;
    } else if (SourceType == kSourceCapture) {
        ar << AudioInputDevice;
    }
}

// Reads what Store wrote, with the same conditions in the same order. The object must have the
// layer kind of the one that was stored, or the two get out of step. Fields absent from the
// archive keep their present values.
void CMediaData::Load(CArchive& ar)
{
    ar >> SourceType >> TemplateFlags;
    if (m_layerKind != kLayerSoundtrack)
        ar >> TransNumber1 >> SubTrans >> TransitionName >> SubTransitionName >> Grain >> StepDelay;
    if (SourceType == kSourceInheritCue || SourceType == kSourceInheritStanza || SourceType == kSourceEmbeddedText)
        return;
    ar >> BackgroundColor >> Path >> MediaTypeFlags >> PlayFrom >> PlayTo >> PlayTimes >> SoundVolume;
    if (m_layerKind == kLayerSoundtrack)
        ar >> FadeIn >> FadeOut >> NeedFadeIn >> NeedFadeOut;
    // Read only to move past it in the archive; PlayTimes, read just before, already carries the
    // repetition.
    int32_t loop = 0;
    ar >> Mute >> loop >> Duration >> EndsWithCue;
    if (m_layerKind == kLayerSoundtrack)
        return;
    ar >> LayoutType2;
    Layout.Load(ar, 30);
    ar >> sizeX >> sizeY >> PiconMark;
    if (SourceType == kSourceFile || SourceType == kSourceBookBack) {
        ar >> SetBGColor >> RotateAngle >> FlipHorz >> FlipVert >> ShearAngle;
        ForEachEffect(*this, [&ar](int32_t& value) { ar >> value; });
    } else if (SourceType == kSourceDvd) {
        ar >> DVDTitle >> DVDChapter >> AudioStream >> InBookmark >> ThumbBookmark >> Subtitles;
    } else if (SourceType == kSourceCapture) {
        ar >> AudioInputDevice;
    }
}

// Exchanges a single path string. Sources other than files write an empty string, so the reader
// finds one string in every case and leaves the source alone when it is empty.
void CMediaData::SerializeSourcePath(CArchive& ar, IMediaOwner* item, int layer)
{
    if (ar.IsStoring()) {
        ar << (SourceType == kSourceFile ? Path : wxString());
        return;
    }
    wxString path;
    ar >> path;
    if (layer == kLayerBackground) {
        int cueType = MediaTypeToCueType(GetMediaType(path, false));
        // Any medium without a background type of its own has its layout converted as a picture's.
        if (cueType != 3 && cueType != 8 && cueType != 2)
            cueType = 2;
        // The kind is converted before SetSource, whose layout adjustment works with the present
        // numbering.
        LayoutType2 = ConvertLegacyLayoutKind(LayoutType2, cueType);
    }
    if (!path.empty())
        SetSource(path, kSourceFile, item, layer);
}

// ---------------------------------------------------------------------------------
// XML form

void CMediaData::ExchangeXml(IMediaOwner* item, CMDAdvance* advance, const char* elementName, bool save,
                             pugi::xml_node parent, const wxString& baseFolder, int version, bool slideBackground)
{
    const OwnerFacts facts = FactsOf(item);
    ExchangeXmlFor(facts, advance, elementName, save, parent, baseFolder, version, slideBackground);
    // The accompaniment file, found through the item's song, decides the media type.
    if (!save && !facts.IsScriptControl && (SourceType == kSourceObsolete || SourceType == kSourceBookBack))
        RefreshMediaType(item);
}

// Reads or writes one layer's element through the same calls, so both directions stay in step;
// save selects the direction. Files below version 40 carry nearly every property on each layer,
// while later ones keep to those the layer uses. SourceType is exchanged first because later
// conditions depend on it.
void CMediaData::ExchangeXmlFor(const OwnerFacts& owner, CMDAdvance* advance, const char* elementName, bool save,
                                pugi::xml_node parent, const wxString& baseFolder, int version, bool slideBackground)
{
    pugi::xml_node node = ExchangeXmlNode(elementName, save, parent);
    if (!node)
        return;
    const std::string element = elementName;
    const bool isSoundtrack = element == "Soundtrack";
    const bool isForeground = element == "Foreground";
    const bool isBackground = element == "Background";
    const bool old = version < 40;

    ExchangeIntProperty(SourceType, "SourceType", save, node);

    // Stands in when the caller passes no advance, so saving still writes the properties, with
    // default values.
    CMDAdvance unused;
    CMDAdvance& adv = advance ? *advance : unused;
    // When reading, the advance is taken from one layer per kind of owner: the background of a
    // script control or the foreground of a media item. Elements of other layers then cannot
    // overwrite it.
    const bool readAdvance = (m_layerKind == kLayerBackground && owner.IsScriptControl) ||
                             (m_layerKind == kLayerForeground && owner.IsMediaItem);
    if (save || readAdvance) {
        ExchangeIntProperty(adv.Advance, "Advance", save, node);
        ExchangeIntProperty(adv.AdvanceTime, "AdvanceTime", save, node);
        if (version >= 40) {
            ExchangeIntProperty(adv.AdvanceTarget, "AdvanceTarget", save, node, true);
            ExchangeIntProperty(adv.AdvanceTargetUnique, "AdvanceTargetUnique", save, node, true);
        }
    }
    // In these older files an empty slide background meant that the cue's background shows
    // through, which is now a source type of its own.
    if (!save && version <= 30 && slideBackground && SourceType == kSourceNone)
        SourceType = kSourceInheritCue;

    // Used below only while saving. When reading, the media type is not known yet, so the cue type
    // is asked for again at the end.
    const int layerCueType = GetCueTypeForLayer(owner.CueType, m_layerKind);

    ExchangeIntProperty(PiconMark, "PiconMark", save, node, true);
    ExchangeIntProperty(PlayFrom, "PlayFrom", save, node);
    ExchangeIntProperty(PlayTo, "PlayTo", save, node);
    ExchangeIntProperty(PlayTimes, "PlayTimes", save, node);
    ExchangeIntProperty(SoundVolume, "SoundVolume", save, node);
    if (SourceType == kSourceCapture)
        ExchangeXmlString(AudioInputDevice, "AudioInputDevice", save, node, true);
    if (old || isBackground)
        ExchangeIntProperty(BackgroundColor, "BackgroundColor", save, node);

    // Stays true for a current soundtrack, which has no layout properties, so the fallback at the
    // end does not touch it.
    bool hasLayoutType2 = true;
    int32_t compatLayout = 0;
    if (old || !isSoundtrack) {
        hasLayoutType2 = ExchangeIntProperty(LayoutType2, "LayoutType2", save, node, true);
        if (save) {
            compatLayout = LayoutType2;
            // The older LayoutType property numbers Flash kinds differently: 2 is written as 1 and
            // 1 as 0. The pair lets readers of either property find a kind.
            if (layerCueType == 8)
                compatLayout = LayoutType2 == 2 ? 1 : LayoutType2 == 1 ? 0 : LayoutType2;
        }
        ExchangeIntProperty(compatLayout, "LayoutType", save, node, true);
        Layout.ExchangeXml(node, "Layout", save, true);
        ExchangeIntProperty(RotateAngle, "RotateAngle", save, node);
        ExchangeIntProperty(FlipHorz, "FlipHorz", save, node);
        ExchangeIntProperty(FlipVert, "FlipVert", save, node);
        ExchangeIntProperty(ShearAngle, "ShearAngle", save, node);
    }
    ExchangeIntProperty(EndsWithCue, "EndsWithCue", save, node);
    if (old || isSoundtrack) {
        ExchangeIntProperty(FadeIn, "FadeIn", save, node);
        ExchangeIntProperty(FadeOut, "FadeOut", save, node);
        ExchangeIntProperty(NeedFadeIn, "NeedFadeIn", save, node);
        ExchangeIntProperty(NeedFadeOut, "NeedFadeOut", save, node);
    }
    ExchangeIntProperty(Mute, "Mute", save, node);
    if (old || !isSoundtrack) {
        const CEffectArray& table = GetPictureTransitionTable();
        ExchangeIntProperty(TransNumber1, "TransNumber1", save, node, true);
        int32_t legacy = 0;
        if (save) {
            // A position outside the table (from a newer program) is kept as it is.
            const bool inTable = TransNumber1 >= 0 && TransNumber1 < static_cast<int32_t>(table.size());
            legacy = inTable ? table.GetLegacyIndex(TransNumber1) : TransNumber1;
            ExchangeIntProperty(legacy, "TransNumber", save, node, true);
        } else if (TransNumber1 == 0) {
            // A zero may mean that only the older number is in the file, so TransNumber is
            // consulted. One beyond the last old number in the table is kept unchanged, the
            // counterpart of the rule for saving.
            ExchangeIntProperty(legacy, "TransNumber", save, node, true);
            const int lastLegacy = table.GetLegacyIndex(static_cast<int>(table.size()) - 1);
            TransNumber1 = legacy > lastLegacy ? legacy : table.GetIndexFromLegacy(legacy);
        }
        ExchangeIntProperty(SubTrans, "SubTrans", save, node);
        ExchangeXmlString(TransitionName, "TransitionName", save, node, true);
        ExchangeXmlString(SubTransitionName, "SubTransitionName", save, node, true);
        ExchangeIntProperty(Grain, "Grain", save, node);
        ExchangeIntProperty(StepDelay, "StepDelay", save, node);
        if (old || !isForeground)
            ExchangeIntProperty(SetBGColor, "SetBGColor", save, node);
    }
    // Written from PlayTimes for readers of the Loop property; a value read here is not used.
    int32_t loop = PlayTimes == 0 ? 1 : 0;
    ExchangeIntProperty(loop, "Loop", save, node, true);
    if (save) {
        int32_t zero = 0;
        ExchangeIntProperty(zero, "SoundAllow", save, node);
    }
    // Current files keep the picture effects too, so a script saved as XML does not
    // lose them; they are optional there, as files of the first current version lack them.
    {
        // These names run parallel to the fields in ForEachEffect and are paired by position, so
        // both lists must change together.
        static const char* const names[] = {"IsSolar", "Solar", "IsOil", "Oil", "IsPoster", "Poster", "IsMosaic",
                                            "Mosaic", "IsNoise", "Noise", "Opacity", "Contrast", "Sharp", "Hue",
                                            "Sat", "Lum", "Invert", "Emboss", "BW"};
        size_t i = 0;
        ForEachEffect(*this, [&](int32_t& value) {
            // Starts from the present value, and when reading a current file it is taken over only
            // if the property exists. Older files assign the result in any case.
            int32_t read = value;
            // Saving only reads the layer: one cue's documents may be composed side by side.
            if ((ExchangeIntProperty(read, names[i++], save, node, !old) || old) && !save)
                value = read;
        });
        int32_t lottery = WinLottery;
        if ((ExchangeIntProperty(lottery, "WinLottery", save, node, !old) || old) && !save)
            WinLottery = lottery;
    }
    if (save) {
        int32_t zero = 0;
        ExchangeIntProperty(zero, "ThisSubcueOnly", save, node);
    }
    ExchangeXmlString(Path, "Path", save, node);
    // A bare file name is taken as lying in the script's folder: "a.jpg" with base folder "/shows"
    // becomes "/shows/a.jpg". A path with a folder part stays as it is, and so do sources that are
    // not files.
    if (!save && SourceType == kSourceFile && !baseFolder.empty() && !Path.empty() &&
        Path == GetFileNameFromPath(Path)) {
        wxString folder = baseFolder;
        if (!folder.EndsWith(wxS("/")) && !folder.EndsWith(wxS("\\")))
            folder << wxS("/");
        Path = folder + Path;
    }
    if (save) {
        // Written but not read back; the copy leaves the member out of the exchange.
        int32_t inherit = InheritType;
        ExchangeIntProperty(inherit, "InheritType", save, node);
    }
    ExchangeIntProperty(TemplateFlags, "TemplateFlags", save, node);
    if (old || (SourceType == kSourceDvd && !isSoundtrack)) {
        ExchangeIntProperty(DVDTitle, "DVDTitle", save, node);
        ExchangeIntProperty(DVDChapter, "DVDChapter", save, node);
        ExchangeIntProperty(AudioStream, "AudioStream", save, node, true);
        ExchangeXmlString(ThumbBookmark, "ThumbBookmark", save, node, true);
        ExchangeXmlString(InBookmark, "InBookmark", save, node, true);
        ExchangeIntProperty(Subtitles, "Subtitles", save, node, true);
    }
    if (SourceType == kSourceFile || SourceType == kSourceBookBack || SourceType == kSourceDvd) {
        ExchangeIntProperty(Duration, "Duration", save, node, true);
        ExchangeIntProperty(sizeX, "sizeX", save, node, true);
        ExchangeIntProperty(sizeY, "sizeY", save, node, true);
    }

    if (save)
        return;
    // Path is final only now, after the base folder was joined, so the type is derived here. An
    // accompaniment gets its type later, in ExchangeXml. A script control's flags are left alone.
    if (!owner.IsScriptControl)
        RefreshMediaTypeFromPath(wxString());
    // Without LayoutType2 the older property decides. For Flash, 1 becomes 2 again, and since that
    // needs the cue type, this must follow the refresh of the media type.
    if (!hasLayoutType2) {
        LayoutType2 = compatLayout;
        if (GetCueTypeForLayer(owner.CueType, m_layerKind) == 8 && LayoutType2 == 1)
            LayoutType2 = 2;
    }
}

// ---------------------------------------------------------------------------------
// Free operations

std::vector<uint8_t> CreateBitmapFileImage(const std::vector<uint8_t>& dib)
{
    // BITMAPINFOHEADER: biSize at 0, biBitCount at 14, biClrUsed at 32.
    if (dib.size() < 40)
        return {};
    // Puts the bytes together by hand, low byte first, so the result depends neither on alignment
    // nor on the machine's byte order.
    auto u32 = [&dib](size_t at) {
        return uint32_t(dib[at]) | uint32_t(dib[at + 1]) << 8 | uint32_t(dib[at + 2]) << 16 |
               uint32_t(dib[at + 3]) << 24;
    };
    const uint32_t headerSize = u32(0);
    const uint16_t bitCount = uint16_t(dib[14] | dib[15] << 8);
    // The size comes from the data itself, so it is checked before it enters the offset
    // calculation.
    if (headerSize < 12 || headerSize > dib.size())
        return {};
    // Up to 8 bits per pixel a full colour table of 4-byte entries precedes the pixels. With a
    // 40-byte header, 8 bits give 14 + 40 + 256 * 4 = 1078 as the pixel offset, and 24 bits give
    // 54.
    const uint64_t colours = bitCount <= 8 ? (uint64_t(1) << bitCount) : 0;
    const uint64_t pixelOffset = 14 + uint64_t(headerSize) + colours * 4;
    const uint64_t fileSize = dib.size() + 14;
    // The pixels must start within the file, and its size has to fit the 32-bit header field. The
    // sums use 64 bits so they cannot wrap before this test.
    if (pixelOffset > fileSize || fileSize > 0xFFFFFFFFull)
        return {};
    std::vector<uint8_t> file;
    file.reserve(fileSize);
    auto put32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(uint8_t(v >> (8 * i)));
    };
    // The 14-byte file header: signature, file size, four reserved bytes and the pixel offset. The
    // bitmap data follows unchanged.
    file.push_back('B');
    file.push_back('M');
    put32(uint32_t(fileSize));
    put32(0);
    put32(uint32_t(pixelOffset));
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// Decodes two hex digits per byte, so "4F" becomes 79, and writes the bytes to a new temporary
// file. Empty text, an odd length or a pair that is no number fails before any file is created. On
// success the file remains, and removing it is left to the caller; outPath is set only then.
bool WriteBookmarkToTempFile(const wxString& hexText, wxString& outPath)
{
    if (hexText.empty() || hexText.length() % 2 != 0)
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(hexText.length() / 2);
    for (size_t i = 0; i < hexText.length(); i += 2) {
        unsigned long value = 0;
        if (!hexText.Mid(i, 2).ToULong(&value, 16))
            return false;
        bytes.push_back(uint8_t(value));
    }
    std::string pattern = (wxFileName::GetTempDir() + wxS("/CVOXXXXXX")).utf8_string();
    // mkstemp replaces the X characters in place with a unique ending and opens the file, so
    // pattern holds the real name from here on and must be a modifiable buffer.
    const int fd = mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // Closes the descriptor on every way out, including the early return after a failed write.
    struct FileCloser {
        int fd;
        ~FileCloser() { ::close(fd); }
    } closer{fd};
    size_t written = 0;
    // write may accept fewer bytes than offered, so the loop goes on from the part already
    // written. An error or zero progress ends it, and the count below reveals the shortfall.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    // An incomplete file is removed rather than handed on. Unlinking while the descriptor is still
    // open is allowed on POSIX systems.
    if (written != bytes.size()) {
        ::unlink(pattern.c_str());
        return false;
    }
    outPath = wxString::FromUTF8(pattern);
    return true;
}
