// The program's command ids and the toolkit's. Menu items, tool-bar buttons and windows
// of the toolkit take ids below 32767 only, but the program's commands reach 57670. One
// mapping serves the whole program: ids below 32767 stay as they are; the framework's
// standard commands (57600 and up) become the toolkit's stock ids, so its document
// manager and standard menus handle them; the ids from 32767 to 49150 move down by
// 16384 (to 16383..32766, where few commands of the program lie: the text control's table
// commands are there, and its handler takes them as they are). Every event table and every
// menu item takes MapCommandId(id); UnmapCommandId turns it back.
#pragma once

#include <wx/defs.h>
#include <wx/event.h>

#include <array>
#include <utility>

namespace command_ids_detail {
// The framework's standard command ids and the toolkit's stock ids for them.
inline constexpr std::array<std::pair<int, int>, 30> kStandard{{
    {57600, wxID_NEW},        {57601, wxID_OPEN},       {57602, wxID_CLOSE},     {57603, wxID_SAVE},
    {57604, wxID_SAVEAS},     {57605, wxID_PAGE_SETUP}, {57606, wxID_PRINT_SETUP}, {57607, wxID_PRINT},
    {57609, wxID_PREVIEW},    {57632, wxID_DELETE},     {57636, wxID_FIND},      {57667, wxID_HELP_CONTENTS},
    {57671, wxID_HELP_INDEX},
    {57616, wxID_FILE1},      {57617, wxID_FILE2},      {57618, wxID_FILE3},     {57619, wxID_FILE4},
    {57620, wxID_FILE5},      {57621, wxID_FILE6},      {57622, wxID_FILE7},     {57623, wxID_FILE8},
    {57624, wxID_FILE9},      {57634, wxID_COPY},       {57635, wxID_CUT},       {57637, wxID_PASTE},
    {57642, wxID_SELECTALL},  {57643, wxID_UNDO},       {57644, wxID_REDO},      {57664, wxID_ABOUT},
    {57665, wxID_EXIT},
}};
inline constexpr std::pair<int, int> kHelp{57670, wxID_HELP};
inline constexpr int kShift = 16384;
inline constexpr int kFirstShifted = 32767;
inline constexpr int kLastShifted = 32767 + 16383;   // 49150
} // namespace command_ids_detail

// The toolkit's id of a command; ids that have no place below 32767 are returned as
// they are (they can be posted, but no menu item can carry them).
constexpr int MapCommandId(int id)
{
    using namespace command_ids_detail;
    if (id == kHelp.first)
        return kHelp.second;
    for (const auto& [ours, toolkit] : kStandard)
        if (id == ours)
            return toolkit;
    if (id >= kFirstShifted && id <= kLastShifted)
        return id - kShift;
    return id;
}

// The command id of a toolkit id that MapCommandId gave.
constexpr int UnmapCommandId(int id)
{
    using namespace command_ids_detail;
    if (id == kHelp.second)
        return kHelp.first;
    for (const auto& [ours, toolkit] : kStandard)
        if (id == toolkit)
            return ours;
    if (id >= kFirstShifted - kShift && id <= kLastShifted - kShift)
        return id + kShift;
    return id;
}

// A menu command posted by its own id (above the toolkit's limit, as the common controls
// post them) takes the toolkit's id, so the command tables keyed by mapped ids see it. The
// program's event filter runs it on every event, and so does the window tests' application.
inline void MapPostedCommandId(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_MENU && event.GetId() >= command_ids_detail::kFirstShifted) {
        const int mapped = MapCommandId(event.GetId());
        if (mapped != event.GetId())
            event.SetId(mapped);
    }
}
