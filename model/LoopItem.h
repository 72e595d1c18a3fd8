// The script-control cue (cue type 7: jumps and loops over parts of the script) and,
// by its ControlType, the sound-control cue (cue type 14), the file action and the
// message cue. The fire manager acts on the fields; the cue only keeps them.
#pragma once

#include "media/MediaData.h"
#include "model/PreNotesItem.h"
#include "base/XmlExchange.h"

class CLoopItem : public CPreNotesItem, public CMDAdvance {
public:
    explicit CLoopItem(int32_t controlType = ControlScript);
    CLoopItem(const CLoopItem& other) = default;
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CLoopItem>(*this); }

    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    int GetCueType() const override { return ControlType == ControlSound ? CueTypeSoundControl : CueTypeScriptControl; }
    bool CanFire() const override { return true; }
    bool IsPreNotesItem() const override { return true; }
    bool IsScriptControl() const override { return true; }
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    wxString GetDefaultName() const override;
    void ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                       uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                       bool fromTemplateRun) override;
    // The text of the script view's row: "Go%d(%d), %d(%d)".
    virtual wxString GetDescription() const;

    void SetGoTarget(int32_t target);
    void SetGoLastTarget(int32_t target);
    void SetStartTimes(int32_t startAt, int32_t through);

    int32_t LoopCounter = 0;   // moved by the fire manager only
    int32_t UniqueGo = 0;
    int32_t UniqueGoLast = 0;
    int32_t PlayTimes = 0;
    int32_t Infinity = 1;
    int32_t ControlType = ControlScript;
    int32_t StartActionAt = 0;
    int32_t StartThrough = 0;
    int32_t Action = 3;
    int32_t Volume = 10;
    int32_t bIsFade = 0;
    int32_t FadeTime = 2500;
    CueReference SoundReference;
    int32_t SoundOrdinal = -1;
    int32_t TypeFileAction = -1;
    int32_t bAskMeFirst = 0;
    int32_t bAutoSave = 0;
    wxString Message;
    wxString FilePath;
    int32_t CloseToEnd = 0;
    int32_t TimeCloseAfter = 0;
    int32_t MessageMode = 0;
    int32_t TransNumber = 0;
    int32_t SubTrans = 0;
    int32_t Grain = 0;
    int32_t StepDelay = 0;
    int32_t Go = -2;
    int32_t GoLast = -3;
};

// Every stored field of two control cues equal (tests and the editor).
bool SameLoopCue(const CLoopItem& a, const CLoopItem& b);
