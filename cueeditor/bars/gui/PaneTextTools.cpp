/*
 * Builds the text tools of a select engine's host and keeps them in step with the preview's
 * in-place text. A palette change arrives at the host as an event and is passed on to the preview
 * as a text notice; the preview's own notices travel back and make the palette reread its target.
 * Both handlers reach the palette through one shared cell, which the destructor empties.
 */
#include "cueeditor/bars/gui/PaneTextTools.h"

#include "cueeditor/bars/gui/TextOperationDialog.h"
#include "cueeditor/bars/gui/TextPaletteDialog.h"
#include "firing/SelectEngineRules.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "output/PreviewEditCore.h"
#include "output/gui/EditWindowEvents.h"
#include "output/gui/PreviewWnd.h"

// A tool is made only when the host contains its placeholder frame, so m_bar and m_palette may
// stay null and the other methods test them before use.
CPaneTextTools::CPaneTextTools(wxWindow* host, CPreviewWnd* preview, CMainItem** item)
    : m_host(host), m_preview(preview)
{
    IFontDialogData* text = preview ? preview->GetFontDialogData() : nullptr;
    if (wxWindow* frame = host->FindWindow(kSelOperationBarFrame)) {
        m_bar = new CTextOperationDialog(host);
        m_bar->PlaceOverWindow(frame);
        m_bar->SetTarget(preview, text);
        m_bar->Show();
    }
    if (wxWindow* frame = host->FindWindow(kSelPaletteFrame)) {
        m_palette = new CTextPaletteDialog();
        m_palette->SetItem(item, true);
        m_palette->SetSizeValidator(text);
        CHARFORMAT2W cf;
        InitDefaultCharFormat(cf);
        if (auto* media = dynamic_cast<CMediaItem*>(item ? *item : nullptr))
            cf = media->TextData.cf;
        m_palette->CreateChild(host, cf);
        m_palette->Move(frame->GetPosition());
        m_palette->Show();
        // The preview tells the palette of its editor's notices.
        if (preview)
            preview->SetNotifyWindow(m_palette);
        // Every change reaches the cue through the preview, as typing does.
        m_live = std::make_shared<CTextPaletteDialog*>(m_palette);
        // The handlers capture the shared cell, not this, because they stay bound after the tools
        // are gone.
        auto live = m_live;
        host->Bind(EVT_FONTPAGE_CHANGE, [live, preview](wxCommandEvent& event) {
            CTextPaletteDialog* palette = *live;
            if (!palette || event.GetEventObject() != palette) {
                event.Skip();
                return;
            }
            if (preview && palette->Target()) {
                SendEditMessage(preview, kMsgTextNotice, kNoticeTextChanged);
                for (wxWindow* child : preview->GetChildren())
                    child->Refresh(false);
            }
        });
        // The selection of the preview's text read back after each of its notices.
        if (preview)
            preview->Bind(EVT_EDIT_WINDOW_MESSAGE, [live](CPreviewNotifyEvent& event) {
                // Skipped first so that other handlers still get the notice. The read is deferred
                // until pending event handling is done, and the cell is tested again then because
                // the palette may have gone in between.
                event.Skip();
                if (event.GetId() == kMsgTextNotice && *live)
                    (*live)->CallAfter([live] {
                        if (*live)
                            (*live)->ReadTarget();
                    });
            });
    }
}

CPaneTextTools::~CPaneTextTools()
{
    if (m_live)
        *m_live = nullptr;
    if (m_bar)
        m_bar->Destroy();
    if (m_palette)
        m_palette->Destroy();
}

void CPaneTextTools::SetItem(CMainItem* item)
{
    // Types 1 and 5 reach the bar unchanged; another type, or no item, gives mode 0.
    const int type = item ? item->GetCueType() : 0;
    if (m_bar)
        m_bar->SetEditMode(type == 5 || type == 1 ? type : 0);
    if (m_palette)
        if (auto* media = dynamic_cast<CMediaItem*>(item))
            m_palette->SetFormat(media->TextData.cf);
}

void CPaneTextTools::Layout()
{
    if (m_bar)
        if (wxWindow* frame = m_host->FindWindow(kSelOperationBarFrame))
            m_bar->PlaceOverWindow(frame);
    if (m_palette) {
        if (wxWindow* frame = m_host->FindWindow(kSelPaletteFrame)) {
            // Position and width come from the frame, the height from the palette: a frame 300 by
            // 40 with a best height of 60 gives 300 by 60.
            m_palette->SetSize(wxRect(frame->GetPosition(), wxSize(frame->GetSize().x, m_palette->GetBestSize().y)));
            m_palette->RepositionToolBar();
        }
    }
}

void InstallPaneTextTools()
{
    SelectEngineHooks().createTextTools = [](wxWindow* host, CPreviewWnd* preview, CMainItem** item) {
        return std::unique_ptr<CSelectEngineTextTools>(new CPaneTextTools(host, preview, item));
    };
}
