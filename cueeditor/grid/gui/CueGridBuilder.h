// The Cue page's grid: skipping, expanding and collapsing of a cue with pages, and the
// cue's notes. Empty while several cues are edited at once.
#pragma once

#include "cueeditor/grid/gui/GridBuilder.h"

// String ids of its items.
enum : unsigned { kCueItemSkip = 759, kCueItemAutoExpand = 34920, kCueItemAutoCollapse = 34921, kCueItemNotes = 10071 };

class CPropertiesCueGridBuilder : public CCuePropertiesGridBuilder {
public:
    void BuildContentCategory(wxString caption) override;
    void BuildControlCategory(wxString caption) override;
    void Build() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;

private:
    bool CanBuild() const;
};
