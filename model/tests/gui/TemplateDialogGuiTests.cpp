// Template galleries and dialogs over template files written by each test: what the
// rows show, when a template is applied, the warning, the default, saving.
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "dialogs/model/TemplateDialogs.h"
#include "platform/MessageBox.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtk/gtk.h>

namespace fs = std::filesystem;

namespace {

// The tests work on real template files. Fixture points the template store at a temporary folder,
// writes three image templates and prepares a cue that uses Gamma. A gallery is then given that
// cue with SetItem and acts on it when a row is picked or a command is run. Host records the
// notices it receives, so tests can check their order as well as their number. A gallery does not
// own its cue, and the tests detach it with SetItem(nullptr) before they finish. ReadBytes serves
// to show that a file was left untouched.
std::string ReadBytes(const wxString& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A host that records what its gallery tells it.
class Host : public wxFrame, public CTemplateDlgHolder {
public:
    Host() : wxFrame(nullptr, wxID_ANY, "host")
    {
        // Picks and notices go into one list, with -1 marking a pick, so that their order relative
        // to each other can be compared.
        Bind(EVT_TEMPLATE_GALLERY_NOTIFY, [this](wxCommandEvent& e) { notices.push_back(e.GetInt()); });
        Bind(EVT_TEMPLATE_PICKED, [this](wxCommandEvent&) { notices.push_back(-1); });
    }
    void OnTemplatesRefreshed(CChildTemplateDialog*) override { ++refreshed; }
    std::vector<int> notices;
    int refreshed = 0;
};

// Times as the files keep them (whole seconds of a real date).
constexpr int64_t kTime = 1700000000;

// Construction order matters: the environment comes first because it decides the file names, then
// the files are written, and the reload follows so that the store finds them.
struct Fixture {
    wxString folder;
    // 1 means the warning before applying is switched off, so tests that are not about it see no
    // extra dialog.
    int32_t warningOff = 1;
    std::unique_ptr<CMainItem> cue;

    Fixture()
    {
        folder = wxString::FromUTF8(testsupport::MakeTempDir("templates")) + "/";
        CueTemplateEnvironment env;
        // The environment and the hook keep a pointer to this fixture, so it must stay where it
        // was built.
        env.templatesFolder = [this] { return folder; };
        env.userDataFolder = [this] { return folder; };
        TheCueTemplates().SetEnvironment(std::move(env));
        TheCueTemplates().DefaultTemplateNames().fill(wxString());
        WriteTemplate("Alpha", "Alpha title", kTime + 100);
        WriteTemplate("Beta", "Beta title", kTime + 200);
        WriteTemplate("Gamma", "Gamma title", kTime + 300);
        TheCueTemplates().DefaultTemplateNames()[CueTypeImage] = "Beta";
        TheCueTemplates().ReloadTemplates(-1);
        // The hook hands out the variable's address, which is how a dialog can switch the warning
        // off for good.
        GetModelDialogHooks().applyTemplateWarningOff = [this] { return &warningOff; };
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        cue = CreateItemByCueType(CueTypeImage, false);
        cue->Title = "Own title";
        cue->Template = "Gamma";
        // This is the time Gamma's file was given, so the cue counts as up to date.
        cue->TemplateModified = kTime + 300;
    }
    // The hook refers to this fixture's warningOff, so it must not stay installed after it.
    ~Fixture()
    {
        TheCueTemplates().Clear();
        GetModelDialogHooks().applyTemplateWarningOff = nullptr;
    }
    // A template file is an ordinary script holding one cue. TemplateFlagTitle marks the title as
    // the part the template passes on. The return type has to be void for ASSERT_TRUE to be usable
    // here.
    void WriteTemplate(const char* name, const char* title, int64_t modified)
    {
        std::unique_ptr<CMainItem> templ = CreateItemByCueType(CueTypeImage, false);
        templ->Template = name;
        templ->Title = title;
        templ->TemplateFlags = TemplateFlagTitle;
        templ->ModificationTime = modified;
        CScriptDoc doc(true);
        doc.Cues.Add(templ.release());
        ASSERT_TRUE(doc.OnSaveDocument(TheCueTemplates().GetTemplateFileName(CueTypeImage, name)));
        doc.Cues.DeleteAll();
    }
    static std::vector<wxString> Names(const CChildTemplateDialog& gallery)
    {
        std::vector<wxString> names;
        for (const TemplateGalleryRow& row : gallery.GetRows())
            names.push_back(row.name);
        return names;
    }
};

} // namespace

// The default comes first, the others follow by name, and a template that the cue names but the
// store lacks is added as a last row.
TEST(TemplateGallery, RowsShowDefaultFirstOutdatedAndMissingTemplates)
{
    Fixture f;
    Host* host = new Host;
    CTemplateDialogSave dialog(host);
    CChildTemplateDialog& gallery = *dialog.GetGallery();
    // Gamma's file is dated kTime + 300. Taken at that time it gets picture 0; taken at kTime +
    // 250 it is outdated and gets 2, and "gamma" still finds its row. The default gets 3 even
    // though its time is old, and a removed template gets 4.
    const struct {
        const char* name;
        int64_t taken;
        std::vector<wxString> rows;
        int selection;
        int selectedImage;
    } cases[] = {
        {"Gamma", kTime + 300, {"Beta", "Alpha", "Gamma"}, 2, 0},
        {"gamma", kTime + 250, {"Beta", "Alpha", "Gamma"}, 2, 2},
        {"Beta", 1, {"Beta", "Alpha", "Gamma"}, 0, 3},
        {"Removed", 0, {"Beta", "Alpha", "Gamma", "Removed"}, 3, 4},
    };
    for (const auto& c : cases) {
        f.cue->Template = c.name;
        f.cue->TemplateModified = c.taken;
        dialog.SetItem(f.cue.get());
        EXPECT_EQ(Fixture::Names(gallery), c.rows) << c.name;
        EXPECT_EQ(gallery.GetSelection(), c.selection) << c.name;
        EXPECT_EQ(gallery.GetMainCombo()->GetCount(), c.rows.size());
        EXPECT_EQ(gallery.GetRows()[static_cast<size_t>(c.selection)].selectedImage, c.selectedImage) << c.name;
        // The editable list of the save dialog shows the selected name.
        EXPECT_EQ(gallery.GetText(), c.rows[static_cast<size_t>(c.selection)]) << c.name;
    }
    dialog.SetItem(nullptr);
    host->Destroy();
}

// Programmatic filling must stay silent, while a pick made in the GTK list must still come through
// as one.
TEST(TemplateGallery, ARefilledListShowsEveryRowWithItsPictureAndStillReportsPicks)
{
    Fixture f;
    Host* host = new Host;
    auto* gallery = new CChildTemplateDialog(host);
    host->Show();
    wxBitmapComboBox* combo = gallery->GetMainCombo();
    // The three names give 3, 4 and then 3 rows, so the list has to grow and shrink again.
    for (const char* own : {"Gamma", "Removed", "Alpha"}) {
        f.cue->Template = own;
        gallery->SetItem(f.cue.get());
        ASSERT_EQ(combo->GetCount(), gallery->GetRows().size()) << own;
        for (unsigned i = 0; i < combo->GetCount(); ++i) {
            EXPECT_EQ(combo->GetString(i), gallery->GetRows()[i].name) << own;
            EXPECT_TRUE(combo->GetItemBitmap(i).IsOk()) << own << " " << i;
        }
        EXPECT_EQ(combo->GetStringSelection(), own);
    }
    // Filling is no pick.
    EXPECT_TRUE(host->notices.empty());

    // A row picked in the native list still reaches the gallery.
    f.cue->Template = "Gamma";
    gallery->SetItem(f.cue.get());
    // Setting the row through GTK emits the native signal, which wxWidgets' own SetSelection does
    // not pass on as an event. This is why the other tests call OnTemplateSelected themselves.
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo->GetHandle()), 1);   // Alpha
    EXPECT_EQ(f.cue->Template, "Alpha");
    EXPECT_EQ(host->notices, (std::vector<int>{-1, kTemplateNotifyBeforeChange, kTemplateNotifyApplied}));
    gallery->SetItem(nullptr);
    host->Destroy();
}

// In this dialog a selection is only a proposal, and the cue changes when Apply is pressed.
TEST(TemplateGallery, ApplyDialogAppliesOnlyOnApplyAndKeepsThePage)
{
    Fixture f;
    Host* host = new Host;
    {
        CTemplateDialogApply dialog(host);
        dialog.SetItem(f.cue.get());
        CChildTemplateDialog& gallery = *dialog.GetGallery();
        EXPECT_FALSE(gallery.GetOptionsButton()->IsShown());
        // A page other than the start is set so that its survival can be seen. Applying straight
        // from a gallery ends at -1 instead.
        f.cue->CurrentPage = 1;
        gallery.SetSelection(1);   // Alpha
        gallery.OnTemplateSelected();
        EXPECT_EQ(f.cue->Template, "Gamma");
        EXPECT_EQ(f.cue->Title, "Own title");
        AnswerNextDialog<CTemplateDialogApply>([](CTemplateDialogApply& d) { d.OnApply(); });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(f.cue->Template, "Alpha");
        EXPECT_EQ(f.cue->Title, "Alpha title");
        EXPECT_EQ(f.cue->CurrentPage, 1);
        EXPECT_EQ(gallery.GetItem(), nullptr);   // the dialog let go of the cue
    }
    host->Destroy();
}

// Declining must leave both the cue and the list as they were. Accepting with the box checked must
// apply the template and silence later warnings.
TEST(TemplateGallery, DecliningTheWarningPutsTheCueRowBackAndApplyingTurnsItOff)
{
    Fixture f;
    // This switches the warning on, against the fixture's default.
    f.warningOff = 0;
    Host* host = new Host;
    auto* gallery = new CChildTemplateDialog(host);
    gallery->SetItem(f.cue.get());
    gallery->SetSelection(1);   // Alpha
    AnswerNextDialog<CApplyTemplateDialog>([](CApplyTemplateDialog& d) { d.EndModal(wxID_CANCEL); });
    gallery->OnTemplateSelected();
    EXPECT_EQ(f.cue->Template, "Gamma");
    // Row 2 is Gamma, the template that the cue still uses.
    EXPECT_EQ(gallery->GetSelection(), 2);
    EXPECT_EQ(host->notices, (std::vector<int>{-1, kTemplateNotifyRestored}));

    // The notices of the declined attempt would otherwise come before those of the second one.
    host->notices.clear();
    gallery->SetSelection(1);
    AnswerNextDialog<CApplyTemplateDialog>([](CApplyTemplateDialog& d) {
        d.GetCheckBox()->SetValue(true);
        // The click goes through the dialog's own OK handling, so the checked box is taken over
        // into warningOff. The declined case has nothing to take over and just ends the dialog.
        wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
        d.ProcessWindowEvent(click);
    });
    gallery->OnTemplateSelected();
    EXPECT_EQ(f.cue->Template, "Alpha");
    EXPECT_EQ(f.cue->CurrentPage, -1);
    EXPECT_EQ(f.warningOff, 1);
    EXPECT_EQ(host->notices,
              (std::vector<int>{-1, kTemplateNotifyBeforeChange, kTemplateNotifyApplied}));
    gallery->SetItem(nullptr);
    host->Destroy();
}

// The command is run in one gallery and checked in another, since every gallery open on the same
// type has to show the new default.
TEST(TemplateGallery, SetAsDefaultIsOfferedExceptForTheDefaultRowAndMovesItToTheTop)
{
    Fixture f;
    Host* host = new Host;
    auto* gallery = new CChildTemplateDialog(host, true);
    auto* other = new CChildTemplateDialog(host);
    gallery->SetItem(f.cue.get());
    std::unique_ptr<CMainItem> second = CreateItemByCueType(CueTypeImage, false);
    other->SetItem(second.get());
    gallery->SetSelection(0);   // Beta, the default
    EXPECT_FALSE(gallery->IsCommandEnabled(ID_TEMPLATE_SET_DEFAULT));
    EXPECT_TRUE(gallery->IsCommandEnabled(ID_TEMPLATE_SAVE_TO));
    // The default is compared with exact case here, so "BETA" does not count as the Beta row and
    // the command is offered. A cue's own template name is matched without regard to case.
    TheCueTemplates().DefaultTemplateNames()[CueTypeImage] = "BETA";
    EXPECT_TRUE(gallery->IsCommandEnabled(ID_TEMPLATE_SET_DEFAULT));
    TheCueTemplates().DefaultTemplateNames()[CueTypeImage] = "Beta";

    gallery->SetSelection(1);   // Alpha
    EXPECT_TRUE(gallery->IsCommandEnabled(ID_TEMPLATE_SET_DEFAULT));
    gallery->RunCommand(ID_TEMPLATE_SET_DEFAULT);
    EXPECT_EQ(TheCueTemplates().DefaultTemplateNames()[CueTypeImage], "Alpha");
    // Alpha moves to the top, and Beta drops back to its place by name.
    EXPECT_EQ(Fixture::Names(*other), (std::vector<wxString>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(other->GetRows()[0].image, kTemplateImageDefault);

    // The missing-template row offers saving but no properties or reapplying.
    f.cue->Template = "Removed";
    gallery->SetItem(f.cue.get());
    EXPECT_TRUE(gallery->IsCommandEnabled(ID_TEMPLATE_SAVE_TO));
    EXPECT_FALSE(gallery->IsCommandEnabled(ID_TEMPLATE_PROPERTIES));
    EXPECT_FALSE(gallery->IsCommandEnabled(ID_TEMPLATE_REAPPLY));
    // The gallery created with true has the long menu and the other the short one. Separators are
    // included in these counts.
    EXPECT_EQ(gallery->BuildMenu()->GetMenuItemCount(), 9u);
    EXPECT_EQ(other->BuildMenu()->GetMenuItemCount(), 3u);
    gallery->SetItem(nullptr);
    other->SetItem(nullptr);
    host->Destroy();
}

// Refusing the replacement must leave the file byte for byte as it was and send no notice. A new
// name is written without a question.
TEST(TemplateGallery, SavingUnderAnExistingNameAsksAndNoWritesNothing)
{
    Fixture f;
    Host* host = new Host;
    auto* gallery = new CChildTemplateDialog(host, true);
    gallery->SetItem(f.cue.get());
    // This stands in for the name dialog: the name is passed back through the reference, and true
    // means it was confirmed.
    gallery->AskTemplateName = [](wxString& name) {
        name = "Alpha";
        return true;
    };
    const wxString alpha = TheCueTemplates().GetTemplateFileName(CueTypeImage, "Alpha");
    const std::string before = ReadBytes(alpha);
    // The answer has to be queued before the command, which asks its question while it runs.
    MessageBoxTestMode::QueueAnswer(IDNO);
    gallery->RunCommand(ID_TEMPLATE_SAVE_TO_NEW);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "A Image template named Alpha already exists. Do you want to replace it?");
    EXPECT_EQ(ReadBytes(alpha), before);
    EXPECT_TRUE(host->notices.empty());

    // A new name is written; the cue before its first page takes the new template.
    gallery->AskTemplateName = [](wxString& name) {
        name = "Delta";
        return true;
    };
    // -1 is the position before the first page.
    f.cue->CurrentPage = -1;
    f.cue->Title = "Delta title";
    // With this flag set, the cue's title becomes part of the new template.
    f.cue->TemplateFlags = TemplateFlagTitle;
    gallery->RunCommand(ID_TEMPLATE_SAVE_TO_NEW);
    EXPECT_TRUE(wxFileName::FileExists(TheCueTemplates().GetTemplateFileName(CueTypeImage, "Delta")));
    EXPECT_EQ(f.cue->Template, "Delta");
    CMainItem* delta = TheCueTemplates().FindTemplate(CueTypeImage, "Delta");
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->Title, "Delta title");
    // The cue takes over the template's time, so the template it has just created does not look
    // outdated.
    EXPECT_EQ(f.cue->TemplateModified, delta->ModificationTime);
    EXPECT_EQ(gallery->GetRows()[static_cast<size_t>(gallery->GetSelection())].templ, delta);
    // Only the link to the template changed, so there is neither a pick nor an applied notice.
    EXPECT_EQ(host->notices, (std::vector<int>{kTemplateNotifyBeforeChange, kTemplateNotifyLinkChanged}));
    gallery->SetItem(nullptr);
    host->Destroy();
}

// Gallery rows hold plain pointers to templates and to the cue, so they must be renewed when the
// store reloads and dropped before the cue is deleted.
TEST(TemplateGallery, EveryReloadRefillsOpenGalleriesAndADetachedCueIsNeverTouched)
{
    Fixture f;
    Host* host = new Host;
    auto* gallery = new CChildTemplateDialog(host);
    gallery->SetItem(f.cue.get());
    TheCueTemplates().ReloadTemplates(CueTypeLyric);   // another type: still refilled
    const CMainItemArray& list = TheCueTemplates().GetTemplates(CueTypeImage);
    // Every row must point to a template in the current list, not to one from before the reload.
    for (const TemplateGalleryRow& row : gallery->GetRows())
        EXPECT_NE(std::find(list.begin(), list.end(), row.templ), list.end()) << row.name;

    // The host lets go of its cue before deleting it; a later refresh leaves it alone.
    gallery->SetItem(nullptr);
    f.cue.reset();
    TheCueTemplates().RefreshOpenTemplateGalleries();
    EXPECT_EQ(gallery->GetItem(), nullptr);
    // The reload and the later refresh together reach the host just once.
    EXPECT_EQ(host->refreshed, 1);
    // Anything still queued runs now, while the cue is already gone.
    wxTheApp->ProcessPendingEvents();
    host->Destroy();
}

// Both saves happen in one callback. The second can only work if the first left the dialog open,
// and the single recorded box shows that just the empty name was refused.
TEST(TemplateGallery, NameDialogRefusesAnEmptyName)
{
    Fixture f;
    CNewTemplateDialog dialog(nullptr);
    AnswerNextDialog<CNewTemplateDialog>([](CNewTemplateDialog& d) {
        d.OnSave();   // empty: refused, stays open
        d.GetNameEdit()->SetValue("Evening");
        d.OnSave();
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.m_strName, "Evening");
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Please enter a name for the new template.");
}

// The dialog is opened on a template, but what it stores are the cue's own flags.
TEST(TemplateGallery, PropertiesDialogStoresTheCheckedRowsIntoTheCue)
{
    Fixture f;
    CMainItem* templ = TheCueTemplates().FindTemplate(CueTypeImage, "Alpha");
    // Flag value 1 is the first bit, shown as the check on row 0.
    f.cue->TemplateFlags = 1;
    CSaveTemplateDialog dialog(nullptr, templ, f.cue.get());
    EXPECT_EQ(dialog.GetTitle(), "Template Properties: " + GetTemplateTypeName(CueTypeImage) + " - Alpha");
    wxListCtrl* other = dialog.GetList(kTemplateListOther);
    ASSERT_EQ(other->GetItemCount(), 6);
    EXPECT_TRUE(other->IsItemChecked(0));
    other->CheckItem(0, false);
    other->CheckItem(1, true);   // Control options
    dialog.GetList(kTemplateListForeground)->CheckItem(0, true);   // Content
    AnswerNextDialog<CSaveTemplateDialog>([](CSaveTemplateDialog& d) { d.OnOK(); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    // Row 0 was cleared and row 1 checked, so 1 becomes 2. The foreground list has flags of its
    // own, where checking row 0 gives 1.
    EXPECT_EQ(f.cue->TemplateFlags, 2u);
    EXPECT_EQ(static_cast<CMediaItem&>(*f.cue).Foreground.TemplateFlags, 1);
}
