/*
 * Keeps sets of pane ids as tab groups and turns them into layout text and back. Attach and Remove
 * keep a pane in at most one group and end a group that falls below two panes; the lookups rely on
 * that, since they stop at the first match. LoadEntries applies the same rules to text it reads,
 * but only returns the groups, and SetGroups puts them in place as given. The two caption
 * functions stand apart and share one edge calculation.
 */
#include "frame/PaneTabGroups.h"

#include <algorithm>
#include <charconv>
#include <set>

namespace {

constexpr std::string_view kEntryStart = "name=TabGroup;caption=";

// "S:A,B,C" into a group; false when it is not one.
bool ParseGroup(std::string_view text, CPaneTabGroups::Group& group)
{
    // The whole text must be a number above zero: "", "0", "-3" and "12x" all fail.
    const auto readInt = [](std::string_view s, int& value) {
        const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
        return error == std::errc() && end == s.data() + s.size() && value > 0;
    };
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || !readInt(text.substr(0, colon), group.selected))
        return false;
    text.remove_prefix(colon + 1);
    // An empty list, as in "2:", parses with no panes, and LoadEntries then drops it for its size.
    while (!text.empty()) {
        const size_t comma = text.find(',');
        int pane = 0;
        if (!readInt(text.substr(0, comma), pane))
            return false;
        group.panes.push_back(pane);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return true;
}

} // namespace

CPaneTabGroups::Group* CPaneTabGroups::FindGroup(int pane)
{
    for (Group& group : m_groups)
        if (std::find(group.panes.begin(), group.panes.end(), pane) != group.panes.end())
            return &group;
    return nullptr;
}

const CPaneTabGroups::Group* CPaneTabGroups::Find(int pane) const
{
    return const_cast<CPaneTabGroups*>(this)->FindGroup(pane);
}

int CPaneTabGroups::SelectedOf(int pane) const
{
    const Group* group = Find(pane);
    return group ? group->selected : pane;
}

bool CPaneTabGroups::Attach(int pane, int target)
{
    if (pane < 1 || target < 1 || pane == target)
        return false;
    // Both panes are already in one group: the tab order stays and only the selection moves.
    if (const Group* own = Find(pane); own && own == Find(target)) {
        Select(pane);
        return true;
    }
    Remove(pane);
    // Looked up only after Remove, which may erase a group and shift the others, leaving an
    // earlier pointer on the wrong one.
    Group* group = FindGroup(target);
    if (!group) {
        // The target becomes the first tab. The pointer is taken again from the vector because
        // push_back may move its groups.
        m_groups.push_back(Group{{target}, target});
        group = &m_groups.back();
    }
    group->panes.push_back(pane);
    group->selected = pane;
    return true;
}

int CPaneTabGroups::Remove(int pane)
{
    Group* group = FindGroup(pane);
    if (!group)
        return 0;
    auto& panes = group->panes;
    const auto at = std::find(panes.begin(), panes.end(), pane);
    const size_t index = size_t(at - panes.begin());
    panes.erase(at);
    int shown = 0;
    if (group->selected == pane) {
        // After the erase, index already names the next tab; the clamp covers the last one. In
        // {1,2,3}, removing a selected 2 shows 3, and removing a selected 3 shows 2. At least one
        // pane must be left here, which groups of two or more ensure.
        group->selected = panes[std::min(index, panes.size() - 1)];
        shown = group->selected;
    }
    // The pointer's distance from the start of the vector gives the group's index. The group is
    // gone afterwards, so the result was copied to shown before.
    if (panes.size() < 2)
        m_groups.erase(m_groups.begin() + (group - m_groups.data()));
    return shown;
}

bool CPaneTabGroups::Select(int pane)
{
    Group* group = FindGroup(pane);
    if (!group || group->selected == pane)
        return false;
    group->selected = pane;
    return true;
}

std::string CPaneTabGroups::SaveEntries() const
{
    std::string text;
    // Panes 3 and 5 with 5 selected give "name=TabGroup;caption=5:3,5|".
    for (const Group& group : m_groups) {
        text += kEntryStart;
        text += std::to_string(group.selected) + ':';
        for (size_t i = 0; i < group.panes.size(); ++i)
            text += (i ? "," : "") + std::to_string(group.panes[i]);
        text += '|';
    }
    return text;
}

std::vector<CPaneTabGroups::Group> CPaneTabGroups::LoadEntries(const std::string& layout)
{
    std::vector<Group> groups;
    std::set<int> seen;
    std::string_view rest(layout);
    while (!rest.empty()) {
        const size_t bar = rest.find('|');
        std::string_view entry = rest.substr(0, bar);
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        if (entry.substr(0, kEntryStart.size()) != kEntryStart)
            continue;
        entry.remove_prefix(kEntryStart.size());
        // The layout may add fields after the caption.
        entry = entry.substr(0, entry.find(';'));
        Group group;
        if (!ParseGroup(entry, group))
            continue;
        // The first group to name a pane keeps it: after "1:1,2", the entry "2:2,3" is left with
        // pane 3 alone and is dropped. Pane 3 still counts as seen for later entries.
        std::vector<int> kept;
        for (int pane : group.panes)
            if (seen.insert(pane).second)
                kept.push_back(pane);
        group.panes = std::move(kept);
        if (group.panes.size() < 2)
            continue;
        // The selected tab may be absent from the list or lost as a duplicate; the first tab left
        // is shown then.
        if (std::find(group.panes.begin(), group.panes.end(), group.selected) == group.panes.end())
            group.selected = group.panes.front();
        groups.push_back(std::move(group));
    }
    return groups;
}

void CaptionTabSpan(int index, int left, int width, int count, int& tabLeft, int& tabWidth)
{
    if (count < 1 || index < 0 || index >= count) {
        tabLeft = left;
        tabWidth = 0;
        return;
    }
    // Edges are computed, not widths, so the tabs meet without gaps and fill the width: 100 pixels
    // for 3 tabs give edges 0, 33, 66 and 100. The product is taken in long long so that it can't
    // overflow an int.
    const auto edge = [&](int i) { return left + int((long long)width * i / count); };
    tabLeft = edge(index);
    tabWidth = edge(index + 1) - tabLeft;
}

int CaptionTabAt(int x, int left, int width, int count)
{
    if (count < 1 || width < 1 || x < left || x >= left + width)
        return -1;
    // The first tab whose right edge lies beyond x wins, so an x on a shared edge belongs to the
    // tab on the right.
    for (int i = 0; i < count; ++i) {
        int tabLeft = 0;
        int tabWidth = 0;
        CaptionTabSpan(i, left, width, count, tabLeft, tabWidth);
        if (x < tabLeft + tabWidth)
            return i;
    }
    return count - 1;
}
