// The help window over the program's help book: opens the book on first use and shows a
// topic by its context number or a page by its name.
#pragma once

#include "app/HelpBook.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>

class wxHtmlHelpController;
class wxFrame;
class wxWindow;

// Where a window of `size` goes beside `caller` inside `area` (the caller's display): to
// its right, else to its left, else against the side of the area with more room; its top
// level with the caller's as far as the area allows.
wxRect PlaceBeside(const wxRect& caller, const wxSize& size, const wxRect& area);

class CHelpBookWindow {
public:
    // The book's file; with `spanish` the window's own labels speak Spanish too.
    CHelpBookWindow(wxString bookPath, bool spanish);
    ~CHelpBookWindow();
    CHelpBookWindow(const CHelpBookWindow&) = delete;
    CHelpBookWindow& operator=(const CHelpBookWindow&) = delete;

    bool HasBook() const;
    // The page of the context (0: the start page); a context the book does not know
    // shows the start page. False without a book.
    bool ShowTopic(uint32_t context);
    // A page by its file name; the start page when the book has no such page.
    bool ShowPage(const wxString& page);

    // The window while it is up, and the page it shows (its name inside the book).
    wxFrame* GetFrame() const;
    wxString GetShownPage() const;

private:
    bool Open();
    void Raise(wxWindow* caller);
    // The first time the window shows it goes beside the window the help was asked from;
    // after that it stays where the reader left it.
    void PlaceBesideCaller(wxFrame& frame, wxWindow* caller);

    wxString m_bookPath;
    bool m_spanish;
    std::unique_ptr<wxHtmlHelpController> m_controller;
    HelpBookProject m_project;
    bool m_placed = false;
};
