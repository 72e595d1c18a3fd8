// A comment in the script: a line of text for the operator, never fired. It also
// stands in for cues of a type the program does not know.
#pragma once

#include "model/Item.h"

class CCommentItem : public CMainItem {
public:
    CCommentItem() = default;
    CCommentItem(const CCommentItem&) = default;
    // A copy of any cue's common part, standing in for cues of unknown type.
    explicit CCommentItem(const CMainItem& other) : CMainItem(other) {}
    std::unique_ptr<CMainItem> Clone() const override { return std::make_unique<CCommentItem>(*this); }

    int GetCueType() const override { return CueTypeComment; }
    wxString GetDefaultName() const override;
    COLORREF GetStateColor() const override { return GetCueListColors().TypeColor(CueTypeComment); }
    COLORREF GetTypeColor() const override { return GetCueListColors().TypeColor(CueTypeComment); }
    // The common cue elements only.
    pugi::xml_node ExchangeXml(const std::string& name, bool save, pugi::xml_node parent,
                               const XmlExchangeContext& ctx) override
    {
        return CMainItem::ExchangeXml(name, save, parent, ctx);
    }
    // Cue type 6, from version 30 the common part, then the title (after the common
    // part, unlike pre-notes cues).
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;
    int32_t IncreaseIndex(int32_t n) override { Index += n; return n; }
    int32_t DecreaseIndex(int32_t n) override { Index -= n; return n; }
};
