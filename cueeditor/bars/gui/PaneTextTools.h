// The text palette and the text operation bar of an editable select engine's host (the
// cue panes, the cue properties box): the palette over frame 1877 formats the preview's
// in-place text, the bar over frame 1892 sends its menus' commands to the preview.
#pragma once

#include "frame/gui/SelectEngine.h"

#include <memory>

class CTextOperationDialog;
class CTextPaletteDialog;

class CPaneTextTools : public CSelectEngineTextTools {
public:
    CPaneTextTools(wxWindow* host, CPreviewWnd* preview, CMainItem** item);
    ~CPaneTextTools() override;

    void SetItem(CMainItem* item) override;
    void Layout() override;

    CTextPaletteDialog* Palette() const { return m_palette; }
    CTextOperationDialog* OperationBar() const { return m_bar; }

private:
    wxWindow* m_host;
    CPreviewWnd* m_preview;
    CTextPaletteDialog* m_palette = nullptr;
    CTextOperationDialog* m_bar = nullptr;
    // Cleared when the tools go, so handlers bound on the host and the preview do nothing.
    std::shared_ptr<CTextPaletteDialog*> m_live;
};

// Installs the tools' maker into the select engines.
void InstallPaneTextTools();
