// Controls of our own for the tool bars: a track bar, a recent-entries combo, a
// file-path combo and a painted text. The first three host a real window, one per
// command id for the whole program: every control of that id (a bar's control and any
// copy of it) shows that one window, and removing a control leaves the window alone.
// A host that builds a fresh bar may forget a kind's windows so that the next control
// of an id makes a new one.
#pragma once

#include <wx/aui/auibar.h>
#include <wx/weakref.h>

#include <map>
#include <memory>
#include <vector>

class wxChoice;
class wxSlider;
class CFilePathComboBox;
class CDragDropComboBox;

// Windows of one hosting kind by command id. The toolkit owns the windows (they are
// children of their bar); the registry forgets a window that is gone.
template <class T>
class CControlWindowRegistry {
public:
    T* Find(unsigned id) const
    {
        const auto found = m_windows.find(id);
        return found == m_windows.end() ? nullptr : found->second.get();
    }
    void Add(unsigned id, T* window) { m_windows[id] = window; }
    // Forgets every window without destroying any.
    void Clear() { m_windows.clear(); }
    size_t Size() const { return m_windows.size(); }

private:
    std::map<unsigned, wxWeakRef<T>> m_windows;
};

CControlWindowRegistry<wxSlider>& SliderWindows();
CControlWindowRegistry<CDragDropComboBox>& RecentComboWindows();
CControlWindowRegistry<CFilePathComboBox>& FilePathComboWindows();

// What the four controls share with a bar's own controls.
class CCommandBarControl {
public:
    explicit CCommandBarControl(unsigned id) : m_id(id) {}
    virtual ~CCommandBarControl() = default;

    unsigned GetId() const { return m_id; }
    wxAuiToolBar* GetParentBar() const { return m_bar; }
    const wxRect& GetRect() const { return m_rect; }
    bool IsEnabled() const { return m_enabled; }
    unsigned GetHideFlags() const { return m_hideFlags; }

    virtual void SetParent(wxAuiToolBar* bar) { m_bar = bar; }
    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual void SetHideFlags(unsigned flags) { m_hideFlags = flags; }
    virtual void SetRect(const wxRect& rect) { m_rect = rect; }
    virtual wxSize GetSize() { Draw(); return m_rect.GetSize(); }
    virtual void Draw() {}
    virtual std::unique_ptr<CCommandBarControl> Clone() const = 0;
    // Right edge = left + width; the bar is redrawn.
    void SetWidth(int width);
    // The hosted window (null for a painted control or before it exists).
    virtual wxWindow* GetWindow() const { return nullptr; }
    // Puts the control on its bar (its window as a bar control).
    void AddToBar(wxAuiToolBar* bar);

protected:
    void CopySettingsTo(CCommandBarControl& copy) const;
    void RedrawBar();
    unsigned m_id;
    wxAuiToolBar* m_bar = nullptr;
    wxRect m_rect{0, 0, 100, 20};
    bool m_enabled = true;
    unsigned m_hideFlags = 0;
};

class CXTPControlSlider_ : public CCommandBarControl {
public:
    explicit CXTPControlSlider_(unsigned id) : CCommandBarControl(id) {}
    void SetParent(wxAuiToolBar* bar) override;
    void SetEnabled(bool enabled) override;
    void SetHideFlags(unsigned flags) override;
    void SetRect(const wxRect& rect) override;
    void Draw() override;
    std::unique_ptr<CCommandBarControl> Clone() const override;
    wxWindow* GetWindow() const override;
    wxSlider* GetSlider() const { return m_window; }

private:
    void EnsureWindow();
    wxWeakRef<wxSlider> m_window;
};

// The two combo kinds share their steps; Kind picks the window class and registry.
template <class Combo>
class CHostedComboControl : public CCommandBarControl {
public:
    explicit CHostedComboControl(unsigned id) : CCommandBarControl(id) {}
    void SetParent(wxAuiToolBar* bar) override;
    void SetEnabled(bool enabled) override;
    void SetHideFlags(unsigned flags) override;
    void Draw() override;
    wxWindow* GetWindow() const override;
    Combo* GetComboBox() const { return m_window; }

protected:
    void EnsureWindow();
    virtual Combo* CreateCombo(wxAuiToolBar* bar) = 0;
    virtual CControlWindowRegistry<Combo>& Registry() const = 0;
    wxWeakRef<Combo> m_window;
};

// Recent entries kept in the profile: section "Notik Recent String List", entries
// "File1".."File10", shown in display mode 2 (plain texts). The window is a recent-
// entries combo (CMRUComboBox), which reads the list when made and writes it back
// when it goes.
class CXTPControlMRUCombo : public CHostedComboControl<CDragDropComboBox> {
public:
    static constexpr const char* RecentSection = "Notik Recent String List";
    static constexpr const char* RecentEntryFormat = "File%d";
    static constexpr int RecentEntryCount = 10;
    static constexpr int RecentDisplayMode = 2;
    // Style of the window made for a bar: child, clip children, tab stop, automatic
    // horizontal scroll and drop-down (an editable field).
    static constexpr unsigned long WindowStyleBits = 0x42010042;
    // Height of the drop-down list in pixels.
    static constexpr int DropDownHeight = 200;

    explicit CXTPControlMRUCombo(unsigned id) : CHostedComboControl(id) {}
    void SetRect(const wxRect& rect) override;
    std::unique_ptr<CCommandBarControl> Clone() const override;

protected:
    CDragDropComboBox* CreateCombo(wxAuiToolBar* bar) override;
    CControlWindowRegistry<CDragDropComboBox>& Registry() const override { return RecentComboWindows(); }
};

class CXTPControlFilepPathCombo : public CHostedComboControl<CFilePathComboBox> {
public:
    explicit CXTPControlFilepPathCombo(unsigned id);
    // Moves the window only while it is visible.
    void SetRect(const wxRect& rect) override;
    std::unique_ptr<CCommandBarControl> Clone() const override;

protected:
    CFilePathComboBox* CreateCombo(wxAuiToolBar* bar) override;
    CControlWindowRegistry<CFilePathComboBox>& Registry() const override { return FilePathComboWindows(); }
};

// A painted text, centred on one line, cut at the control's rectangle.
class CXTPControlText : public CCommandBarControl {
public:
    explicit CXTPControlText(unsigned id);
    ~CXTPControlText() override;
    void SetText(const wxString& text);
    const wxString& GetText() const { return m_text; }
    std::unique_ptr<CCommandBarControl> Clone() const override;
    wxWindow* GetWindow() const override;
    void SetParent(wxAuiToolBar* bar) override;
    void SetRect(const wxRect& rect) override;

private:
    wxString m_text;
    wxWeakRef<wxWindow> m_label;
};

// The tool-bar combo of the media playing (the deck tool bars'): a drop-down list of
// its own on the bar. Entries carry the layer they stand for as data. A copy takes
// the entries, the selection and the settings, and gets a window of its own.
class CMediaComboBox : public CCommandBarControl {
public:
    explicit CMediaComboBox(unsigned id) : CCommandBarControl(id) {}
    ~CMediaComboBox() override;

    void SetParent(wxAuiToolBar* bar) override;
    void SetEnabled(bool enabled) override;
    void SetHideFlags(unsigned flags) override;
    void SetRect(const wxRect& rect) override;
    void Draw() override;
    std::unique_ptr<CCommandBarControl> Clone() const override;
    wxWindow* GetWindow() const override;

    int AddString(const wxString& text, void* data = nullptr);
    int InsertString(int index, const wxString& text, void* data = nullptr);
    void DeleteItem(int index);
    void ResetContent();
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    wxString GetLBText(int index) const;
    void* GetItemData(int index) const;
    // -1: nothing selected.
    int GetCurSel() const { return m_selection; }
    void SetCurSel(int index);

private:
    struct Entry {
        wxString text;
        void* data = nullptr;
    };
    void EnsureWindow();
    void FillWindow();
    void OnChoice(wxCommandEvent& event);

    std::vector<Entry> m_entries;
    int m_selection = -1;
    wxWeakRef<wxChoice> m_window;
};
