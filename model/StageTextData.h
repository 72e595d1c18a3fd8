// Stage display settings of a cue or slide: which header, footer and body the stage
// display shows, their font size and a free text.
#pragma once

#include <pugixml.hpp>
#include <wx/string.h>

#include <cstdint>

class CArchive;

struct CStageTextData {
    int32_t Header = 1;
    int32_t Footer = 3;
    int32_t Body = 0;
    int32_t HFFontSize = 640;
    wxString StageText;

    CStageTextData() = default;
    CStageTextData(int32_t header, int32_t footer, int32_t body, int32_t fontSize)
        : Header(header), Footer(footer), Body(body), HFFontSize(fontSize) {}
    bool operator==(const CStageTextData&) const = default;

    // Binary form from version 40; older records hold nothing.
    void Store(CArchive& ar, int version) const;
    void Load(CArchive& ar, int version);
    // The element `name`; on load a missing element keeps the values, and a missing
    // number in it reads as 0 (a missing text keeps its value).
    void ExchangeXml(const char* name, bool save, pugi::xml_node parent, int version);
};
