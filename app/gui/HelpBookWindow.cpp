#include "app/gui/HelpBookWindow.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/html/htmlfilt.h>
#include <wx/html/htmlwin.h>
#include <wx/splitter.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <utility>

namespace {
// The toolkit's own labels of the help window, which it carries in English only.
const std::pair<const char*, const char*> kSpanishLabels[] = {
    {"Contents", "Contenido"},
    {"Index", "\xC3\x8Dndice"},
    {"Search", "Buscar"},
    {"Find", "Buscar"},
    {"Show all", "Mostrar todo"},
    {"Show all items in index", "Mostrar todas las entradas del \xC3\xADndice"},
    {"Case sensitive", "Distinguir may\xC3\xBAsculas"},
    {"Whole words only", "Solo palabras completas"},
    {"Search in all books", "Buscar en todos los libros"},
    {"Show/hide navigation panel", "Mostrar u ocultar el panel de navegaci\xC3\xB3n"},
    {"Go back", "Atr\xC3\xA1s"},
    {"Done", "Listo"},
    {"Connecting...", "Conectando..."},
    {"Go forward", "Adelante"},
    {"Go one level up in document hierarchy", "Subir un nivel"},
    {"Previous page", "P\xC3\xA1gina anterior"},
    {"Next page", "P\xC3\xA1gina siguiente"},
    {"Print this page", "Imprimir esta p\xC3\xA1gina"},
    {"Display options dialog", "Opciones de presentaci\xC3\xB3n"},
    {"Display all index items that contain given substring. Search is case insensitive.",
     "Muestra las entradas del \xC3\xADndice que contienen el texto escrito, sin distinguir may\xC3\xBAsculas."},
    {"Search contents of help book(s) for all occurrences of the text you typed above",
     "Busca en la ayuda todas las apariciones del texto escrito arriba"},
};

wxString Spanish(const wxString& english)
{
    for (const auto& [from, to] : kSpanishLabels)
        if (english == from)
            return wxString::FromUTF8(to);
    return english;
}

void TranslateTip(wxWindow& window)
{
    const wxString tip = window.GetToolTipText();
    if (!tip.empty() && Spanish(tip) != tip)
        window.SetToolTip(Spanish(tip));
}

void TranslateLabels(wxWindow& window)
{
    TranslateTip(window);
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window)) {
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            book->SetPageText(i, Spanish(book->GetPageText(i)));
    } else if (auto* bar = dynamic_cast<wxToolBar*>(&window)) {
        for (size_t i = 0; i < bar->GetToolsCount(); ++i)
            if (const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i)))
                bar->SetToolShortHelp(tool->GetId(), Spanish(tool->GetShortHelp()));
    } else if (dynamic_cast<wxButton*>(&window) || dynamic_cast<wxCheckBox*>(&window)) {
        window.SetLabel(Spanish(window.GetLabel()));
    }
    for (wxWindow* child : window.GetChildren())
        TranslateLabels(*child);
}

// The book's pages are HTML whatever type the system's list gives their extension (some
// systems call ".htm" XHTML, which the help window would show as plain text).
class CBookPageFilter : public wxHtmlFilter {
public:
    bool CanRead(const wxFSFile& file) const override
    {
        const wxString location = file.GetLocation().Lower();
        return location.Contains(".htb#zip:") && (location.EndsWith(".htm") || location.EndsWith(".html"));
    }
    wxString ReadFile(const wxFSFile& file) const override
    {
        return file.GetStream() ? ReadHelpBookText(*file.GetStream()) : wxString();
    }
};

wxBookCtrlBase* FindBookCtrl(wxWindow& window)
{
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window))
        return book;
    for (wxWindow* child : window.GetChildren())
        if (wxBookCtrlBase* book = FindBookCtrl(*child))
            return book;
    return nullptr;
}

bool OtherWindowKeepsProgram(const wxWindow& self)
{
    for (const wxWindow* window : wxTopLevelWindows) {
        const auto* top = dynamic_cast<const wxTopLevelWindow*>(window);
        if (top && top != &self && !top->IsBeingDeleted() && !wxPendingDelete.Member(top) &&
            top->ShouldPreventAppExit())
            return true;
    }
    return false;
}

int WidestTitle(wxTreeCtrl& tree, const wxTreeItemId& item, int depth)
{
    int widest = 0;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie)) {
        const int own = tree.GetTextExtent(tree.GetItemText(child)).x + depth * int(tree.GetIndent());
        widest = std::max({widest, own, WidestTitle(tree, child, depth + 1)});
    }
    return widest;
}

// The contents tree as wide as its longest title (within two fifths of the window), so no title
// is cut at the tree's edge.
void WidenContentsForTitles(wxHtmlHelpFrame& frame)
{
    wxHtmlHelpWindow* window = frame.GetHelpWindow();
    wxTreeCtrl* tree = window ? window->GetTreeCtrl() : nullptr;
    wxSplitterWindow* splitter = window ? window->GetSplitterWindow() : nullptr;
    if (!tree || !splitter || !tree->GetRootItem().IsOk())
        return;
    // Room for the expander, the book's pictures, the tree's margins and its scroll bar.
    const int wanted = WidestTitle(*tree, tree->GetRootItem(), 1) + frame.FromDIP(90);
    const int most = splitter->GetClientSize().x * 2 / 5;
    if (splitter->GetSashPosition() < wanted)
        splitter->SetSashPosition(std::min(wanted, most));
}

// The page window writes its status in English into the frame's status bar.
class CBookFrame : public wxHtmlHelpFrame {
public:
    CBookFrame(wxHtmlHelpData* data, bool spanish) : wxHtmlHelpFrame(data), m_spanish(spanish) {}
    void SetStatusText(const wxString& text, int number = 0) override
    {
        wxHtmlHelpFrame::SetStatusText(m_spanish ? Spanish(text) : text, number);
    }

private:
    bool m_spanish;
};

class CBookController : public wxHtmlHelpController {
public:
    // No bookmarks: the window keeps no settings between runs, so they would not last.
    explicit CBookController(bool spanish)
        : wxHtmlHelpController(wxHF_TOOLBAR | wxHF_CONTENTS | wxHF_INDEX | wxHF_SEARCH | wxHF_PRINT),
          m_spanish(spanish)
    {
    }

    // Shows the page without the toolkit's grab: over a modal dialog that grab runs an
    // event loop of its own until the help window closes, so the dialog's Help would
    // not return and the dialog could not end. The window group below keeps the help
    // window usable beside the dialog instead.
    bool ShowPage(const wxString& page)
    {
        CreateHelpWindow();
        wxHtmlHelpWindow* window = GetHelpWindow();
        return window && window->Display(page);
    }

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override
    {
        // As the toolkit makes it, with the page window's status ("Done") in the language.
        wxHtmlHelpFrame* frame = new CBookFrame(data, m_spanish);
        frame->SetController(this);
        frame->SetTitleFormat(m_titleFormat);
        frame->Create(m_parentWindow, wxID_ANY, wxString(), m_FrameStyle, m_Config, m_ConfigRoot);
        frame->SetShouldPreventAppExit(m_shouldPreventAppExit);
        m_helpFrame = frame;
        // A window group of its own: the help opened from a modal dialog takes the
        // mouse and keys, and the dialog keeps them too, so the reader can go back and
        // forth between the two.
        GtkWindowGroup* group = gtk_window_group_new();
        gtk_window_group_add_window(group, GTK_WINDOW(frame->GetHandle()));
        g_object_unref(group);
        // Its close button works while a modal dialog is up: the toolkit ignores the
        // window manager's close of a plain frame then, so the reader could not close the
        // help without ending the dialog first.
        frame->SetExtraStyle(frame->GetExtraStyle() | wxTOPLEVEL_EX_DIALOG);
        // Closing only hides the window: the next Help shows it again at once (a window
        // made a second time is laid out badly by the toolkit: a scroll bar given less
        // than no room, with a GTK warning). Once no window that keeps the program
        // running is left, it closes for real, or the program could not end.
        frame->Bind(wxEVT_CLOSE_WINDOW, [frame](wxCloseEvent& event) {
            if (!event.CanVeto() || !OtherWindowKeepsProgram(*frame)) {
                event.Skip();
                return;
            }
            event.Veto();
            frame->Hide();
        });
        if (m_spanish)
            TranslateLabels(*frame);
        // Room for the book's pages and for every tab of the navigation beside them. The
        // tabs not shown yet get their size now: the toolkit would lay their controls out
        // in no room at all when the window first shows.
        frame->SetSize(frame->FromDIP(wxSize(960, 700)));
        frame->Layout();
        WidenContentsForTitles(*frame);
        if (wxBookCtrlBase* tabs = FindBookCtrl(*frame)) {
            const wxSize room = tabs->GetCurrentPage() ? tabs->GetCurrentPage()->GetSize() : tabs->GetClientSize();
            for (size_t i = 0; i < tabs->GetPageCount(); ++i) {
                tabs->GetPage(i)->SetSize(room);
                tabs->GetPage(i)->Layout();
            }
        }
        return frame;
    }

private:
    bool m_spanish;
};
} // namespace

CHelpBookWindow::CHelpBookWindow(wxString bookPath, bool spanish) : m_bookPath(std::move(bookPath)), m_spanish(spanish)
{
}

// The controller takes its window down with it.
CHelpBookWindow::~CHelpBookWindow() = default;

bool CHelpBookWindow::HasBook() const
{
    return !m_bookPath.empty() && wxFileName::FileExists(m_bookPath);
}

bool CHelpBookWindow::Open()
{
    if (m_controller)
        return true;
    if (!HasBook())
        return false;
    std::optional<HelpBookProject> project = ReadHelpBookProject(m_bookPath);
    if (!project)
        return false;
    static const bool filterAdded = [] {
        wxHtmlWindow::AddFilter(new CBookPageFilter);
        return true;
    }();
    (void)filterAdded;
    auto controller = std::make_unique<CBookController>(m_spanish);
    // The window goes with the program; it never keeps it running on its own.
    controller->SetShouldPreventAppExit(false);
    controller->SetTitleFormat(project->title + " - %s");
    if (!controller->AddBook(wxFileName(m_bookPath)))
        return false;
    m_project = std::move(*project);
    m_controller = std::move(controller);
    return true;
}

wxRect PlaceBeside(const wxRect& caller, const wxSize& size, const wxRect& area)
{
    const int roomRight = area.GetRight() - caller.GetRight();
    const int roomLeft = caller.GetLeft() - area.GetLeft();
    int x;
    if (roomRight >= size.x)
        x = caller.GetRight() + 1;
    else if (roomLeft >= size.x)
        x = caller.GetLeft() - size.x;
    else
        x = roomRight >= roomLeft ? area.GetRight() + 1 - size.x : area.GetLeft();
    const int y = std::max(area.GetTop(), std::min(caller.GetTop(), area.GetBottom() + 1 - size.y));
    return wxRect(wxPoint(std::max(x, area.GetLeft()), y), size);
}

namespace {
// The window the help is asked from: the one that has the keys, else the program's active
// window; taken before the help window shows and takes them.
wxWindow* HelpCaller()
{
    if (wxWindow* focus = wxWindow::FindFocus())
        return wxGetTopLevelParent(focus);
    if (wxWindow* active = wxGetActiveWindow())
        return wxGetTopLevelParent(active);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}
} // namespace

void CHelpBookWindow::PlaceBesideCaller(wxFrame& frame, wxWindow* caller)
{
    if (m_placed)
        return;
    m_placed = true;
    if (!caller || caller == &frame || !caller->IsShown())
        return;
    const wxRect callerRect = caller->GetScreenRect();
    const int index = wxDisplay::GetFromWindow(caller);
    const wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    wxSize size = frame.GetSize();
    size.x = std::min(size.x, area.width);
    size.y = std::min(size.y, area.height);
    frame.SetSize(PlaceBeside(callerRect, size, area));
}

void CHelpBookWindow::Raise(wxWindow* caller)
{
    if (wxFrame* frame = GetFrame()) {
        PlaceBesideCaller(*frame, caller);
        frame->Show();
        frame->Raise();
    }
}

bool CHelpBookWindow::ShowTopic(uint32_t context)
{
    if (!Open())
        return false;
    const std::optional<wxString> page = m_project.PageOf(context);
    return ShowPage(page ? *page : m_project.defaultTopic);
}

bool CHelpBookWindow::ShowPage(const wxString& page)
{
    if (!Open())
        return false;
    wxWindow* caller = HelpCaller();
    auto& controller = static_cast<CBookController&>(*m_controller);
    if (page.empty() || !controller.ShowPage(page))
        controller.ShowPage(m_project.defaultTopic);
    Raise(caller);
    return true;
}

wxFrame* CHelpBookWindow::GetFrame() const
{
    return m_controller ? m_controller->GetFrame() : nullptr;
}

wxString CHelpBookWindow::GetShownPage() const
{
    wxHtmlHelpWindow* window = m_controller ? m_controller->GetHelpWindow() : nullptr;
    if (!window || !window->GetHtmlWindow())
        return wxString();
    // The window names the page by its address inside the book: "...htb#zip:page.htm".
    const wxString address = window->GetHtmlWindow()->GetOpenedPage();
    return address.Contains("#zip:") ? address.AfterLast(':') : address;
}
