// The quick-text history of the Text pane: the program's ten text cues, the current one
// first. A new cue pushes the oldest out; a chosen one moves to the front. The cues
// themselves belong to the application; the history only reorders, replaces and empties
// them.
#pragma once

#include <wx/string.h>

#include <memory>
#include <vector>

class CTextItem;

class CTesselHistory {
public:
    static constexpr int kCount = 10;

    // `slots` holds kCount cues and outlives the history.
    explicit CTesselHistory(std::unique_ptr<CTextItem>* slots) : m_slots(slots) {}

    CTextItem* Entry(int index) const;
    // A cue counts once its foreground has a source (a new one has embedded text).
    static bool IsFilled(const CTextItem& cue);

    // The oldest entry goes, the others move one place back, and entry 0 becomes a new
    // text cue titled "(new Text cue)" with the previous entry 0's template when it had
    // one, else the default text template.
    void NewCue();
    // Moves the entry to the front, the ones before it one place back; false for entry
    // 0 or an index outside the history.
    bool Choose(int index);
    // Every entry is emptied.
    void Clear();
    // The combo's names: entry 0, then each filled entry 1-9 as long as it can take its
    // own index (a gap ends the list, so a combo index is always the entry's index).
    std::vector<wxString> ComboNames() const;

    // An empty cue made usable: empty embedded text, no current page, the default text
    // template, titled "(new Text cue)".
    static void MakeNewTextCue(CTextItem& cue, const wxString& templateName);

private:
    std::unique_ptr<CTextItem>* m_slots;
};

// "(new Text cue)".
wxString NewTextCueTitle();
