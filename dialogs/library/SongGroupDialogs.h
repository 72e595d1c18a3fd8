// The song group dialogs: the Song Group Manager (create and delete groups), Add to Song
// Group and Remove from Song Group (for the songs chosen in the song finder), the New
// Song Group name dialog, and the sorted insertion that their lists share.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <functional>
#include <vector>

class wxButton;
class wxListBox;
class wxTextCtrl;

// What the song dialogs ask of the rest of the program; each may be empty.
struct SongDialogHooks {
    // Posts the library-changed message (0x593) with its reason and index to the main window.
    std::function<void(int reason, int index)> postLibraryChanged;
    // Every song finder page searches again.
    std::function<void()> requeryAllFinders;
    // Every song finder page shows the song.
    std::function<void(const wxString& title, const wxString& songId)> showSongInFinders;
};
SongDialogHooks& GetSongDialogHooks();
void PostSongLibraryChanged(int reason, int index);

// Set before a resource pack's songs import: the next new-group name check looks in the
// list of the opener the name dialog was given, not its parent's, and clears the flag.
bool& NewSongGroupFlag();

// Inserts text where SortedInsertIndex puts it and returns that index.
int InsertStringSorted(wxListBox* list, const wxString& text);

// The group list boxes: sorted, extended selection; item data the GroupID.
enum : int { IDC_SONG_GROUP_LIST = 1048 };

class CSongGroupManager : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 391, IDC_NEW = 1297, IDC_DELETE = 1281 };
    explicit CSongGroupManager(wxWindow* parent);
    int DoModal() { return ShowModal(); }

    wxListBox* GetGroupList() const { return m_list; }
    wxButton* GetDeleteButton() const { return m_delete; }
    wxButton* GetNewButton() const { return m_new; }
    // The New and Delete steps, also for callers that already have the name.
    void AddGroup(const wxString& name);
    void DeleteSelected();

    // Set when a group was added or deleted.
    bool m_groupsChanged = false;

private:
    void FillList();
    void UpdateDelete();
    void OnNew();

    wxButton* m_delete = nullptr;
    wxButton* m_new = nullptr;
    wxListBox* m_list = nullptr;
};

class CAddSongGroupDlg : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 22977, IDC_NEW = 1297 };
    explicit CAddSongGroupDlg(wxWindow* parent);
    int DoModal() { return ShowModal(); }

    wxListBox* GetGroupList() const { return m_list; }
    wxButton* GetAddButton() const { return m_add; }
    void AddGroup(const wxString& name);

    // The names of the selected groups, in list order, after Add.
    std::vector<wxString> m_chosenNames;

private:
    void OnAdd();
    void OnNew();
    void UpdateAdd();

    wxListBox* m_list = nullptr;
    wxButton* m_add = nullptr;
    wxButton* m_newButton = nullptr;
};

class CRemoveFromSongGroupDlg : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 22978, IDC_REMOVE = 1873 };
    // The library records of the songs selected in the song finder, in list order.
    CRemoveFromSongGroupDlg(wxWindow* parent, std::vector<int> records);
    int DoModal() { return ShowModal(); }

    wxListBox* GetGroupList() const { return m_list; }
    wxButton* GetRemoveButton() const { return m_remove; }

private:
    void OnSelection();
    void OnRemove();

    std::vector<int> m_records;
    int m_selectedGroups = 0;
    int m_selectedSongs = 0;
    wxListBox* m_list = nullptr;
    wxButton* m_remove = nullptr;
};

class CNewSongGroup : public COwnerPlaced<wxDialog> {
public:
    enum { IDD = 143, IDC_NAME = 1000 };
    // fromManager: the opener is the Song Group Manager (else Add to Song Group); the
    // name is looked up in the opener's group list.
    CNewSongGroup(bool fromManager, wxWindow* opener);
    int DoModal() { return ShowModal(); }

    wxTextCtrl* GetNameField() const { return m_nameField; }
    wxString m_name;

private:
    void OnOK();

    bool m_fromManager;
    wxWindow* m_opener;
    wxTextCtrl* m_nameField = nullptr;
};
