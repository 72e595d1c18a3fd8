// The media cue: a cue that puts something on the output (image, video, sound,
// animation, web page; through subclasses text, Bible, lyric, key, database, PDF and
// PowerPoint cues). It holds the cue data with its three media layers, a stored cue
// type, the text layout of its foreground text, its slides and the stage settings.
#pragma once

#include "media/DibPicture.h"
#include "media/MediaData.h"
#include "model/PreNotesItem.h"
#include "model/StageTextData.h"
#include "model/TextLayout.h"
#include "model/Verse.h"

#include <functional>
#include <memory>
#include <vector>

class CMainItemArray;
class CTextControl;
class wxControlWithItems;

// The pictures of a cue's slides, one slot per slide, empty until the slide's picture is
// made. Pictures belong to the cue they were drawn for: a copy starts without any, and a
// cue that takes another's content drops its own.
class CThumbnailsArray {
public:
    CThumbnailsArray() = default;
    CThumbnailsArray(const CThumbnailsArray&) {}
    CThumbnailsArray& operator=(const CThumbnailsArray& other)
    {
        if (this != &other)
            RemoveAll();
        return *this;
    }

    int GetSize() const { return static_cast<int>(m_slots.size()); }
    bool IsEmpty() const { return m_slots.empty(); }
    // The slide's picture; null for an empty slot or a slide past the array.
    CDibPicture* GetAt(int slide) const;
    // Stores a picture for the slide, growing the array (new slots empty).
    CDibPicture& SetAt(int slide, CDibPicture picture);
    // Empties one slot; a slide outside the array raises the invalid-argument exception.
    void Free(int slide);
    // Frees every picture and the array's storage.
    void RemoveAll();

private:
    std::vector<std::unique_ptr<CDibPicture>> m_slots;
};

// The media part of a media cue, without virtual operations.
struct CMediaCue : CCueData {
    int32_t StoredCueType = CueTypeImage;
    TextFormat TextData;
    CVerseArray Slides;

    // The slide whose background applies to slide `index` (stanza and cue inheritance
    // followed); -1 when the cue's own background applies or the index is outside.
    int ResolveBackgroundSlide(int index) const;
    // The advance settings, cue-data block and background in effect for a slide; the
    // cue's own outside the slides.
    CMDAdvance& GetVerseAdvance(int index);
    CCueData& GetVerseCueData(int index);
    const CCueData& GetVerseCueData(int index) const;
    CMediaData& GetVerseBackground(int index);
    const CMediaData& GetVerseBackground(int index) const;
};

// The search for missing media that FindMissingMedia walks the cue's layers through.
// The missing-media dialogs implement SearchLayer; it may replace the record's path,
// set Stopped, and set the two change marks.
class IMissingMediaSearch {
public:
    bool Stopped = false;
    bool PictureReplaced = false;      // foreground or background replaced
    bool SoundtrackReplaced = false;
    virtual void SearchLayer(CMainItem& cue, CMediaData& data, int layer) = 0;

protected:
    ~IMissingMediaSearch() = default;
};

// Services of the media cues that parts above the model install: the PDF viewer and
// page counter, the outside editors, the cue editor's media chooser and the timed
// advance options.
struct MediaItemServices {
    std::function<bool()> isPdfViewerInstalled;
    // Pages of a PDF file; below 0 when it cannot be read.
    std::function<int(const wxString& path)> countPdfPages;
    std::function<void(const wxString& path, int cueType)> editFileExternally;
    // The media chooser on selection page `page`: fills `chosen` with the new cues.
    std::function<void(int page, CMainItemArray& chosen)> chooseMedia;
};
void SetMediaItemServices(MediaItemServices services);
const MediaItemServices& GetMediaItemServices();

// The timed-advance options: the override flag of each advance category (manual,
// timed, end of foreground, immediate) and the default advance time in seconds. The
// options record copies them here when it loads or applies.
struct AdvanceOverrideOptions {
    int32_t ApplyTo[4] = {1, 0, 0, 0};
    int32_t CuesDuration = 5;
};
AdvanceOverrideOptions& GetAdvanceOverrideOptions();

// Pane or command ids of the audio deck clones (501700 to 501709) as the audio deck's
// id 5017; other ids unchanged.
int ToAudioDeckBaseId(int id);
constexpr int kAudioDeckId = 5017;
constexpr int kTimedDeckId = 2004;

// The display name of a cue type ("Text", "Image", ...); empty for other values.
wxString GetCueTypeName(int cueType);

class CMediaItem : public CMediaCue, public CPreNotesItem {
public:
    explicit CMediaItem(int cueType);
    CMediaItem(const CMediaItem& other);
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CMediaItem>(*this); }

    int GetCueType() const override { return StoredCueType; }
    bool CanFire() const override { return HasValidMedia(1); }
    void RefreshSource() override;
    bool IsMediaItem() const override { return true; }
    bool IsVideo() const override { return GetCueType() == CueTypeVideo; }
    bool IsVisual() const override;
    bool HasThumbnail() const override { return true; }
    bool HasCueData() const override { return true; }
    int HasBackground() const override;
    int HasSoundtrack() const override;
    bool IsNotSound() const override { return GetCueType() != CueTypeSound; }
    int GetIconType() const override;
    wxString GetDefaultName() const override;
    bool UsesMediaFile() const override;
    void BoundLayoutValues() override;
    bool HasValidMedia(int show) const override;
    int32_t GetPageCount() const override { return Slides.GetSize(); }
    int32_t GetDisplayPageCount() const override { return Slides.GetSize(); }
    int IsCurrentPageContinuation() const override;
    int32_t GetNextPageIndex() const override;
    int32_t StepBack() override;
    void ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                       uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                       bool fromTemplateRun) override;
    int MergeSettings(CMainItem& other, bool collect, int reserved = 0) override;

    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;

    // Further virtual operations of media cues.
    virtual bool CanShowCurrentPage() const;
    virtual wxString FormatDuration() const;
    virtual void SetContent(const wxString& source, int32_t sourceType);
    virtual wxString GetPageLabel(int page, bool withSubPart) const;
    virtual wxString GetPageTitle(int page) const;
    // Presentation cues compare the document's time with the one they were made from.
    virtual bool HasSourceFileChanged() const { return false; }

    // All sources present: foreground (soundtrack of a sound cue), soundtrack,
    // background, then every slide's background and soundtrack.
    bool CheckMediaAvailable(bool checkDevice) const;
    void FindMissingMedia(IMissingMediaSearch& search);
    // The multiple-selection merge of the cue editor; true when anything differed.
    bool MergeCommonProperties(CMediaItem& other, bool collect);

    // Slides and their numbers.
    int FindShownSlide(int from, bool skipFrom) const;
    int FindPlayableSlide(int from, bool skipFrom) const;
    int GetDisplayVerseNumber(int index) const;
    int GetSlideIndexFromDisplayNumber(int number) const;
    int GetCurrentShownSlide() const;
    int32_t GetAdvanceTarget() const { return AdvanceTarget; }

    // Stage display texts.
    wxString GetPageTitleOrLabel(int index) const;
    wxString GetSlideFirstLine(int index) const;
    void CopySlideTextsToStageTexts();
    void ReformatPagesWithTextControl();
    void FormatStageText(wxString& text) const;
    void SetVerseStageText(const wxString& text);
    wxString GetVerseStageText() const;
    // Fills a list box or combo box with the page labels (window code).
    void FillPageList(wxControlWithItems& list) const;

    // Replacing the media through the cue editor's chooser; false when nothing came back.
    bool SelectReplacementMedia(bool sound, bool video, bool flash, bool powerPoint, bool image, bool other);

    // Creation and settings.
    void SetMediaSource(const wxString& path, int32_t sourceType);
    std::unique_ptr<CMainItem> CreateItemFromBackground(int cueType) const;
    void ApplySettings(uint32_t flags, uint32_t foregroundMask, uint32_t backgroundMask, uint32_t soundtrackMask,
                       const CMediaItem& source, bool allSlides, bool ownPage);
    void PropagateVerseSettings(bool keepTransitions);
    void SetDefaultLayoutType(bool forBackground);
    static bool ItemFitsPreviewKind(const CMediaItem& item, bool forBackground);

    // In effect for the current slide.
    int32_t GetAdvanceType(int playMode, int firingSource, int deckId) const;
    int32_t GetAdvanceTime(int playMode, int deckId) const;
    bool IsBackgroundVideo() const;
    bool IsBackgroundFlash() const;
    bool IsBackgroundMoving() const { return IsBackgroundVideo() || IsBackgroundFlash(); }
    void GetBackgroundSlideTransition(CMDTransition& out) const;

    // Text cues take these bodies for slots of their own.
    void RefreshPages();
    bool IsPartShownOnPage() const { return false; }

    bool IsLyricOrBibleText() const;
    CMediaData& GetCurrentBackgroundData();
    CMediaData& GetCurrentSoundtrackData();
    int32_t GetDisplayPage() const;
    static bool SetTextFormatMargins(TextFormat& layout, int32_t left, int32_t top, int32_t right, int32_t bottom);
    CMediaData& GetVerseForeground(int index);

    // The head of the record: pre-notes part, then from version 30 the advance block,
    // background and soundtrack.
    void StoreMediaPart(CArchive& ar, int version) const;
    void LoadMediaPart(CArchive& ar, int version);
    // The record of the oldest script files (below version 30), up to the text part of
    // text-bearing cues.
    void StoreLegacyRecord(CArchive& ar, int version) const;
    void LoadLegacyRecord(CArchive& ar, int version);
    // "Background", "Soundtrack", then the pre-notes elements.
    void ExchangeMediaXml(pugi::xml_node node, bool save, const XmlExchangeContext& ctx);
    int MergeMediaSettings(CMediaItem& other, bool collect);

    int32_t BuiltInKeyItem = 0;
    int32_t StageLayoutType = 0;
    TextFormat StageTextData;
    CStageTextData StageData;
    MediaSettingsRecord StageLayout;
    CThumbnailsArray Thumbnails;   // pictures of the slides; never copied or stored

    // Drop the picture of one slide (a slide outside the thumbnail array raises the
    // invalid-argument exception) or of every slide; they are made again on demand.
    void FreeVerseThumbnail(int slide) { Thumbnails.Free(slide); }
    void FreeThumbnails() { Thumbnails.RemoveAll(); }

protected:
    // The merge of the transition, foreground and stage fields; true when the stage
    // text layout or stage layout differed or changed.
    bool MergeOwnFields(CMediaItem& other, bool collect);
    // Type-specific data that follows the common record (presentation cues).
    virtual void StoreTypePart(CArchive&, int) const {}
    virtual void LoadTypePart(CArchive&, int) {}
};

// Slide-show cues over a document; base of PDF and PowerPoint cues.
class CPresentationItem : public CMediaItem {
public:
    explicit CPresentationItem(int cueType);
    CPresentationItem(const CPresentationItem& other) = default;
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CPresentationItem>(*this); }
    bool IsPresentation() const override { return true; }
    bool IsMultiPage() const override { return true; }
    bool HasSubItems() const override { return true; }
    bool IsVisual() const override { return true; }
    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    void SetContent(const wxString& source, int32_t sourceType) override;
    bool HasSourceFileChanged() const override;
    void UpdateSourceFileTime();

    int32_t SlideIn = 1;
    int32_t SlideOut = 1;
    int64_t OriginalFileLastModifiedTime = 0;

protected:
    void StoreTypePart(CArchive& ar, int version) const override;
    void LoadTypePart(CArchive& ar, int version) override;
};

class CPDFItem : public CPresentationItem {
public:
    CPDFItem();
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CPDFItem>(*this); }
    bool CanFire() const override;
    void SetContent(const wxString& source, int32_t sourceType) override;
    // After a script was opened: the document's pages are read again when its file is
    // there, which makes the page pictures the cache lost; the slides stay as they are.
    static void ReadPageInformation(const CPDFItem& item);
};

// A presentation whose slides LibreOffice turns into slide records and pictures.
class CPowerPointItem : public CPresentationItem {
public:
    CPowerPointItem() : CPresentationItem(CueTypePowerPoint) {}
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CPowerPointItem>(*this); }
    bool CanFire() const override;
    // Slides from the cached record, else made from the file.
    void SetContent(const wxString& source, int32_t sourceType) override;
    // After a script or deck file was loaded: makes the pictures missing from the cache.
    static void UpdateSlideImages(CPowerPointItem& item);
};

// A new cue for a media file (null when the file makes no cue this way).
std::unique_ptr<CMainItem> CreateMediaItemForFile(const wxString& path);
// A new cue of `cueType` whose background is a copy of the cue's foreground.
std::unique_ptr<CMainItem> CreateCueWithBackgroundFrom(const CMediaItem& cue, int cueType);

struct FitRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const FitRect&) const = default;
};
// The largest rectangle of the picture's aspect, centred in the frame.
FitRect FitRectKeepAspect(int frameWidth, int frameHeight, int pictureWidth, int pictureHeight);
// Where line `line` (counted from 0) of the control's text starts; -1 past the last line.
long GetTextLineStart(CTextControl& control, int line);
// "Song 3" -> "Song 4", "A009" -> "A0010", "Title" -> "Title1".
wxString IncrementTrailingNumber(const wxString& name);

// Every field of two media cues equal (thumbnails aside); used by tests and the editor.
bool SameMediaCue(const CMediaItem& a, const CMediaItem& b);

// The slide count of a PowerPoint or PDF file: a PDF's pages, a presentation's slides as
// its slide record or its package gives them; 0 when neither says.
int CallGetVerseCount(const wxString& path);
// Gives the cue `count` slides of the presentation or PDF file `path`: the slides it
// already has stay, missing ones are added as that file's pages, extra ones go.
void SetPresentationSlideCount(CMediaItem& cue, int count, const wxString& path);
