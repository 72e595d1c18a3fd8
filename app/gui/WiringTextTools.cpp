#include "app/gui/WiringTextTools.h"

#include "app/gui/GlobalHelpersGui.h"
#include "editor/FormatRecords.h"
#include "cueeditor/bars/gui/PaneTextTools.h"
#include "cueeditor/bars/gui/TextFormatDlg.h"
#include "cueeditor/bars/gui/TextPaletteDialog.h"
#include "frame/gui/TesselPane.h"
#include "model/TextItem.h"

void InstallTextTools()
{
    InstallPaneTextTools();
    TesselPaneHooks().textFormatDialog = [](CTextItem& cue, wxWindow* parent) {
        CTextFormatDlg dialog(cue, false, parent);
        return dialog.ShowModal() == wxID_OK;
    };
    TextToolHooks().chooseColor = [](wxWindow* parent, uint32_t& color) {
        wxColourData data;
        data.SetColour(wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        CSPColorDialog dialog(parent, &data);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const wxColour chosen = dialog.GetColourData().GetColour();
        color = MakeColorRef(chosen.Red(), chosen.Green(), chosen.Blue());
        return true;
    };
}
