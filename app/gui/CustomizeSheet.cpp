#include "app/gui/CustomizeSheet.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "frame/gui/MainMenu.h"

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr const char* kToBarPrefix = "cantivo-command:";
constexpr const char* kFromBarPrefix = "cantivo-bar-command:";

void CollectCommands(const wxMenu& menu, std::vector<int>& commands)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (item->GetSubMenu()) {
            CollectCommands(*item->GetSubMenu(), commands);
            continue;
        }
        const int command = UnmapCommandId(item->GetId());
        if (std::find(commands.begin(), commands.end(), command) == commands.end())
            commands.push_back(command);
    }
}

// A command dropped on the Standard bar lands on it; one of the bar's commands dropped on
// the sheet leaves the bar.
class CCommandDropTarget : public wxTextDropTarget {
public:
    CCommandDropTarget(CCustomizeSheet& sheet, bool ontoBar) : m_sheet(sheet), m_ontoBar(ontoBar) {}
    bool OnDropText(wxCoord, wxCoord, const wxString& text) override
    {
        int command = 0;
        bool fromBar = false;
        if (!ParseCommandDragText(text, command, fromBar) || fromBar == m_ontoBar)
            return false;
        if (!m_ontoBar)
            return m_sheet.RemoveCommand(command);
        m_sheet.SelectBar(CommandBar::Standard);
        return m_sheet.AddCommand(command);
    }

private:
    CCustomizeSheet& m_sheet;
    bool m_ontoBar;
};

} // namespace

wxString MakeCommandDragText(int command, bool fromBar)
{
    return wxString(fromBar ? kFromBarPrefix : kToBarPrefix) + wxString::Format("%d", command);
}

bool ParseCommandDragText(const wxString& text, int& command, bool& fromBar)
{
    wxString rest;
    if (text.StartsWith(kFromBarPrefix, &rest))
        fromBar = true;
    else if (text.StartsWith(kToBarPrefix, &rest))
        fromBar = false;
    else
        return false;
    long value = 0;
    if (!rest.ToLong(&value))
        return false;
    command = static_cast<int>(value);
    return true;
}

wxString CCustomizeSheet::CommandLabel(int command)
{
    if (command <= kBarMenuPopup)
        return wxMenuItem::GetLabelText(GetMainMenuPopupTitle(kBarMenuPopup - command));
    wxString label = LoadResString(static_cast<unsigned>(command));
    if (label.empty())
        return wxString::Format("%d", command);
    return wxMenuItem::GetLabelText(label.BeforeFirst('\t'));
}

CCustomizeSheet::CCustomizeSheet(CMainFrame& frame)
    : wxDialog(&frame, wxID_ANY, LoadResString(63645), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_frame(frame)
{
    BuildCategories();

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* barRow = new wxBoxSizer(wxHORIZONTAL);
    barRow->Add(new wxStaticText(this, wxID_ANY, LoadResString(63648)), wxSizerFlags().Centre().Border(wxRIGHT));
    m_barChoice = new wxChoice(this, wxID_ANY);
    m_barChoice->Append(LoadResString(41917));
    m_barChoice->Append(LoadResString(41918));
    m_barChoice->SetSelection(0);
    barRow->Add(m_barChoice, wxSizerFlags(1));
    top->Add(barRow, wxSizerFlags().Expand().Border());

    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    const auto column = [&](unsigned titleId, wxListBox*& list) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        box->Add(new wxStaticText(this, wxID_ANY, LoadResString(titleId)), wxSizerFlags().Border(wxBOTTOM, FromDIP(2)));
        list = new wxListBox(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(170, 260)), 0, nullptr, wxLB_SINGLE);
        box->Add(list, wxSizerFlags(1).Expand());
        lists->Add(box, wxSizerFlags(1).Expand().Border());
    };
    column(63646, m_categoryList);
    column(63647, m_commandList);
    auto* moves = new wxBoxSizer(wxVERTICAL);
    auto* add = new wxButton(this, wxID_ADD, LoadResString(63650));
    auto* remove = new wxButton(this, wxID_REMOVE, LoadResString(63651));
    auto* reset = new wxButton(this, wxID_RESET, LoadResString(63652));
    moves->AddStretchSpacer();
    for (wxButton* button : {add, remove, reset})
        moves->Add(button, wxSizerFlags().Expand().Border(wxBOTTOM));
    moves->AddStretchSpacer();
    lists->Add(moves, wxSizerFlags().Expand());
    column(63649, m_barList);
    top->Add(lists, wxSizerFlags(1).Expand());

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, LoadResString(63653)), wxSizerFlags().Border());
    top->Add(buttons, wxSizerFlags().Expand());
    SetSizerAndFit(top);
    SetEscapeId(wxID_CANCEL);

    for (const Category& category : m_categories)
        m_categoryList->Append(category.name);
    SelectCategory(0);
    FillBarCommands();

    m_barChoice->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        SelectBar(event.GetSelection() == 1 ? CommandBar::PanicButtons : CommandBar::Standard);
    });
    m_categoryList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) { SelectCategory(event.GetSelection()); });
    const auto addSelected = [this](wxCommandEvent&) {
        const int index = m_commandList->GetSelection();
        const std::vector<int>& commands = GetCategoryCommands(m_category);
        if (index >= 0 && index < static_cast<int>(commands.size()))
            AddCommand(commands[static_cast<size_t>(index)]);
    };
    add->Bind(wxEVT_BUTTON, addSelected);
    m_commandList->Bind(wxEVT_LISTBOX_DCLICK, addSelected);
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const int index = m_barList->GetSelection();
        const std::vector<int> commands = m_frame.GetBarCommands(m_bar);
        if (index >= 0 && index < static_cast<int>(commands.size()))
            RemoveCommand(commands[static_cast<size_t>(index)]);
    });
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetBar(); });

    // Dragging: from the commands onto the Standard bar, and from the bar (its buttons or
    // the sheet's list of them) back onto the sheet.
    const auto dragFrom = [this](wxListBox* list, bool fromBar) {
        list->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            m_dragStarted = false;
            event.Skip();
        });
        list->Bind(wxEVT_MOTION, [this, list, fromBar](wxMouseEvent& event) {
            event.Skip();
            if (!event.Dragging() || !event.LeftIsDown() || m_dragStarted)
                return;
            m_dragStarted = true;
            const int index = list->GetSelection();
            int command = 0;
            if (fromBar) {
                const std::vector<int> commands = m_frame.GetBarCommands(m_bar);
                if (index < 0 || index >= static_cast<int>(commands.size()))
                    return;
                command = commands[static_cast<size_t>(index)];
            } else {
                const std::vector<int>& commands = GetCategoryCommands(m_category);
                if (index < 0 || index >= static_cast<int>(commands.size()))
                    return;
                command = commands[static_cast<size_t>(index)];
            }
            wxTextDataObject data(MakeCommandDragText(command, fromBar));
            wxDropSource source(data, list);
            source.DoDragDrop(wxDrag_CopyOnly);
        });
    };
    dragFrom(m_commandList, false);
    dragFrom(m_barList, true);
    m_commandList->SetDropTarget(new CCommandDropTarget(*this, false));
    m_categoryList->SetDropTarget(new CCommandDropTarget(*this, false));
    if (wxAuiToolBar* standard = m_frame.GetCommandBar(CommandBar::Standard)) {
        standard->SetDropTarget(new CCommandDropTarget(*this, true));
        standard->Bind(wxEVT_AUITOOLBAR_BEGIN_DRAG, &CCustomizeSheet::OnBarBeginDrag, this);
    }
}

CCustomizeSheet::~CCustomizeSheet()
{
    if (wxAuiToolBar* standard = m_frame.GetCommandBar(CommandBar::Standard)) {
        standard->Unbind(wxEVT_AUITOOLBAR_BEGIN_DRAG, &CCustomizeSheet::OnBarBeginDrag, this);
        standard->SetDropTarget(nullptr);
    }
}

void CCustomizeSheet::OnBarBeginDrag(wxAuiToolBarEvent& event)
{
    const int command = UnmapCommandId(event.GetToolId());
    const std::vector<int> commands = m_frame.GetBarCommands(CommandBar::Standard);
    if (std::find(commands.begin(), commands.end(), command) == commands.end())
        return;
    SelectBar(CommandBar::Standard);
    wxTextDataObject data(MakeCommandDragText(command, true));
    wxDropSource source(data, m_frame.GetCommandBar(CommandBar::Standard));
    source.DoDragDrop(wxDrag_CopyOnly);
}

void CCustomizeSheet::BuildCategories()
{
    std::vector<int> all;
    Category menus{LoadResString(63640), {}};
    for (int i = 0; i < GetMainMenuPopupCount(); ++i) {
        std::unique_ptr<wxMenu> popup(BuildMainMenuPopup(i, nullptr));
        Category category{wxMenuItem::GetLabelText(GetMainMenuPopupTitle(i)), {}};
        if (popup)
            CollectCommands(*popup, category.commands);
        for (int command : category.commands)
            if (std::find(all.begin(), all.end(), command) == all.end())
                all.push_back(command);
        m_categories.push_back(std::move(category));
        menus.commands.push_back(kBarMenuPopup - i);
    }
    std::sort(all.begin(), all.end(),
              [](int a, int b) { return CommandLabel(a).CmpNoCase(CommandLabel(b)) < 0; });
    m_categories.push_back({LoadResString(9169), std::move(all)});
    m_categories.push_back(std::move(menus));
}

wxString CCustomizeSheet::GetCategoryName(int index) const
{
    return index >= 0 && index < GetCategoryCount() ? m_categories[static_cast<size_t>(index)].name : wxString();
}

const std::vector<int>& CCustomizeSheet::GetCategoryCommands(int index) const
{
    static const std::vector<int> none;
    return index >= 0 && index < GetCategoryCount() ? m_categories[static_cast<size_t>(index)].commands : none;
}

void CCustomizeSheet::SelectCategory(int index)
{
    if (index < 0 || index >= GetCategoryCount())
        return;
    m_category = index;
    m_categoryList->SetSelection(index);
    FillCommands();
}

void CCustomizeSheet::SelectBar(CommandBar bar)
{
    m_bar = bar;
    m_barChoice->SetSelection(bar == CommandBar::PanicButtons ? 1 : 0);
    FillBarCommands();
}

void CCustomizeSheet::FillCommands()
{
    m_commandList->Clear();
    for (int command : GetCategoryCommands(m_category))
        m_commandList->Append(CommandLabel(command));
}

void CCustomizeSheet::FillBarCommands()
{
    m_barList->Clear();
    for (int command : m_frame.GetBarCommands(m_bar))
        m_barList->Append(command == kBarSeparator ? wxString("----") : CommandLabel(command));
}

bool CCustomizeSheet::AddCommand(int command)
{
    const bool added = m_frame.AddBarCommand(m_bar, command);
    FillBarCommands();
    return added;
}

bool CCustomizeSheet::RemoveCommand(int command)
{
    const bool removed = m_frame.RemoveBarCommand(m_bar, command);
    FillBarCommands();
    return removed;
}

void CCustomizeSheet::ResetBar()
{
    m_frame.ResetBar(m_bar);
    FillBarCommands();
}

void RunCustomizeSheet(CMainFrame& frame, int& setScriptFocus)
{
    const int kept = std::exchange(setScriptFocus, 0);
    {
        CCustomizeSheet sheet(frame);
        sheet.ShowModal();
    }
    setScriptFocus = kept;
}
