// The media cue: a cue that puts something on the output (image, video, sound,
// animation, web page; through subclasses text, Bible, lyric, key, database, PDF and
// PowerPoint cues). It holds the cue data with its three media layers, a stored cue
// type, the text layout of its foreground text, its slides and the stage settings.
#pragma once

#include "media/MediaData.h"
#include "model/PreNotesItem.h"
#include "model/StageTextData.h"
#include "model/TextLayout.h"
#include "model/Verse.h"

// The media part of a media cue, without virtual operations.
struct CMediaCue : CCueData {
    int32_t StoredCueType = CueTypeImage;
    TextFormat TextData;
    CVerseArray Slides;
};

class CMediaItem : public CMediaCue, public CPreNotesItem {
public:
    explicit CMediaItem(int cueType);
    CMediaItem(const CMediaItem& other);
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CMediaItem>(*this); }

    int GetCueType() const override { return StoredCueType; }
    bool CanFire() const override { return HasValidMedia(1); }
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
    // "Background", "Soundtrack", then the pre-notes elements.
    void ExchangeMediaXml(pugi::xml_node node, bool save, const XmlExchangeContext& ctx);
    int MergeMediaSettings(CMediaItem& other, bool collect);

    int32_t BuiltInKeyItem = 0;
    int32_t StageLayoutType = 0;
    TextFormat StageTextData;
    CStageTextData StageData;
    MediaSettingsRecord StageLayout;
    std::vector<std::vector<uint8_t>> Thumbnails;   // cached page pictures; never copied or stored

protected:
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

    int32_t SlideIn = 1;
    int32_t SlideOut = 1;
    int64_t OriginalFileLastModifiedTime = 0;

protected:
    void StoreTypePart(CArchive& ar, int version) const override;
    void LoadTypePart(CArchive& ar, int version) override;
};

class CPDFItem : public CPresentationItem {
public:
    CPDFItem() : CPresentationItem(CueTypePDF) {}
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CPDFItem>(*this); }
};

class CPowerPointItem : public CPresentationItem {
public:
    CPowerPointItem() : CPresentationItem(CueTypePowerPoint) {}
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CPowerPointItem>(*this); }
};

// Every field of two media cues equal (thumbnails aside); used by tests and the editor.
bool SameMediaCue(const CMediaItem& a, const CMediaItem& b);
