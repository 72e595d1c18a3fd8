// The splash window of start-up: a borderless window without a task-bar entry, the
// program's picture with the user's name and organisation and the version. It lives on
// the user-interface thread (the toolkit draws only there) and, once the main window
// exists, stays behind it.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>

class CSplashDlg : public wxFrame {
public:
    // Picture size in pixels at 96 dots per inch (353 x 201 dialog units).
    static constexpr int kWidth = 530;
    static constexpr int kHeight = 330;

    // versionParts: major, minor, build and revision as the program file states them.
    CSplashDlg(const wxString (&versionParts)[4], const wxString& userName, const wxString& company);

    const wxString& GetVersionText() const { return m_version; }
    const wxString& GetUserText() const { return m_user; }
    // The window the splash keeps behind; null until the main window exists.
    void SetMainWindow(wxWindow* main);

private:
    void OnPaint(wxPaintEvent& event);
    void KeepBehindMainWindow(bool raiseMain);
    void OnMainWindowShown(wxShowEvent& event);
    void OnMainWindowActivated(wxActivateEvent& event);

    wxString m_version;
    wxString m_user;
    wxBitmap m_picture;
    wxWeakRef<wxWindow> m_main;
};

// "%d.%d.%d.%03d" of the four parts, each read as a number.
wxString FormatSplashVersion(const wxString (&versionParts)[4]);
// "Name\nCompany\n" of the profile's "User Info".
wxString FormatSplashUserText(const wxString& userName, const wxString& company);

// The largest whole point size, counted from `start`, whose height `heightAt` gives at
// most `pixelHeight`; 0 when even 1 point is too tall. Heights are taken to grow with the
// size, as the toolkit's own pixel-size search takes them, so the answer is its answer;
// the sizes tried are aimed from the heights already known, so the splash's title takes
// four heights where the toolkit's halving takes seven, each a font loaded afresh.
int FitWholePointSize(int start, int pixelHeight, const std::function<int(int)>& heightAt);
// The font at the largest whole point size whose characters are at most pixelHeight tall
// on the screen: the font wxFont::SetPixelSize makes, found with fewer fonts loaded.
wxFont FitFontToPixelHeight(wxFont font, int pixelHeight);

// Shows the splash from the program's version and profile, painted before returning.
CSplashDlg* ShowSplashWindow();
