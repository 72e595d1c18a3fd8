// What a window shows in words, for tests that check a window in both languages: the
// labels of its shown controls in window order, and the ones a second language left as
// they were.
#pragma once

#include "base/GlobalHelpers.h"
#include "platform/StringTable.h"

#include <wx/arrstr.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/control.h>
#include <wx/listctrl.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

namespace testsupport {

// Calls `visit` for every shown control below `root` (not inside other top-level windows).
inline void ForEachShownControl(wxWindow* root, const std::function<void(wxControl*)>& visit)
{
    for (wxWindow* child : root->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        if (auto* control = dynamic_cast<wxControl*>(child))
            visit(control);
        ForEachShownControl(child, visit);
    }
}

// The labels of the shown controls that hold a word (numbers and empty labels left out).
inline std::vector<wxString> ShownLabels(wxWindow* root)
{
    std::vector<wxString> labels;
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(root))
        labels.push_back(top->GetTitle());
    ForEachShownControl(root, [&](wxControl* control) {
        const wxString label = control->GetLabelText();
        for (wxUniChar c : label)
            if (wxIsalpha(c)) {
                labels.push_back(label);
                break;
            }
    });
    return labels;
}

// The labels of several windows, one after the other.
inline std::vector<wxString> ShownLabels(std::initializer_list<wxWindow*> roots)
{
    std::vector<wxString> labels;
    for (wxWindow* root : roots) {
        const std::vector<wxString> more = ShownLabels(root);
        labels.insert(labels.end(), more.begin(), more.end());
    }
    return labels;
}

// The labels that stayed the same in the second language, position by position (both
// lists come from the same window built once per language). A label list of another
// length is reported whole.
inline std::vector<wxString> UnchangedLabels(const std::vector<wxString>& first, const std::vector<wxString>& second,
                                             const std::vector<wxString>& sameInBoth = {})
{
    if (first.size() != second.size())
        return second;
    std::vector<wxString> same;
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i] == second[i] && std::find(sameInBoth.begin(), sameInBoth.end(), first[i]) == sameInBoth.end())
            same.push_back(first[i]);
    return same;
}

// What windows show in English and what of it they leave English under the Spanish
// interface: `shownWords` builds the windows anew at each call and returns their labels.
struct LabelsInBothLanguages {
    std::vector<wxString> english;
    std::vector<wxString> unchanged;   // `sameInBoth` aside
    bool spanishLoaded = false;
    wxString Unchanged() const { return wxJoin(wxArrayString(unchanged.size(), unchanged.data()), '|'); }
};

// Builds the windows in English, then in Spanish; the program speaks English again after.
inline LabelsInBothLanguages CompareLanguages(const std::function<std::vector<wxString>()>& shownWords,
                                              const std::vector<wxString>& sameInBoth = {})
{
    LabelsInBothLanguages labels;
    labels.english = shownWords();
    labels.spanishLoaded = SelectProgramLanguage(LANGUAGE_SPANISH) == LANGUAGE_SPANISH;
    if (labels.spanishLoaded)
        labels.unchanged = UnchangedLabels(labels.english, shownWords(), sameInBoth);
    SelectProgramLanguage(LANGUAGE_ENGLISH);
    return labels;
}

// Every text a window shows a reader, of it and of its shown controls: titles, labels,
// tips, the hints of empty boxes, the tools of its tool bars, the headings of its lists
// and the captions of docked panes.
inline std::vector<wxString> ShownTexts(wxWindow* root)
{
    std::vector<wxString> texts;
    const auto add = [&texts](const wxString& text) {
        if (!text.empty())
            texts.push_back(text);
    };
    const auto visit = [&](wxWindow* window) {
        add(window->GetToolTipText());
        if (auto* control = dynamic_cast<wxControl*>(window))
            add(control->GetLabelText());
        if (auto* entry = dynamic_cast<wxTextEntry*>(window))
            add(entry->GetHint());
        if (auto* bar = dynamic_cast<wxAuiToolBar*>(window))
            for (size_t i = 0; i < bar->GetToolCount(); ++i)
                if (wxAuiToolBarItem* tool = bar->FindToolByIndex(int(i))) {
                    add(tool->GetLabel());
                    add(tool->GetShortHelp());
                }
        if (auto* list = dynamic_cast<wxListCtrl*>(window); list && list->InReportView())
            for (int i = 0; i < list->GetColumnCount(); ++i) {
                wxListItem column;
                column.SetMask(wxLIST_MASK_TEXT);
                if (list->GetColumn(i, column))
                    add(column.GetText());
            }
        if (wxAuiManager* manager = wxAuiManager::GetManager(window); manager && manager->GetManagedWindow() == window)
            for (size_t i = 0; i < manager->GetAllPanes().GetCount(); ++i)
                if (manager->GetAllPanes()[i].IsShown())
                    add(manager->GetAllPanes()[i].caption);
    };
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(root))
        add(top->GetTitle());
    visit(root);
    const std::function<void(wxWindow*)> walk = [&](wxWindow* parent) {
        for (wxWindow* child : parent->GetChildren()) {
            if (!child->IsShown() || child->IsTopLevel())
                continue;
            visit(child);
            walk(child);
        }
    };
    walk(root);
    return texts;
}

// Of `shown` (texts shown under the Spanish interface), those that are an English text of
// the string tables whose Spanish text differs: English left on the screen. Names (a
// text the same in both tables) never count.
inline std::vector<wxString> EnglishOfTheTables(const std::vector<wxString>& shown)
{
    std::set<wxString> english;
    std::set<wxString> spanish;
    const std::unique_ptr<ResourceModule> en = ResourceModule::BuiltInEnglish();
    const std::unique_ptr<ResourceModule> es = ResourceModule::LoadLibrary(StringTable::DefaultSpanishLibraryPath());
    if (!en || !es)
        return {"(the string tables could not be read)"};
    const auto clean = [](wxString text) {
        text.Replace("&&", "\x01");
        text.Replace("&", "");
        text.Replace("\x01", "&");
        return text.BeforeFirst('\t');
    };
    for (unsigned id : en->Ids()) {
        const wxString* e = en->Find(id);
        const wxString* s = es->Find(id);
        if (s)
            spanish.insert(clean(*s));
        if (e && s && clean(*e) != clean(*s))
            english.insert(clean(*e));
    }
    std::vector<wxString> left;
    for (const wxString& text : shown)
        if (english.count(text) && !spanish.count(text))
            left.push_back(text);
    return left;
}

} // namespace testsupport
