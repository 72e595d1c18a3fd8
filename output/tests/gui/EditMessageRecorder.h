// The edit windows' parent in the tests: records every message it hears, in order.
#pragma once

#include "output/PreviewEditCore.h"
#include "output/gui/EditWindowEvents.h"

#include <wx/window.h>

#include <algorithm>
#include <utility>
#include <vector>

// Stands in as the parent of edit windows and keeps notifications as (id, wParam) pairs that Count
// matches exactly. A button click is taken only under kMsgTitleLineAdded and stored with 0 as its
// second part. Page steps stay out of the list and only raise their counters.
class EditMessageRecorder : public wxWindow {
public:
    std::vector<std::pair<int, intptr_t>> messages;
    int pageSteps[2] = {0, 0};   // previous, next

    explicit EditMessageRecorder(wxWindow* parent) : wxWindow(parent, wxID_ANY, wxPoint(0, 0), wxSize(640, 480))
    {
        Bind(EVT_PREVIEW_ITEM_CHANGED, [this](CPreviewNotifyEvent& e) { messages.emplace_back(e.GetId(), e.GetWParam()); });
        Bind(EVT_EDIT_WINDOW_MESSAGE, [this](CPreviewNotifyEvent& e) { messages.emplace_back(e.GetId(), e.GetWParam()); });
        Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { messages.emplace_back(e.GetId(), 0); }, kMsgTitleLineAdded);
        Bind(EVT_SELECT_PREVIOUS_PAGE, [this](wxCommandEvent&) { ++pageSteps[0]; });
        Bind(EVT_SELECT_NEXT_PAGE, [this](wxCommandEvent&) { ++pageSteps[1]; });
    }
    int Count(int message, intptr_t wParam) const
    {
        // Both parts must match, so a title-line click is found only with wParam 0.
        return int(std::count(messages.begin(), messages.end(), std::make_pair(message, wParam)));
    }
};
