// The bar above a page's property grid: scroll to the first row, to the last, or to one
// of the Format, In, Play and Out categories, opening it.
#pragma once

#include "cueeditor/bars/gui/BaseBar.h"

class wxAuiToolBar;
class wxPGProperty;
class wxPropertyGrid;

enum : int {
    kNavScrollTop = 34960, kNavFormat = 34961, kNavIn = 34962, kNavPlay = 34963, kNavOut = 34964, kNavScrollEnd = 34965,
};

class CNavigationBar : public CBaseBar {
public:
    CNavigationBar(wxPropertyGrid* grid, wxWindow* parent);

    // Finds the four categories by caption and updates the buttons.
    void RefreshCategories();
    bool IsCommandEnabled(int command) const;
    // Runs a command as its button does.
    void RunCommand(int command);
    wxAuiToolBar* GetToolBar() const { return m_toolBar; }
    wxPropertyGrid* GetGrid() const { return m_grid; }

private:
    wxPGProperty* CategoryOf(int command) const;
    static bool HasVisibleChild(const wxPGProperty* category);

    wxPropertyGrid* m_grid;
    wxPGProperty* m_categories[4] = {};
    wxAuiToolBar* m_toolBar = nullptr;
};
