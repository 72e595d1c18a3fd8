// The Script Properties sheet: Summary, Media and Songs pages over a cue list, with
// copying and printing of the two lists. Only the lock switch flows back.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "model/ScriptProperties.h"
#include "platform/gui/DialogOwner.h"

#include <wx/print.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/propdlg.h>

#include <functional>

class CScriptDoc;
class wxCheckBox;
class wxListCtrl;

// A list printed page by page inside the print margins: a header band with the column
// names, then the rows.
class CListPrintout : public wxPrintout {
public:
    CListPrintout(const wxString& title, std::vector<wxString> columns, std::vector<int> widths,
                  std::vector<std::vector<wxString>> rows);
    void OnPreparePrinting() override;
    bool HasPage(int page) override { return page >= 1 && page <= m_layout.Pages; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
    bool OnPrintPage(int page) override;
    const PrintPageLayout& GetLayout() const { return m_layout; }
    // Rows drawn so far (all pages).
    int GetRowsPrinted() const { return m_rowsPrinted; }

private:
    wxRect PrintableRect() const;
    std::vector<wxString> m_columns;
    std::vector<int> m_widths;
    std::vector<std::vector<wxString>> m_rows;
    PrintPageLayout m_layout;
    int m_lineHeight = 1;
    int m_rowsPrinted = 0;
};

class CPageSummary : public CBasePage {
public:
    CPageSummary(wxWindow* parent, const ScriptPropertiesData& data);
    bool GetLocked() const;
    wxCheckBox* GetLockBox() const { return m_lock; }
    wxListCtrl* GetCountList() const { return m_counts; }

private:
    wxCheckBox* m_lock = nullptr;
    wxListCtrl* m_counts = nullptr;
};

// The files list asks for its texts row by row: a script with a thousand files opens
// without filling a thousand rows first.
class CMediaFilesList : public wxListCtrl {
public:
    CMediaFilesList(wxWindow* parent, int id, const wxSize& size);
    void SetRows(std::vector<std::array<wxString, 5>> rows);
    const std::vector<std::array<wxString, 5>>& GetRows() const { return m_rows; }

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    std::vector<std::array<wxString, 5>> m_rows;
};

// A list whose rows carry check pictures drawn here: the toolkit's themed check boxes
// decode the theme's pictures at every paint, which made the sheet slow to appear.
class CCheckRowsList : public wxListCtrl {
public:
    CCheckRowsList(wxWindow* parent, int id, const wxSize& size);
    bool IsChecked(long row) const;
    void Check(long row, bool checked);
    // Told when the user toggles a row.
    std::function<void(long row, bool checked)> OnToggled;

private:
    void Toggle(long row);
    wxImageList m_images;
};

class CPageMedia : public CBasePage {
public:
    CPageMedia(wxWindow* parent, const CFileDataArray& files);
    void FillFilesList();
    void SetFilterCheck(int row, bool checked);
    const MediaFilterChecks& GetFilterChecks() const { return m_checks; }
    void SortByColumn(int column);
    wxString GetCopyText() const;
    void OnCopy();
    void OnPrint();
    CMediaFilesList* GetFilesList() const { return m_files; }
    CCheckRowsList* GetFilterList() const { return m_filter; }

private:
    void ShowFilterChecks();
    const CFileDataArray& m_data;
    std::vector<const CFileData*> m_shown;
    MediaFilterChecks m_checks{true, true, true, true, true, true, true};
    CMediaFilesList* m_files = nullptr;
    CCheckRowsList* m_filter = nullptr;
    bool m_changingChecks = false;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
};

class CPageSongs : public CBasePage {
public:
    CPageSongs(wxWindow* parent, const CSongsTitlesArray& songs);
    wxString GetCopyText() const;
    void OnCopy();
    void OnPrint();
    wxListCtrl* GetSongsList() const { return m_songs; }

private:
    wxListCtrl* m_songs = nullptr;
};

class CScriptPropertiesSheet : public COwnerPlaced<wxPropertySheetDialog> {
public:
    CScriptPropertiesSheet(wxWindow* parent, const CMainItemArray& cues, const CScriptDoc& document);
    ScriptPropertiesData Data;
    CPageSummary* Summary = nullptr;
    CPageMedia* Media = nullptr;
    CPageSongs* Songs = nullptr;
};

// After OK with a changed lock: the document takes it and is saved at once (a deck
// saves its own list through saveDeck); a failed save switches the lock back. False
// when the save failed.
bool ApplyScriptLockChange(CScriptDoc& document, bool locked, const std::function<bool()>& saveDeck);

// The sheet for a cue list and its document. saveDeck: a deck saves its own list (null
// for the open script). Returns the sheet's result.
int ShowScriptProperties(wxWindow* parent, const CMainItemArray& cues, CScriptDoc& document,
                         std::function<bool()> saveDeck = {});

// Prints a list through the print dialog; false when nothing was printed.
bool PrintList(wxWindow* parent, const std::vector<wxString>& columns, const std::vector<int>& widths,
               const std::vector<std::vector<wxString>>& rows);
