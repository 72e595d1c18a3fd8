/*
 * Works on ten cue slots owned elsewhere, ordering them by rotating the owning pointers, so a cue
 * keeps its address when it moves. Only the front slot ever gets a new cue object. Clearing keeps
 * the objects and marks each foreground as having no source, which is the mark the name list
 * skips.
 */
#include "frame/gui/TesselPaneHistory.h"

#include "base/GlobalHelpers.h"
#include "model/CueTemplates.h"
#include "model/TextItem.h"

#include <algorithm>

namespace {

constexpr unsigned kNewTextCueTitle = 51946;
constexpr int kNoSource = -1;

} // namespace

wxString NewTextCueTitle()
{
    return LoadResString(kNewTextCueTitle);
}

CTextItem* CTesselHistory::Entry(int index) const
{
    return index >= 0 && index < kCount ? m_slots[index].get() : nullptr;
}

bool CTesselHistory::IsFilled(const CTextItem& cue)
{
    return cue.Foreground.SourceType != kNoSource;
}

void CTesselHistory::MakeNewTextCue(CTextItem& cue, const wxString& templateName)
{
    cue.Foreground.SourceType = kSourceEmbeddedText;
    cue.SetCurrentPage(-1);
    if (!templateName.empty())
        ApplyTemplateByName(&cue, templateName, true);
    else
        ApplyDefaultTemplate(&cue);
    cue.SetTitle(NewTextCueTitle());
}

void CTesselHistory::NewCue()
{
    const wxString previousTemplate = m_slots[0] ? m_slots[0]->Template : wxString();
    // The oldest cue comes round to slot 0 and is freed by the assignment below, so the template
    // name has to be read before this.
    std::rotate(m_slots, m_slots + kCount - 1, m_slots + kCount);
    m_slots[0] = std::make_unique<CTextItem>();
    MakeNewTextCue(*m_slots[0], previousTemplate);
}

bool CTesselHistory::Choose(int index)
{
    if (index <= 0 || index >= kCount)
        return false;
    // Choosing 3 turns 0 1 2 3 into 3 0 1 2; later slots stay.
    std::rotate(m_slots, m_slots + index, m_slots + index + 1);
    return true;
}

void CTesselHistory::Clear()
{
    for (int i = 0; i < kCount; ++i)
        if (m_slots[i])
            m_slots[i]->Foreground.SourceType = kNoSource;
}

std::vector<wxString> CTesselHistory::ComboNames() const
{
    std::vector<wxString> names;
    names.push_back(m_slots[0] ? m_slots[0]->GetName() : wxString());
    for (int i = 1; i < kCount; ++i) {
        const CTextItem* cue = m_slots[i].get();
        if (!cue || !IsFilled(*cue))
            continue;
        // With entry 1 empty and entry 2 filled, 2 > 1 ends the list.
        if (static_cast<size_t>(i) > names.size())
            break;
        names.insert(names.begin() + i, cue->GetName());
    }
    return names;
}
