// The key cue: a text or a clock keyed over whatever the output shows, switched on and
// off without replacing the live picture. Its pages and layout are the text cue's.
#pragma once

#include "model/TextItem.h"

class CKeyItem : public CTextItem {
public:
    CKeyItem();
    CKeyItem(const CKeyItem& other) = default;
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CKeyItem>(*this); }

    bool HasSubItems() const override { return false; }
    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override;
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    void SetContent(const wxString& content, int32_t kind) override;

    int32_t KeyType = 0;        // 0, 1 text; 2 media
    int32_t Reserved = 0;       // kept in the binary record only
    int32_t ClockType = 0;
    int32_t TimeFormat = 0;
    int32_t AnimationEffect = 0;
    uint64_t StartAt = 0;       // file time
    uint64_t StopAt = 0;        // file time
    int32_t TextOnMainDisplay = 1;
    int32_t TextOnStageDisplay = 1;

private:
    void FixBackgroundAfterLoad();
};
