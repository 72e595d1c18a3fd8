// The page windows of the Cue and Data components, made over the box's left column.
#include "cueeditor/box/gui/CueComponents.h"

#include "cueeditor/box/gui/CuePageWnd.h"
#include "cueeditor/box/gui/DataPropertiesWnd.h"
#include "cueeditor/grid/EditContext.h"
#include "model/LyricItem.h"

CCueComponent::~CCueComponent()
{
    if (m_page)
        m_page->Destroy();
}

void CCueComponent::CreatePage(CueEditContext* context, const CuePageControls& controls, int* stateWord)
{
    CBaseComponent::CreatePage(context, controls, stateWord);
    wxWindow* column = controls.windows[5];
    if (!context || !column || !IsAvailable())
        return;
    if (!m_keptShown || !m_page)
        MakePageWindow(column);
    // Filled once, when the pages are shown: a second filling of every list for the same
    // cue would change nothing on the page.
    m_pageFilled = false;
}

void CCueComponent::MakePageWindow(wxWindow* column)
{
    if (m_page && m_page->GetParent() != column) {
        m_page->Destroy();
        m_page = nullptr;
    }
    if (!m_page)
        m_page = new CPropertiesCue(column, wxRect(wxPoint(0, 0), column->GetClientSize()));
    m_page->Hide();
}

void CCueComponent::ReleasePage(bool keepShown)
{
    const bool made = m_made;
    CBaseComponent::ReleasePage(keepShown);
    // Let go of before, its controls left as they showed.
    if (!m_page || (!made && m_keptShown))
        return;
    if (keepShown && made) {
        // The controls keep what they show until the next cue's page fills them.
        m_page->LetGoOfCue();
        return;
    }
    m_page->Hide();
    m_page->SetContext(nullptr);
}

void CCueComponent::HideKeptWindows()
{
    const bool kept = m_keptShown;
    CBaseComponent::HideKeptWindows();
    if (kept && m_page) {
        m_page->Hide();
        m_page->SetContext(nullptr);
    }
}

void CCueComponent::ShowPage()
{
    CBaseComponent::ShowPage();
    if (!m_page)
        return;
    const bool current = IsAvailable() && IsCurrent();
    if (current || !m_pageFilled)
        m_page->SetContext(m_context);
    m_pageFilled = true;
    m_page->Show(current);
}

CDataComponent::~CDataComponent()
{
    if (m_page)
        m_page->Destroy();
}

void CDataComponent::CreatePage(CueEditContext* context, const CuePageControls& controls, int* stateWord)
{
    CBaseComponent::CreatePage(context, controls, stateWord);
    wxWindow* column = controls.windows[6];
    if (!context || !column || !IsAvailable() || !context->copy || context->copy->GetCueType() != CueTypeLyric)
        return;
    if (m_page && m_page->GetParent() != column) {
        m_page->Destroy();
        m_page = nullptr;
    }
    if (m_page) {
        // The groups as the library has them now.
        m_page->FillGroups();
    } else {
        m_page = new CDataPropertiesWnd();
        if (!m_page->CreateOver(wxRect(wxPoint(0, 0), column->GetClientSize()), column)) {
            delete m_page;
            m_page = nullptr;
            return;
        }
    }
    m_page->Hide();
    m_pageMade = true;
}

void CDataComponent::ReleasePage(bool keepShown)
{
    CBaseComponent::ReleasePage(keepShown);
    m_pageMade = false;
    if (m_page) {
        m_page->Hide();
        m_page->SetItem(nullptr);
    }
}

void CDataComponent::ShowPage()
{
    CBaseComponent::ShowPage();
    if (!m_page || !m_pageMade)
        return;
    const bool current = IsAvailable() && IsCurrent();
    if (current && m_context && m_context->copy && m_context->copy->GetCueType() == CueTypeLyric)
        m_page->SetItem(static_cast<CLyricItem*>(m_context->copy));
    m_page->Show(current);
}
