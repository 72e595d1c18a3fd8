// A cue that can be skipped and carries notes for the operator: the base of media,
// script-control and section cues. It writes the cue type and title at the head of
// the binary record of all of them.
#pragma once

#include "model/Item.h"

#include <vector>

class CPreNotesItem : public CMainItem {
public:
    CPreNotesItem() = default;
    CPreNotesItem(const CPreNotesItem& other) = default;

    bool IsPreNotesItem() const override { return true; }
    wxString GetNotesText() const override;
    void SetNotesText(const wxString& text);
    // Skipped by itself, through a skipped parent section, or (with the switch) by the
    // options' skip switch of its cue type.
    bool IsSkipped(bool useGlobalSwitch) const;
    COLORREF GetStateColor() const override;
    COLORREF GetTypeColor() const override;

    void ApplyTemplate(uint32_t flags, uint32_t foregroundFlags, uint32_t backgroundFlags,
                       uint32_t soundtrackFlags, const CMainItem* templ, bool applyNow,
                       bool fromTemplateRun) override;
    int MergeSettings(CMainItem& other, bool collect, int reserved = 0) override;
    // Cue type, Title, then from version 30 the main part, Skip and NotesType.
    void Store(CArchive& ar, int version) const override;
    void Load(CArchive& ar, int version) override;

    // The notes as one string, at the place each subclass gives them in its record.
    void WriteNotesText(CArchive& ar) const;
    void ReadNotesText(CArchive& ar);
    // "bFadeIn" .. "TimeFadeOut" (fixed values, save only), "Skip", "NotesType", "Notes".
    void ExchangePreNotesXml(pugi::xml_node node, bool save);

    int32_t Skip = 0;
    int32_t Live = 0;   // on the output now; neither stored nor exchanged
    int32_t NotesType = 0;
    std::vector<wxString> NotesLines;
};
