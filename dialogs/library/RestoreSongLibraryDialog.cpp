/*
 * Builds a dialog that lists the files ListSongLibraryBackups finds in one folder, backups in one
 * list and archives in another, and hands the picked path back to the caller. Both lists are
 * filled once, in the constructor, and their rows point into m_rows, so the file records live as
 * long as the dialog. The radio buttons and the focus of the lists both go through SetSource,
 * which decides the list OnRestore reads. The restore itself is not done here: OnRestore only
 * stores the path and the archive choice, then ends the dialog.
 */
#include "dialogs/library/RestoreSongLibraryDialog.h"

#include "base/GlobalHelpers.h"
#include "controls/ControlRules.h"
#include "controls/DataExchange.h"
#include "controls/gui/OtherListControls.h"
#include "library/LibraryMessages.h"
#include "library/SongLibraryBackup.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>

namespace {

// These values are the column positions and also the cases of CompareRows, so the order must match
// the InsertColumn calls in FillList.
enum { kNameColumn, kSizeColumn, kModifiedColumn };
enum : int { kFromBackupText = 75380, kFromArchiveText = 75381, kArchiveFirstText = 75382, kRestoreText = 66229,
             kCancelText = 42765 };

// The item data of both rows are CFileData pointers set by FillList. The low 16 bits of sortParam
// hold the column, and the whole value goes on to ApplySortDirection, which turns the natural
// order into the wanted one.
int wxCALLBACK CompareRows(wxIntPtr a, wxIntPtr b, wxIntPtr sortParam)
{
    const auto& x = *reinterpret_cast<const CFileData*>(a);
    const auto& y = *reinterpret_cast<const CFileData*>(b);
    int natural = 0;
    switch (sortParam & 0xFFFF) {
    case kNameColumn: {
        // The comparison is case-sensitive, so "Zeta" comes before "alpha".
        const int c = x.FileName.compare(y.FileName);
        natural = c < 0 ? -1 : c > 0 ? 1 : 0;
        break;
    }
    case kSizeColumn:
        natural = x.Size < y.Size ? -1 : x.Size > y.Size ? 1 : 0;
        break;
    default:
        natural = x.Modified < y.Modified ? -1 : x.Modified > y.Modified ? 1 : 0;
        break;
    }
    return ApplySortDirection(natural, long(sortParam));
}

} // namespace

CRestoreSongLibraryDialog::CRestoreSongLibraryDialog(wxWindow* parent, const wxString& backupFolder)
    : COwnerPlaced(parent, wxID_ANY, LibraryString(IDD), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_folder(backupFolder)
{
    const int gap = FromDIP(6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts the radio group that the archive button below joins.
    m_fromBackup = new wxRadioButton(this, IDC_FROM_BACKUP, LibraryString(kFromBackupText), wxDefaultPosition, wxDefaultSize,
                                     wxRB_GROUP);
    m_backups = new CSortedListCtrl(this, IDC_BACKUP_LIST, wxDefaultPosition, FromDIP(wxSize(480, 140)),
                                    wxLC_REPORT | wxLC_SINGLE_SEL);
    m_fromArchive = new wxRadioButton(this, IDC_FROM_ARCHIVE, LibraryString(kFromArchiveText));
    m_archives = new CSortedListCtrl(this, IDC_ARCHIVE_LIST, wxDefaultPosition, FromDIP(wxSize(480, 140)),
                                     wxLC_REPORT | wxLC_SINGLE_SEL);
    m_archiveBox = new wxCheckBox(this, IDC_ARCHIVE_FIRST, LibraryString(kArchiveFirstText));
    sizer->Add(m_fromBackup, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    sizer->Add(m_backups, wxSizerFlags(1).Expand().Border(wxALL, gap));
    sizer->Add(m_fromArchive, wxSizerFlags().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(m_archives, wxSizerFlags(1).Expand().Border(wxALL, gap));
    sizer->Add(m_archiveBox, wxSizerFlags().Border(wxALL, gap));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, LibraryString(kRestoreText)), wxSizerFlags().Border(wxRIGHT, gap));
    buttons->Add(new wxButton(this, wxID_CANCEL, LibraryString(kCancelText)));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(sizer);

    FillList(m_backups, false);
    FillList(m_archives, true);
    m_archiveBox->SetValue(m_archiveFirst != 0);
    // The focus handlers are bound only after this, so the dialog starts on the backups whatever
    // happens while the lists are filled.
    SetSource(0);

    m_fromBackup->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetSource(0); });
    m_fromArchive->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetSource(1); });
    // Clicking or tabbing into a list also makes it the source. Skip lets the list do its own
    // focus handling as well.
    m_backups->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { SetSource(0); e.Skip(); });
    m_archives->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { SetSource(1); e.Skip(); });
    m_archiveBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_archiveFirst = m_archiveBox->GetValue() ? 1 : 0; });
    // This handler does not skip the event, so the standard OK handling of wxDialog does not run
    // and the dialog can stay open when no row is selected.
    Bind(wxEVT_BUTTON, &CRestoreSongLibraryDialog::OnRestore, this, wxID_OK);
}

void CRestoreSongLibraryDialog::FillList(CSortedListCtrl* list, bool archive)
{
    list->InsertColumn(kNameColumn, LibraryString(137), wxLIST_FORMAT_LEFT, FromDIP(250));
    list->InsertColumn(kSizeColumn, LibraryString(139), wxLIST_FORMAT_RIGHT, FromDIP(80));
    list->InsertColumn(kModifiedColumn, LibraryString(141), wxLIST_FORMAT_RIGHT, FromDIP(140));
    list->Initialize(&CompareRows);
    long last = -1;
    for (const CFileData& file : ListSongLibraryBackups(m_folder, archive)) {
        // Each record gets its own heap block, so the pointer given to the list stays valid when
        // m_rows grows.
        m_rows.push_back(std::make_unique<CFileData>(file));
        last = list->InsertItem(list->GetItemCount(), file.FileName);
        list->SetItem(last, kSizeColumn, FormatFileSize(file.Size));
        list->SetItem(last, kModifiedColumn, FormatFileTime(FileTimeFromUnixSeconds(file.Modified)));
        list->SetItemPtrData(last, reinterpret_cast<wxUIntPtr>(m_rows.back().get()));
    }
    // Newest first, and the newest selected: the folder's order of the files says nothing
    // of their age, and a restore offered the older copy would lose the newer songs.
    list->SortColumn(kModifiedColumn);
    // After the sort, last no longer names a particular row; it only tells whether the list has
    // rows at all. Row 0 is the one the sort put on top.
    if (last >= 0) {
        list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        // The whole names: they differ only in their dates at the end.
        list->SetColumnWidth(kNameColumn, wxLIST_AUTOSIZE);
        // Autosizing can also shrink the column, so short names get at least the starting width
        // back.
        if (list->GetColumnWidth(kNameColumn) < FromDIP(250))
            list->SetColumnWidth(kNameColumn, FromDIP(250));
    }
}

CSortedListCtrl* CRestoreSongLibraryDialog::SourceList(int source) const
{
    return source == 0 ? m_backups : m_archives;
}

wxListCtrl* CRestoreSongLibraryDialog::GetList(int source) const
{
    return SourceList(source);
}

void CRestoreSongLibraryDialog::SortList(int source, int column)
{
    SourceList(source)->SortColumn(column);
}

void CRestoreSongLibraryDialog::SetSource(int source)
{
    m_source = source;
    m_fromBackup->SetValue(source == 0);
    m_fromArchive->SetValue(source == 1);
}

void CRestoreSongLibraryDialog::OnRestore(wxCommandEvent&)
{
    const CSortedListCtrl* list = SourceList(m_source);
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) {
        MessageBoxRequest request;
        request.owner = this;
        request.text = LibraryString(840);
        request.caption = "Cantivo";
        request.type = MB_OK | MB_ICONERROR;
        PlatformMessageBox(request);
        return;
    }
    // The record comes from the row's data, not from its position: sorting moves rows, and m_rows
    // holds both lists. With three backups, the first archive read is m_rows[3].
    const auto* file = reinterpret_cast<const CFileData*>(list->GetItemData(row));
    // The two parts are joined as they are, so Folder has to end with its separator.
    m_chosenFile = file->Folder + file->FileName;
    m_archiveFirst = m_archiveBox->GetValue() ? 1 : 0;
    EndModal(wxID_OK);
}
