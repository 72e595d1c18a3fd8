// The web address dialog of a web cue: type or pick a recent address, see the page in a
// live preview, open a local HTML file instead, and keep a thumbnail of the page.
#pragma once

#include "controls/MRUList.h"
#include "controls/gui/BaseDialog.h"
#include "platform/gui/WebSnapshot.h"

#include <functional>
#include <memory>

class IProfileValues;
class wxCheckBox;
class wxComboBox;
class wxImage;
class CWebView;

// What the dialog reads and changes of the cue.
class IWebAddressCue {
public:
    virtual ~IWebAddressCue() = default;
    // Only a media cue is ever changed.
    virtual bool IsMediaCue() const = 0;
    // The foreground source and its type (4 a web address, 0 a file).
    virtual wxString GetForegroundSource() const = 0;
    virtual int GetForegroundSourceType() const = 0;
    virtual void SetForegroundSource(const wxString& source, int sourceType) = 0;
    virtual void SetCueName(const wxString& name) = 0;
};

enum : int { WEB_SOURCE_EMPTY = -2, WEB_SOURCE_FILE = 0, WEB_SOURCE_ADDRESS = 4 };

// What the dialog needs of the rest of the program; an empty entry is skipped.
struct WebAddressDialogServices {
    // The profile of the recent addresses ("Recent URL List", "File%d").
    IProfileValues* profile = nullptr;
    // The thumbnail cache.
    std::function<bool(const wxString& address)> thumbnailExists;
    std::function<void(const wxImage& picture, const wxString& address)> saveThumbnail;
    // The application's recent list of web addresses.
    std::function<void(const wxString& address)> addRecentAddress;
    // Lets the user pick a local page; empty when none was chosen. Without it the open
    // dialog of web pages runs over the given folder.
    std::function<wxString()> chooseFile;
    // A chosen file goes to the recent list of the cue's kind.
    std::function<void(const wxString& path)> addRecentFile;
    // The program-wide preview setting that the media file dialog keeps, set by the
    // Preview box.
    std::function<void(bool on)> setProgramPreview;
};

class CSelectWebDlg : public CBaseDialog {
public:
    enum {
        IDD = 556,
        IDC_PREVIEW_AREA = 1011,
        IDC_ADDRESS = 1763,
        IDC_GO = 1114,
        IDC_THUMBNAIL = 1051,
        IDC_BROWSE = 1002,
        IDC_THUMBNAIL_LABEL = 1669,
        IDC_PREVIEW_CHECK = 1229,
    };

    CSelectWebDlg(IWebAddressCue* cue, WebAddressDialogServices services, wxWindow* parent = nullptr);
    ~CSelectWebDlg() override;

    bool OnInitDialog() override;

    void Navigate();
    void OnSelect();
    void OnBrowse();
    void TakeThumbnail(std::function<void()> then = {});
    // The preview's browser reported an address (kind 2: it went there).
    void OnBrowserAddress(const wxString& address, int kind);
    // The preview finished loading a page (or failed to).
    void OnPageLoaded();
    // The Preview box: off clears and hides the live preview, on shows the address again.
    void OnPreviewCheck();
    bool IsPreviewOn() const { return m_previewOn; }

    const wxString& GetAddress() const { return m_strAddress; }
    bool IsFinishingOnLoad() const { return m_bFinishOnLoad; }
    const CRecentStringList& GetRecentAddresses() const { return m_recent; }
    wxComboBox* GetAddressCombo() const { return m_comboAddress; }
    CWebView* GetPreview() const { return m_preview; }
    int GetPagesLoaded() const { return m_pagesLoaded; }

    // What the preview loads for a typed address: a local path as a file address, a
    // name without scheme as a web address.
    static wxString PreviewUrl(const wxString& address);

private:
    void ReadAddress();
    void ShowAddress();
    void FillCombo();
    void AddToRecent(const wxString& address);
    void RefreshPreview();
    void OnAddressEdited();

    IWebAddressCue* m_cue;
    WebAddressDialogServices m_services;
    CRecentStringList m_recent;
    wxComboBox* m_comboAddress = nullptr;
    CWebView* m_preview = nullptr;
    wxString m_strAddress;
    bool m_previewOn = true;
    bool m_bFinishOnLoad = false;
    bool m_snapshotPending = false;
    int m_pagesLoaded = 0;
    // Goes with the dialog, so a snapshot that ends later does nothing.
    CWebSnapshot m_snapshot;
};
