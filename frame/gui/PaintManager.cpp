#include "frame/gui/PaintManager.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "frame/ReportColumns.h"
#include "frame/ReportRows.h"
#include "model/Item.h"

#include <wx/settings.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr unsigned kEmptyScriptText = 50053;

int MulDivRounded(int a, int b, int c)
{
    const int64_t product = static_cast<int64_t>(a) * b;
    return static_cast<int>((product + c / 2) / c);
}

bool IsLastPageRow(const CReportRow& row)
{
    const CBaseRecord* record = row.GetRecord();
    if (!record || record->GetForm() != RecordForm::Page)
        return false;
    const CMainItem* cue = record->GetCue();
    return cue && record->GetPage() == cue->GetPageCount() - 1;
}

bool HasSeveralChildRows(const CReportRow& row)
{
    const CItem* entry = row.GetItem();
    return (entry && entry->GetCueType() == CueTypeSection) || row.GetRecord()->GetChildCount() > 1;
}

} // namespace

CPaintManager::CPaintManager(const CReportColumns& columns)
    : m_columns(columns), m_nRowHeight(Scaled(16) + 6)
{
    m_strNoItems = LoadResString(kEmptyScriptText);
    m_textFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_smallBold = wxFont(wxFontInfo(wxSize(0, Scaled(14))).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());
}

int CPaintManager::Scaled(int n)
{
    return ScaleByDpi(n);
}

void CPaintManager::SetBaseRowHeight(int height)
{
    m_nRowHeight = std::max(height, Scaled(16) + 6);
}

void CPaintManager::SetTextFont(const wxFont& font, const wxColour& colour)
{
    if (font.IsOk())
        m_textFont = font;
    m_textColour = colour;
}

void CPaintManager::SetChorusHighlight(bool on, const wxColour& colour)
{
    m_highlightChorus = on;
    m_chorusColour = colour;
}

bool CPaintManager::HasBottomBand(const CReportRow& row)
{
    if (!row.GetRecord() || !row.GetItem())
        return false;
    if (HasSeveralChildRows(row) && row.HasChildren() && !row.IsExpanded())
        return true;
    return IsLastPageRow(row);
}

int CPaintManager::GetRowHeight(const CReportRow* row) const
{
    if (!row || !row->GetRecord())
        return -1;
    const int base = m_nRowHeight;
    const CItem* entry = row->GetItem();
    const int type = entry ? entry->GetCueType() : CueTypeComment;
    if (HasSeveralChildRows(*row)) {
        const int h = std::max(base, Scaled(16) + 6);
        return row->IsExpanded() ? h : h + Scaled(8);
    }
    switch (type) {
    case CueTypeComment: return base;
    case CueTypeSound:
    case CueTypeSoundControl:
    case CueTypeScriptControl: return m_columns.IsFullView() ? std::max(base, Scaled(45)) : base;
    case CueTypeEndSection: return Scaled(8);
    default: break;
    }
    if (row->GetRecord()->GetRecordItem(RecordItemThumbnail).Kind == RecordItemKind::Base)
        return Scaled(68);
    const CReportColumn& thumbnail = m_columns.GetColumn(ColumnThumbnail);
    // A 4:3 picture fills the thumbnail column.
    int h = thumbnail.Visible ? MulDivRounded(thumbnail.Width - 1, 3, 4) + 1 : base;
    if (IsLastPageRow(*row))
        h += Scaled(8);
    return h;
}
