#include "firing/dialogs/CueEngineWnd.h"

#include "firing/dialogs/CueListCtrl.h"

#include <wx/sizer.h>

CCueEngineWnd::CCueEngineWnd(wxWindow* parent, wxWindowID id, int deckKind, int deckIndex, int menuNoSelection,
                             int menuSelection, int sourceId)
    : wxPanel(parent, id), m_engine(std::make_unique<CCueEngine>(deckKind, deckIndex, this)), m_sourceId(sourceId)
{
    m_list = new CCueListCtrl(this, wxID_ANY, m_engine->Rows(), menuNoSelection, menuSelection);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, wxSizerFlags(1).Expand());
    SetSizer(sizer);
    Bind(EVT_FIRE_ADVANCE_DUE, &CCueEngineWnd::OnAdvanceDue, this);
}

CCueEngineWnd::~CCueEngineWnd()
{
    // The list watches the engine's rows and writes to them while it goes (its destructor,
    // the deselections of its last rows), so it goes first: left to the panel's own
    // destructor it would outlive the engine and write into freed memory.
    m_engine->Rows().SetObserver(nullptr);
    DestroyChildren();
    m_list = nullptr;
}

void CCueEngineWnd::OnAdvanceDue(wxThreadEvent& event)
{
    m_engine->FireNextCue(event.GetInt(), 0, m_sourceId);
}

void CCueEngineWnd::PlayPlaylistEntry(uint32_t flags, CMainItem* item)
{
    if (m_hooks.playPlaylistEntry)
        m_hooks.playPlaylistEntry(flags, item);
}

void CCueEngineWnd::ClearOutput()
{
    if (m_hooks.clearOutput)
        m_hooks.clearOutput();
}

void CCueEngineWnd::ShowItemBackground(CMainItem* item, int sourceId)
{
    if (m_hooks.showItemBackground)
        m_hooks.showItemBackground(item, sourceId);
}

void CCueEngineWnd::RefreshPreviewEngines(const CPreviewSourceKey& key)
{
    if (m_hooks.refreshPreviewEngines)
        m_hooks.refreshPreviewEngines(key);
}

void CCueEngineWnd::SetDocumentModified()
{
    if (m_hooks.setDocumentModified)
        m_hooks.setDocumentModified();
}

void CCueEngineWnd::ApplyViewStyle(int viewMode)
{
    m_list->ApplyViewStyle(viewMode);
}

void CCueEngineWnd::ClearThumbnails()
{
    m_list->ClearThumbnails();
}

int CCueEngineWnd::GetThumbnailCount()
{
    return m_list->GetThumbnailCount();
}

int CCueEngineWnd::AddThumbnail(CMainItem& item)
{
    return m_list->AddThumbnail(item);
}

void CCueEngineWnd::ReplaceThumbnail(int index, CMainItem& item)
{
    m_list->ReplaceThumbnail(index, item);
}

int CCueEngineWnd::RowAtPoint(int x, int y)
{
    const wxPoint inList = m_list->ScreenToClient(ClientToScreen(wxPoint(x, y)));
    int flags = 0;
    return static_cast<int>(m_list->HitTest(inList, flags));
}
