// The grid of one picture layer of the edited cue: the Background page, and the
// Foreground page of every cue that is not a text cue. It edits the layer's source
// summary, placement and custom size, orientation, play range, transition, play count
// and volume, a slide show's slide range, and in foreground mode the advance settings,
// skipping, the page name, the thumbnail frame and the notes.
#pragma once

#include "cueeditor/grid/gui/GridBuilder.h"

class CMediaData;
class CMediaItem;
class CCustomItemSpeedSpin;

enum : unsigned {
    kBGMedia = 51836, kBGType = 140, kBGBaseColor = 10001, kBGPicture = 10000, kBGOriginalSize = 160,
    kBGWidth = 10004, kBGHeight = 10005, kBGKeepAspect = 10006, kBGHPosition = 10002, kBGHPositionFrom = 10007,
    kBGVPosition = 10003, kBGVPositionFrom = 10008, kBGOrientation = 32881, kBGRotation = 10009,
    kBGFlipHorizontal = 10010, kBGFlipVertical = 10011, kBGInSlide = 10075, kBGInPage = 236, kBGInFrame = 10017,
    kBGTransitionType = 10014, kBGTransitionSubtype = 10015, kBGTransitionSpeed = 10016, kBGPlayTimes = 10012,
    kBGMute = 10077, kBGVolume = 10013, kBGOutSlide = 10076, kBGOutPage = 237, kBGOutFrame = 10029,
    kBGAdvanceType = 10100, kBGAdvanceDuration = 10101, kBGAdvanceTarget = 10102, kBGSkipCue = 10070,
    kBGPageName = 10074, kBGThumbnailFrame = 10030, kBGNoteSource = 10072, kBGNoteText = 10071,
};

class CPropertiesBGGridBuilder : public CCuePropertiesGridBuilder {
public:
    // Layer modes.
    enum : int { ModeForeground = 1, ModeBackground = 3 };

    CPropertiesBGGridBuilder();
    explicit CPropertiesBGGridBuilder(int layerMode);
    ~CPropertiesBGGridBuilder() override;

    void BuildContentCategory(wxString caption) override;
    void BuildFormatCategory(wxString caption) override;
    void BuildInCategory(wxString caption) override;
    void BuildPlayCategory(wxString caption) override;
    void BuildOutCategory(wxString caption) override;
    void BuildControlCategory(wxString caption) override;
    void Build() override;
    void RefreshGrid() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;

    // A new unattached duration item: a frame count with a spin (asFrames) or a time.
    wxPGProperty* CreateDurationItem(unsigned id, int32_t* field, int32_t maximum, bool asFrames);
    void UpdateAdvanceItems();
    void RefreshSlideNoteText();

    int GetLayerMode() const { return m_layerMode; }
    CMediaData* GetEditedMedia() const { return m_media; }
    bool HasNoPicture() const { return m_noPicture != 0; }

private:
    bool HasCurrentSlide() const;
    bool IsTimed() const;
    bool IsFlashMedium() const;
    void SetCustomItemsHidden(bool hidden);
    void ApplySubTransitions(wxPGProperty* typeItem);
    void ShowStandInTransition();
    wxString SlidePageText(int slide) const;
    bool OnPictureValueChanged(unsigned id, wxPGProperty* item);
    bool OnSlideRangeChanged(unsigned id);

    CMediaData* m_media = nullptr;
    int m_layerMode = ModeBackground;
    int m_layerIndex = 0;
    wxPGProperty* m_noteSource = nullptr;
    wxPGProperty* m_noteTextItem = nullptr;
    wxPGProperty* m_transitionType = nullptr;
    wxPGProperty* m_transitionSubtype = nullptr;
    CCustomItemSpeedSpin* m_transitionSpeed = nullptr;
    wxPGProperty* m_advanceDuration = nullptr;
    wxPGProperty* m_advanceTarget = nullptr;
    wxPGProperty* m_inSlide = nullptr;
    wxPGProperty* m_outSlide = nullptr;
    wxString m_noteText;
    wxString m_pageName;
    int32_t m_noPicture = 0;
    int32_t m_transitionLocked = 0;
    // The motion transition shown for a stored one that names no entry (-1 none).
    int32_t m_shownTransition = -1;
};
