// "Song Deck Updates": three tabs that introduce the song deck's online sources
// (SongSelect and Planning Center Online), with a box that switches the dialog off.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <wx/font.h>

class wxCheckBox;
class wxNotebook;
class wxStaticBitmap;
class wxStaticText;

class CSongDeckUpdatesDialog : public CBaseDialog {
public:
    enum { IDD = 269, IDC_TABS = 4491, IDC_TITLE = 1086, IDC_BODY = 1047, IDC_PICTURE = 1514, IDC_DO_NOT_SHOW = 1218 };
    // doNotShow receives the box's state when the dialog closes (the options' switch).
    CSongDeckUpdatesDialog(wxWindow* parent, int* doNotShow);

    // Shows the title, text and picture of tab index (0 to 2).
    void ShowPage(int index);
    // Closing: the box goes into the switch, then the dialog ends with Cancel.
    void OnCancel();

    wxNotebook* GetTabs() const { return m_tabs; }
    wxCheckBox* GetDoNotShowBox() const { return m_doNotShow; }
    // The picture id shown (270, 29977, 29978).
    int GetPictureId() const { return m_pictureId; }

    // The texts of a tab: its label, the page title and the body.
    static wxString TabLabel(int index);
    static wxString PageTitle(int index);
    static wxString PageBody(int index);

private:
    wxFont m_titleFont;
    wxNotebook* m_tabs = nullptr;
    wxStaticText* m_title = nullptr;
    wxStaticText* m_body = nullptr;
    wxStaticBitmap* m_picture = nullptr;
    wxCheckBox* m_doNotShow = nullptr;
    int* m_doNotShowOption;
    int m_pictureId = 0;
};

// "SongSelect Settings": the song service's web site and the reset of the stored
// SongSelect connection.
class CLoginPasswordDlg : public CBaseDialog {
public:
    enum { IDD_SONGSELECT_SETTINGS = 955, IDC_LINK = 1168, IDC_RESET = 1202 };
    // site: the address the link shows and opens (empty: no link).
    CLoginPasswordDlg(unsigned templateId, wxWindow* parent, const wxString& site);

    // Resets the song-search client's connection and ends the dialog with Cancel.
    void OnReset();
};
