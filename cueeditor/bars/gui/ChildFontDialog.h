// The embedded font page: a font box of the screen's scalable faces and a size box that
// edit the font of a character-format record. Embedded by the settings pages and the
// base of the text palette; it tells its parent of every change with EVT_FONTPAGE_CHANGE.
#pragma once

#include "controls/gui/TooltipControls.h"
#include "editor/FormatRecords.h"
#include "editor/FormatUnits.h"

#include <wx/event.h>
#include <wx/panel.h>

#include <functional>
#include <vector>

class IFontDialogData;
class wxComboBox;

// Sent to the parent after every change: the int is the changed mask bits, the client
// data the page's character-format record (CHARFORMAT2W*).
wxDECLARE_EVENT(EVT_FONTPAGE_CHANGE, wxCommandEvent);
constexpr int WM_FONTPAGE_CHANGE = 1326;

enum : int { kFontPageSizeBox = 1003, kFontPageFontBox = 1105 };

// A size box that reports Enter.
class CSizeComboBox : public CEnterComboBox {
public:
    CSizeComboBox(wxWindow* parent, wxWindowID id, const wxSize& size);
    std::function<void()> onEnter;

protected:
    void OnEnterKey() override;
};

class CChildFontDialog : public wxPanel {
public:
    explicit CChildFontDialog(bool showFontControls = true);
    // Creates the page in host over the placeholder control (size unchanged) with the
    // initial record.
    bool CreateEmbedded(int placeholderId, wxWindow* host, const CHARFORMAT2W& initial);
    // Creates the page as a plain child of host.
    bool CreateChild(wxWindow* host, const CHARFORMAT2W& initial);

    const CHARFORMAT2W& GetFormatRecord() const { return m_cf; }
    const ParaFormatRecord& GetParaRecord() const { return m_pf; }
    virtual void SetFormat(const CHARFORMAT2W& cf);
    virtual void SetSizeValidator(IFontDialogData* host) { m_validator = host; }
    virtual void NotifyChanged(uint32_t mask);
    virtual const std::vector<int>& GetSizeTable() const;

    // The user's actions, as the boxes report them (tests drive them too).
    void ChooseFont(const wxString& face);
    void ChooseSize(int twips);
    void TypeSize(const wxString& text);

    wxComboBox* FontBox() const { return m_fontBox; }
    CSizeComboBox* SizeBox() const { return m_sizeBox; }

protected:
    virtual void InitPage();
    void FillSizeList();
    // The size box holds these entries (text, size in twips): filled only when it holds
    // others, since the toolkit makes every entry of a filled list anew.
    static void FillSizes(CSizeComboBox& box, const std::vector<std::pair<wxString, int>>& sizes);
    void SelectFace();

    CHARFORMAT2W m_cf;
    ParaFormatRecord m_pf;
    IFontDialogData* m_validator = nullptr;
    bool m_showFontControls;
    wxComboBox* m_fontBox = nullptr;
    CSizeComboBox* m_sizeBox = nullptr;
};
