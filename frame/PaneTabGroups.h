// Docked panes grouped as tabs: a group takes the place of one pane, shows one of its
// panes (its selected tab) and lists the others as tabs on that pane's caption. Pane ids
// only: the window keeps the groups in step with its docking manager.
#pragma once

#include <string>
#include <vector>

class CPaneTabGroups {
public:
    struct Group {
        std::vector<int> panes;   // tab order
        int selected = 0;         // the pane shown
    };

    // The pane becomes the last tab of the target's group (a new group of the two when
    // the target has none) and its selected tab. A pane in another group leaves it first.
    // False, nothing changed, for a pane joined to itself or an id below 1.
    bool Attach(int pane, int target);
    // The pane leaves its group. Returns the pane selected in its place when it was the
    // selected tab (the next tab, else the one before), 0 otherwise. A group left with a
    // single pane ends: that pane stands on its own again.
    int Remove(int pane);
    // Makes the pane its group's selected tab; false when it has no group or is selected.
    bool Select(int pane);

    // The pane's group, or null.
    const Group* Find(int pane) const;
    bool IsTab(int pane) const { return Find(pane) != nullptr; }
    // The selected tab of the pane's group; the pane itself when it has no group.
    int SelectedOf(int pane) const;
    const std::vector<Group>& Groups() const { return m_groups; }
    void Clear() { m_groups.clear(); }

    // Groups as entries of a docking layout, one "name=TabGroup;caption=S:A,B,C" entry a
    // group (S its selected tab, then its tabs in order) ending in '|'. The docking
    // manager passes over entries whose name is no pane of the window.
    std::string SaveEntries() const;
    // Reads the entries out of a layout; entries that do not parse, tabs given twice and
    // groups of fewer than two panes are dropped. Returns the groups read.
    static std::vector<Group> LoadEntries(const std::string& layout);
    void SetGroups(std::vector<Group> groups) { m_groups = std::move(groups); }

private:
    Group* FindGroup(int pane);
    std::vector<Group> m_groups;
};

// Tabs on a caption: `count` tabs of equal width share `width` pixels from `left`. The
// tab under x, -1 outside them; the span of one tab.
int CaptionTabAt(int x, int left, int width, int count);
void CaptionTabSpan(int index, int left, int width, int count, int& tabLeft, int& tabWidth);
