// The pages of the cue properties box. Each component decides whether its page exists
// for the edited cue, and owns the page's tab button, its grid builder with the grid and
// the navigation bar over the grid. The box makes the nine once and keeps their windows
// from cue to cue: a cue's page is made over them and released when the cue goes.
#pragma once

#include "controls/gui/DragDropControls.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/grid/gui/EditorIcons.h"

#include <wx/font.h>

#include <memory>

class CCuePropertiesGridBuilder;
class CNavigationBar;
class wxPGProperty;
class wxPropertyGrid;
struct CueEditContext;

// The observer interface of the box's pages: hint 0 refresh the values, 1 show again.
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void Update(int hint) = 0;
};

// A tab of the row: a drop-target button that shows whether its page is the current one.
class CTabButton : public CXTDragDropButton {
public:
    CTabButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxRect& rect);
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    bool HasIcon() const { return m_hasIcon; }
    void SetIcon(const wxBitmapBundle& icon);

private:
    bool m_checked = false;
    bool m_hasIcon = false;
};

// The box's windows the pages are made over: [0] the tab row, [1] the grid placeholder,
// [2] and [3] further placeholders, [4] the navigation bar placeholder, [5] and [6] the
// left column.
struct CuePageControls {
    wxWindow* windows[7] = {};
};

class CBaseComponent : public IObserver {
public:
    explicit CBaseComponent(ComponentKind kind);
    ~CBaseComponent() override;
    CBaseComponent(const CBaseComponent&) = delete;
    CBaseComponent& operator=(const CBaseComponent&) = delete;

    void Update(int hint) override;
    virtual void CreatePage(CueEditContext* context, const CuePageControls& controls, int* stateWord);
    // The cue's page goes: its windows are hidden and kept for the next cue's page; in a
    // hidden box (keepShown) they are left as they show, and the next cue's page changes
    // only what differs: a window hidden and shown again is styled and laid out anew when
    // the box shows, and so is every window after it in its parent.
    virtual void ReleasePage(bool keepShown);
    virtual void ShowPage();
    virtual void Refresh();
    virtual bool HandleGridNotify(int code, wxPGProperty* item);
    virtual bool CreateGridBuilder(wxWindow* placeholder);
    virtual bool IsAvailable() const;
    virtual wxString GetCaption() const;
    virtual int GetIconId() const;

    bool IsShown() const;
    bool IsCurrent() const;
    void CreateTabButton(wxWindow* row);
    void PlaceTabButton(wxWindow* row);
    void CreateNavigationBar(wxWindow* placeholder);

    ComponentKind Kind() const { return m_kind; }
    int Page() const { return ComponentPage(m_kind); }
    // The windows of the cue's page; null when the page was not made for the cue.
    CTabButton* GetTabButton() const { return m_made ? m_button : nullptr; }
    // The page's builder, its grid's categories added first if the page was not shown yet.
    CCuePropertiesGridBuilder* GetBuilder() const
    {
        AddCategories();
        return m_builder.get();
    }
    CNavigationBar* GetNavigationBar() const { return m_made && m_builder ? m_bar : nullptr; }

protected:
    ComponentQuery Query() const;
    // Whether the cue in the context has this page, made or not.
    bool IsAvailableForCue() const;
    // A new builder takes the grid window the page's last builder gave up.
    void TakeSpareGrid(CCuePropertiesGridBuilder& builder);
    // The builder's categories into its grid, once per builder.
    void AddCategories() const;
    // Whether the box the page's windows lie in shows.
    static bool BoxShown(const CuePageControls& controls);
    // The windows a page let go of left as they showed, hidden: the cue has no such page.
    virtual void HideKeptWindows();

    ComponentKind m_kind;
    CTabButton* m_button = nullptr;
    CueEditContext* m_context = nullptr;
    std::unique_ptr<CCuePropertiesGridBuilder> m_builder;
    int* m_stateWord = nullptr;
    CNavigationBar* m_bar = nullptr;
    wxPropertyGrid* m_spareGrid = nullptr;
    int m_tabWidth = 0;
    wxFont m_font;
    bool m_enabled = true;
    // The page was made for the cue shown (it was available when the cue was loaded).
    bool m_made = false;
    // The builder's categories are in its grid (added when the page is first shown).
    mutable bool m_categoriesBuilt = false;
    // The last cue's page was let go of with its windows left as they showed.
    bool m_keptShown = false;
};

constexpr ComponentKind KindOfPage(int page)
{
    switch (page) {
    case PageCue: return ComponentCue;
    case PageForeground: return ComponentForeground;
    case PageStage: return ComponentStage;
    case PageBackground: return ComponentBackground;
    case PageSoundtrack: return ComponentSoundtrack;
    case PageCommand: return ComponentCommand;
    case PageData: return ComponentData;
    default: return ComponentSoundControl;
    }
}

template <int N>
class CMainComponent : public CBaseComponent {
public:
    explicit CMainComponent(ComponentKind kind = KindOfPage(N)) : CBaseComponent(kind) {}
};

using COtherComponent = CMainComponent<-1>;

class CPropertiesCue;
class CDataPropertiesWnd;

// The Cue page: its grid and, in the left column, the transition and advance page.
class CCueComponent : public CMainComponent<0> {
public:
    ~CCueComponent() override;
    void CreatePage(CueEditContext* context, const CuePageControls& controls, int* stateWord) override;
    void ReleasePage(bool keepShown) override;
    void ShowPage() override;
    CPropertiesCue* GetPageWindow() const { return m_made ? m_page : nullptr; }
    // The page's window made, hidden, over the column, ahead of a cue's page (the box's
    // preparation after start makes it in a step of its own).
    void MakePageWindow(wxWindow* column);

protected:
    void HideKeptWindows() override;

private:
    CPropertiesCue* m_page = nullptr;
    bool m_pageFilled = true;   // false from a cue's page made until the pages are shown
};
class CFGComponent : public CMainComponent<1> {};
class CStageComponent : public CMainComponent<2> {};
class CBGComponent : public CMainComponent<3> {};
class CSTComponent : public CMainComponent<4> {};
class CCommandComponent : public CMainComponent<5> {};
// The Data page of a lyric cue: its grid and, in the left column, the song groups.
class CDataComponent : public CMainComponent<6> {
public:
    ~CDataComponent() override;
    void CreatePage(CueEditContext* context, const CuePageControls& controls, int* stateWord) override;
    void ReleasePage(bool keepShown) override;
    void ShowPage() override;
    CDataPropertiesWnd* GetPageWindow() const { return m_pageMade ? m_page : nullptr; }

private:
    CDataPropertiesWnd* m_page = nullptr;
    bool m_pageMade = false;   // made for the cue shown (a lyric cue's)
};

class CSoundControlComponent : public COtherComponent {
public:
    CSoundControlComponent();
    bool CreateGridBuilder(wxWindow* placeholder) override;
};

class CScriptControlComponent : public COtherComponent {
public:
    CScriptControlComponent();
    bool CreateGridBuilder(wxWindow* placeholder) override;
};

// The nine components in tab order.
std::vector<std::unique_ptr<CBaseComponent>> MakeCueComponents();
// The builder of a page; none for pages whose builders have not joined the program.
std::unique_ptr<CCuePropertiesGridBuilder> MakeGridBuilder(int page, const CueEditContext& context);
