// Media data of a cue layer: where a medium comes from, how it is laid out, how it
// plays and which transition brings it in. Every cue and every slide carries three of
// them (foreground, background, soundtrack) in its cue-data block.
#pragma once

#include "media/MediaSettingsRecord.h"
#include "media/Observer.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <vector>

class CArchive;
class IMediaOwner;
namespace pugi { class xml_node; }

// Layer kinds; the same numbers are the "layer" argument of the operations below.
enum MediaLayer : int32_t { kLayerBackground = 0, kLayerForeground = 1, kLayerSoundtrack = 2 };

// Source types (SourceType).
enum MediaSourceType : int32_t {
    kSourceMixed = -2,          // several selected cues differ
    kSourceNone = -1,
    kSourceFile = 0,
    kSourceEmbeddedText = 1,
    kSourceCapture = 2,         // Path: the capture device name
    kSourceDvd = 3,             // Path: the DVD path
    kSourceWeb = 4,
    kSourceObsolete = 5,        // kept for old scripts
    kSourceBookBack = 6,        // the song's accompaniment track
    kSourceColor = 7,
    kSourceInheritCue = 8,
    kSourceInheritStanza = 9,
};

// Template flag bits (TemplateFlags): which groups of settings a template carries.
enum MediaTemplateFlags : int32_t {
    kTemplateSource = 0x1,
    kTemplateEffects = 0x2,
    kTemplateLayout = 0x4,
    kTemplateStart = 0x40,
    kTemplatePlayback = 0x80,
    kTemplateEnd = 0x100,
};

// Cue type that no layer accepts.
inline constexpr int kNoCueType = -100;

// Multiple-selection markers.
inline constexpr int32_t kMixedInt = 0x7FFFFFFF;
inline constexpr int32_t kMixedFlag = 2;
inline constexpr int32_t kMixedColor = 0x01000063;
inline const wxString kMixedText = wxS(" ");

// Transition of one layer: the picture transition by table position, the video
// transition by name.
struct CMDTransition {
    wxString TransitionName;
    wxString SubTransitionName;
    int32_t TransNumber1 = 1;
    int32_t SubTrans = 0;
    int32_t Grain = 0;
    int32_t StepDelay = 0;
    bool operator==(const CMDTransition&) const = default;
};

struct MDEffect {
    int32_t IsSolar = 0, Solar = 0, IsOil = 0, Oil = 0, IsPoster = 0, Poster = 0;
    int32_t IsMosaic = 0, Mosaic = 0, IsNoise = 0, Noise = 0;
    int32_t Opacity = 0, Contrast = 0, Sharp = 0, Hue = 0, Sat = 0, Lum = 0;
    int32_t Invert = 0, Emboss = 0, BW = 0, WinLottery = 0;
    bool operator==(const MDEffect&) const = default;
};

struct MDOrientation {
    int32_t RotateAngle = 0;
    int32_t ShearAngle = 0;
    int32_t FlipHorz = 0;
    int32_t FlipVert = 0;
    bool operator==(const MDOrientation&) const = default;
};

struct MDFade {
    int32_t FadeIn = 3000;    // ms
    int32_t FadeOut = 3000;   // ms
    int32_t NeedFadeIn = 0;
    int32_t NeedFadeOut = 0;
    bool operator==(const MDFade&) const = default;
};

// The plain record with its defaults.
struct _MediaData : CMDTransition, MDEffect, MDOrientation, MDFade {
    int32_t SourceType = kSourceNone;
    int32_t MediaTypeFlags = 0;          // never stored; recomputed from the source
    int32_t LayoutType2 = 3;
    MediaSettingsRecord Layout;
    int32_t Mute = 0;
    int32_t EndsWithCue = 0;
    int32_t SetBGColor = 0;
    int32_t sizeX = 0;
    int32_t sizeY = 0;
    int32_t InheritType = kSourceInheritCue;
    int32_t PlayFrom = 0;
    int32_t PlayTo = 1;
    int32_t PiconMark = 1000;
    int32_t Duration = 0;
    int32_t PlayTimes = 0;               // 0: loop without end
    int32_t SoundVolume = 10;            // 0 to 10
    wxString AudioInputDevice;
    int32_t DVDTitle = 1;
    int32_t DVDChapter = 0;
    wxString InBookmark;
    wxString ThumbBookmark;
    int32_t AudioStream = 0;
    int32_t Subtitles = 0;
    int32_t BackgroundColor = 0;         // 0x00BBGGRR
    wxString Path;
    int32_t TemplateFlags = 0;

    bool operator==(const _MediaData&) const = default;
};

// Advance settings of a cue or slide.
struct CMDAdvance {
    int32_t Advance = 0;            // 0 manual, 3 at the end of the foreground, ...
    int32_t AdvanceTime = 5000;     // ms
    int32_t AdvanceTarget = -3;
    int32_t AdvanceTargetUnique = 0;
    bool operator==(const CMDAdvance&) const = default;
};

struct CFGTransition {
    int32_t FGTransition = 1;
    int32_t FGTransitionSpeed = 0;
    bool operator==(const CFGTransition&) const = default;
};

struct CCueData;

class CMediaData : public _MediaData, public CSubject {
public:
    explicit CMediaData(int32_t kind);
    // Takes the source's layer kind, then CopyFrom.
    CMediaData(const CMediaData& other);
    // The assignment used by copies of items and slides: CopyFrom.
    CMediaData& operator=(const CMediaData& other);
    ~CMediaData() override = default;

    int32_t GetLayerKind() const { return m_layerKind; }
    // The cue-data block this record is a member of (null for a record on its own).
    CCueData* GetCueDataBlock() const { return m_block; }

    // Every field equal, layer kind included (observers are not compared).
    bool operator==(const CMediaData& other) const;

    void InitMediaData();

    // --- Assigning and classifying a source ---------------------------------------
    void SetSourceType(int32_t type);   // also empties Path
    void SetSource(const wxString& path, int32_t type, IMediaOwner* item, int layer);
    void ApplySource(IMediaOwner* item, const wxString& path, int32_t type, int layer);
    void RefreshMediaType(const IMediaOwner* item);
    void ProbeSource(IMediaOwner* item, int layer);

    // The same without an item: the owner's cue type is given (kNoCueType: no item).
    void ApplySourceForCueType(int itemCueType, const wxString& path, int32_t type, int layer);
    // Media-type flags of the source; accompaniment sources need the item's song, so
    // the resolved file of such a source is passed in.
    void RefreshMediaTypeFromPath(const wxString& resolvedSourcePath);

    // --- Tests ----------------------------------------------------------------------
    int GetCueTypeForLayer(int itemCueType, int layer) const;
    int GetCueTypeForSoundtrack() const { return GetCueTypeForLayer(0, kLayerSoundtrack); }
    bool IsValidForLayer(int cueType, int layer) const;
    bool IsPlayableForLayer(int cueType, int layer) const;
    bool IsTimedMediaAt(int cueType) const { return IsPlayableForLayer(cueType, kLayerForeground); }
    bool IsPlayable() const { return IsPlayableForLayer(0, kLayerBackground); }
    // The cue type this record implies on the background layer.
    int GetBackgroundCueType() const { return GetCueTypeForLayer(0, kLayerBackground); }
    // LayoutType2, KeepRatio, HorzPos, VertPos.
    void GetLayoutValues(int32_t& layoutKind, int32_t& keepRatio, int32_t& horzPos, int32_t& vertPos) const;

    // --- Layout kinds ---------------------------------------------------------------
    static bool IsDefaultLayoutForCueType(int layoutKind, int cueType);
    void AdjustLayoutForCueType(int newCueType, int oldCueType);
    static int ConvertLegacyLayoutKind(int oldKind, int cueType);

    // --- Texts ----------------------------------------------------------------------
    wxString GetSourcePath(const IMediaOwner* item) const;
    wxString GetSourceDisplayName() const;
    wxString GetSourceDescription() const;
    wxString GetThumbnailKey() const;

    // --- Availability ---------------------------------------------------------------
    // Reports a missing or unfit source to the user.
    bool IsSourceAvailable(const IMediaOwner* item, int cueType, int layer) const;
    bool IsForegroundSourceAvailable(const IMediaOwner* item) const;
    // The same question without any message.
    bool CheckSourceAvailable(const IMediaOwner* item, int layer, bool checkDevice) const;

    // --- Copies and merges ----------------------------------------------------------
    void CopyFrom(const CMediaData& source);
    void ApplyTemplateSettings(int32_t flags, const CMediaData& source, IMediaOwner* item,
                               bool withTransition, int layer);
    // collect: this record gathers the summary of `other`; otherwise this summary is
    // written into `other`. Returns whether anything differed (collect) or changed.
    bool MergeForMultiSelection(CMediaData& other, bool collect, IMediaOwner* item, int layer);

    // --- Persistence ----------------------------------------------------------------
    // XML: the child element `elementName` ("Foreground", "Background", "Soundtrack") of
    // `parent`. advance: the advance settings of the block that holds the record (may
    // be null). baseFolder completes bare file names on load. slideBackground: the
    // owner is a slide and this is its background.
    void ExchangeXml(IMediaOwner* item, CMDAdvance* advance, const char* elementName, bool save,
                     pugi::xml_node parent, const wxString& baseFolder, int version,
                     bool slideBackground);
    // The same with the owner's facts given instead of the item (used by ExchangeXml).
    struct OwnerFacts {
        int CueType = kNoCueType;
        bool IsMediaItem = false;
        bool IsScriptControl = false;
        bool HasItem = false;
    };
    void ExchangeXmlFor(const OwnerFacts& owner, CMDAdvance* advance, const char* elementName,
                        bool save, pugi::xml_node parent, const wxString& baseFolder,
                        int version, bool slideBackground);

    // Binary archive form (the same at every archive version).
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);
    // Path-only form of the oldest files, stored or loaded by the archive's direction.
    void SerializeSourcePath(CArchive& ar, IMediaOwner* item, int layer);

private:
    friend struct CCueData;
    int32_t m_layerKind;
    CCueData* m_block = nullptr;
};

class CMediaDataFG : public CMediaData {
public:
    CMediaDataFG() : CMediaData(kLayerForeground) {}
};

class CMediaDataBG : public CMediaData {
public:
    CMediaDataBG() : CMediaData(kLayerBackground) {}
};

class CMediaDataST : public CMediaData {
public:
    CMediaDataST() : CMediaData(kLayerSoundtrack) {}
};

// The cue-data block of every media cue and every slide.
struct CCueData : CFGTransition, CMDAdvance {
    CMediaDataFG Foreground;
    CMediaDataBG Background;
    CMediaDataST Soundtrack;
    CCueData() { AdoptRecords(); }
    CCueData(const CCueData& other)
        : CFGTransition(other), CMDAdvance(other), Foreground(other.Foreground),
          Background(other.Background), Soundtrack(other.Soundtrack)
    {
        AdoptRecords();
    }
    // Records copy by CopyFrom and keep belonging to this block.
    CCueData& operator=(const CCueData&) = default;
    virtual ~CCueData() = default;

private:
    void AdoptRecords() { Foreground.m_block = Background.m_block = Soundtrack.m_block = this; }
};

// Length in milliseconds of a title of the disc that a DVD source names (path and
// title number); 0 when unknown. The media handle's disc probe installs it; without
// one a DVD source has no length.
using DvdLengthProbe = std::function<int64_t(const wxString& path, int32_t title)>;
void SetDvdLengthProbe(DvdLengthProbe probe);

// Finds the accompaniment file of the cue's song (source types 5 and 6); the song
// library installs it. Without one the accompaniment is not found.
using BookBackFinder = std::function<wxString(const IMediaOwner* item, const CMediaData& data)>;
void SetBookBackFinder(BookBackFinder finder);

// The bytes of a BMP file for a packed device-independent bitmap (header, colour
// table, pixels). Empty when the bitmap is empty or malformed.
std::vector<uint8_t> CreateBitmapFileImage(const std::vector<uint8_t>& dib);

// Writes a bookmark text (two hexadecimal digits per byte) into a new temporary file
// whose name starts with "CVO"; false for an empty or malformed text.
bool WriteBookmarkToTempFile(const wxString& hexText, wxString& outPath);
