/*
 * Implements the key cue on top of the text cue: its content goes to the main display, the stage
 * display or the media layer depending on KeyType. Store and Load must handle the same fields in
 * the same order, after the text cue's part.
 */
#include "model/KeyItem.h"

#include "base/XmlExchange.h"
#include "platform/Archive.h"

CKeyItem::CKeyItem() : CTextItem(CueTypeKey)
{
    // Gives a new cue one text slide to start with.
    Slides.Add(CVerse(SlideText));
}

void CKeyItem::SetContent(const wxString& content, int32_t kind)
{
    if (KeyType == 0 || KeyType == 1) {
        // The two switches work independently: with TextOnMainDisplay 0 and TextOnStageDisplay 1
        // the main text is emptied and the stage still gets the content. A KeyType outside 0 to 2
        // changes nothing.
        CTextItem::SetContent(TextOnMainDisplay ? content : wxString(), kind);
        if (!Slides.IsEmpty())
            Slides[0].Background.SourceType = kSourceColor;
        StageData.StageText = TextOnStageDisplay ? content : wxString();
    } else if (KeyType == 2) {
        CMediaItem::SetContent(content, kind);
    }
}

void CKeyItem::FixBackgroundAfterLoad()
{
    auto fix = [](CMediaData& data) {
        data.SourceType = kSourceColor;
        // Values outside 0 to 2 fall back to 0, so both -1 and 3 become 0.
        if (data.LayoutType2 < 0 || data.LayoutType2 > 2)
            data.LayoutType2 = 0;
    };
    fix(Background);
    if (!Slides.IsEmpty())
        fix(Slides[0].Background);
}

pugi::xml_node CKeyItem::ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                                     const XmlExchangeContext& ctx)
{
    pugi::xml_node node = CTextItem::ExchangeXml(name, save, parent, ctx);
    ExchangeIntProperty(KeyType, "KeyType", save, node);
    ExchangeIntProperty(ClockType, "ClockType", save, node);
    ExchangeIntProperty(TimeFormat, "TimeFormat", save, node);
    ExchangeFileTime(StartAt, "StartAt", save, node);
    ExchangeFileTime(StopAt, "StopAt", save, node);
    ExchangeIntProperty(AnimationEffect, "AnimationEffect", save, node);
    ExchangeIntProperty(TextOnMainDisplay, "TextOnMainDisplay", save, node, true);
    ExchangeIntProperty(TextOnStageDisplay, "TextOnStageDisplay", save, node, true);
    if (!save)
        FixBackgroundAfterLoad();
    return node;
}

void CKeyItem::Store(CArchive& ar, int version) const
{
    CTextItem::Store(ar, version);
    ar << KeyType << ClockType << TimeFormat << Reserved;
    // Each 64-bit time is written as two 32-bit halves, high half first: 0x100000002 goes out as
    // 1, then 2.
    ar << uint32_t(StartAt >> 32) << uint32_t(StartAt) << uint32_t(StopAt >> 32) << uint32_t(StopAt);
    ar << AnimationEffect << TextOnMainDisplay << TextOnStageDisplay;
}

void CKeyItem::Load(CArchive& ar, int version)
{
    CTextItem::Load(ar, version);
    ar >> KeyType >> ClockType >> TimeFormat >> Reserved;
    uint32_t high = 0, low = 0;
    ar >> high >> low;
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    StartAt = (uint64_t(high) << 32) | low;
    ar >> high >> low;
    StopAt = (uint64_t(high) << 32) | low;
    ar >> AnimationEffect >> TextOnMainDisplay >> TextOnStageDisplay;
}
