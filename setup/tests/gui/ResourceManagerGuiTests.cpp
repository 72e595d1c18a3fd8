/*
 * Drives the Resource Manager dialog on the GUI thread as its buttons would and checks what
 * reaches the user folder, the message boxes and the hooks. The fixture puts hooks in place of the
 * outside world: an address leads to a local file or to a download that blocks, disc mount points
 * come from a vector, and list rebuilds and help requests are recorded. Installs run on a worker
 * thread, so a test starts one, may act while it runs, and then waits for the worker or closes the
 * dialog before it reads the results. Hooks replaced after the dialog is built still take effect.
 */
#include "controls/gui/ControlHooks.h"
#include "platform/MessageBox.h"
#include "setup/gui/ResourceManagerDlg.h"
#include "setup/gui/ResourcePages.h"
#include "setup/tests/SetupTestSupport.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WindowTexts.h"

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/treelist.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace setuptest;

namespace {

// A download that copies a local file, or one that blocks until it is aborted.
class FakeDownload : public IPackDownload {
public:
    FakeDownload(std::string source, bool block, std::atomic<int>* aborted)
        : m_source(std::move(source)), m_block(block), m_aborted(aborted)
    {
    }
    // Ends in one of three ways: blocked until aborted, failed because the source does not exist,
    // or finished with a copy. m_block is tested first, so a blocking address never looks at its
    // source.
    bool Download() override
    {
        if (m_block) {
            std::unique_lock<std::mutex> lock(m_lock);
            // The predicate is tested before the first sleep, so an Abort that came before
            // Download began is seen and the call returns at once.
            m_wake.wait(lock, [this] { return m_abort; });
            m_error = true;
            return false;
        }
        if (!fs::exists(m_source)) {
            m_error = true;
            return false;
        }
        // Hands out a copy in a folder of its own, so the served file stays as it was whatever is
        // done with the target, and one address can be fetched again.
        m_target = testsupport::MakeTempDir("download") + "/file";
        fs::copy_file(m_source, m_target);
        m_finished = true;
        return true;
    }
    // True only after a complete copy; a failed or aborted download never counts as finished.
    bool IsFinished() const override { return m_finished; }
    bool Succeeded() const override { return !m_error; }
    bool WasAborted() const override { return m_abort; }
    wxString GetErrorText() const override { return "Could not reach the host"; }
    void Abort() override
    {
        // The flag is set under the lock the waiting thread tests it with. Otherwise the
        // notification could fall between that test and the sleep and be lost, and the download
        // would never end.
        std::lock_guard<std::mutex> lock(m_lock);
        m_abort = true;
        // Counts calls, not downloads: one download may be aborted by the dialog and again by the
        // worker, so tests expect at least 1.
        if (m_aborted) ++*m_aborted;
        m_wake.notify_all();
    }
    wxString GetTargetPath() const override { return wxString::FromUTF8(m_target); }

private:
    std::string m_source;
    std::string m_target;
    bool m_block;
    // Belongs to the fixture and may be null. It is atomic because Abort can come from the GUI
    // thread as well as from the worker.
    std::atomic<int>* m_aborted;
    bool m_finished = false;
    bool m_error = false;
    bool m_abort = false;
    std::mutex m_lock;
    std::condition_variable m_wake;
};

class ResourceManagerTest : public ::testing::Test {
protected:
    std::string dir = testsupport::MakeTempDir("rm");
    // The closing slash is needed, as the tests append relative paths directly to this string.
    std::string user = dir + "/user/";
    // An address without an entry here is given a path that does not exist, so its download fails
    // with the "Could not reach the host" text.
    std::map<std::string, std::string> served;   // address -> local file
    // Addresses whose download blocks until aborted, whether or not they are also served.
    std::set<std::string> blocking;
    std::atomic<int> aborted{0};
    // Read anew at each disc search, so a test can insert or remove a disc between two calls of
    // OnDisc.
    std::vector<wxString> mounts;
    int helpContext = 0;
    int bibleRebuilds = 0;
    CResourceManagerDlg* dialog = nullptr;

    void SetUp() override
    {
        // Boxes are recorded instead of waiting for a user, and the record is shared by the
        // program, so what an earlier test left is cleared.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        ResourceManagerHooks hooks;
        hooks.installation = {"4", " US", "127.0.0.1:9", ""};
        hooks.makeDownload = [this](const wxString& url, wxWindow*) -> std::unique_ptr<IPackDownload> {
            const std::string key = url.utf8_string();
            // The served path is looked up when the download is made, so a test may add or change
            // addresses after the dialog exists.
            return std::make_unique<FakeDownload>(served.count(key) ? served[key] : dir + "/nothing",
                                                  blocking.count(key) > 0, &aborted);
        };
        hooks.listDiscMountPoints = [this] { return mounts; };
        hooks.openHelp = [this](uint32_t context) { helpContext = static_cast<int>(context); };
        hooks.rebuildBibleList = [this] { ++bibleRebuilds; };
        SetResourceManagerHooks(hooks);
        dialog = new CResourceManagerDlg(nullptr);
        dialog->SetUserDataFolder(user);
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window for deletion, and ProcessIdle carries it out.
        // Both come before the hooks are reset, because deleting the dialog may wait for a worker
        // whose end step still calls them. A test that deleted the dialog itself has set the
        // pointer to null.
        if (dialog) dialog->Destroy();
        wxTheApp->ProcessIdle();
        SetResourceManagerHooks({});
    }
    std::string Pack(const std::string& name, const std::string& type, const std::vector<std::string>& res,
                     const std::vector<std::pair<std::string, std::string>>& files)
    {
        // The pack declares a size of 2, which the trees show as "(2 MB)" after the name.
        return MakePack(dir, name + ".res", Description(name, type, res, "<Product version=\"4\" region=\" US\"/>", "2"), files,
                        kPackPassword);
    }
    wxWindow* Control(int id) { return dialog->FindWindow(id); }
    // Copies the texts in the order shown, so a comparison with a whole list also proves that no
    // other box appeared.
    std::vector<wxString> Messages()
    {
        std::vector<wxString> texts;
        for (const auto& box : MessageBoxTestMode::Shown()) texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ResourceManagerTest, NothingHappensBeforeASourceIsChosen)
{
    EXPECT_EQ(dialog->GetCurrentSource(), CResourceManagerDlg::SOURCE_NONE);
    EXPECT_TRUE(dialog->GetDiscPage()->IsShown());
    EXPECT_FALSE(Control(CResourceManagerDlg::IDC_ADDITIONAL)->IsShown());
    EXPECT_FALSE(Control(CResourceManagerDlg::IDC_SUMMARY)->IsShown());
    // Without a source each of these calls must do nothing at all: no worker starts and no box
    // appears.
    dialog->OnInstall();
    dialog->OnCancel();
    dialog->OnSelectAll(true);
    dialog->OnSelectAll(false);
    EXPECT_FALSE(dialog->IsInstalling());
    EXPECT_TRUE(Messages().empty());
    dialog->OnHelp();
    EXPECT_EQ(helpContext, 10022);
    // Refresh rebuilds the Bible list by itself, without an install.
    dialog->OnRefresh();
    EXPECT_EQ(bibleRebuilds, 1);
}

TEST_F(ResourceManagerTest, OtherFolderPackInstallsWithControlsDisabledMeanwhile)
{
    // The files lie flat in the pack and the folder comes from the description: "Nature\\lake.jpg"
    // is stored as lake.jpg, shown as lake.jpg and installed as Nature/lake.jpg.
    const std::string pack = Pack("Backgrounds", "PICS", {"Nature\\lake.jpg", "sky.png"},
                                  {{"lake.jpg", "LAKE"}, {"sky.png", "SKY"}});
    dialog->SelectOtherPack(wxString::FromUTF8(pack));
    EXPECT_EQ(dialog->GetCurrentSource(), CResourceManagerDlg::SOURCE_OTHER);
    EXPECT_TRUE(dialog->GetOtherPage()->IsShown());
    EXPECT_FALSE(dialog->GetDiscPage()->IsShown());
    wxTreeCtrl* tree = dialog->GetOtherPage()->GetTree();
    wxTreeItemIdValue cookie;
    const wxTreeItemId packItem = tree->GetFirstChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(packItem.IsOk());
    EXPECT_EQ(tree->GetItemText(packItem), "Backgrounds(2 MB)");
    wxTreeItemIdValue childCookie;
    const wxTreeItemId child = tree->GetFirstChild(packItem, childCookie);
    EXPECT_EQ(tree->GetItemText(child), "lake.jpg");
    // Selecting a child reports its pack to the hidden summary list.
    tree->SelectItem(child);
    // The page reports a selection through a queued event, so the list is filled only once pending
    // events are processed.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(dialog->GetSummaryList()->GetCount(), 2u);
    EXPECT_EQ(dialog->GetSummaryList()->GetString(0), "Name :Backgrounds(2 MB)");
    EXPECT_EQ(dialog->GetSummaryList()->GetString(1), "Summary :About it");
    // Selecting the pack itself reports the same pack.
    dialog->GetSummaryList()->Clear();
    tree->SelectItem(packItem);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(dialog->GetSummaryList()->GetCount(), 2u);
    EXPECT_EQ(dialog->GetSummaryList()->GetString(0), "Name :Backgrounds(2 MB)");

    // A cancelled file dialog keeps the page's content.
    dialog->SelectOtherPack(wxString());
    EXPECT_TRUE(tree->GetFirstChild(tree->GetRootItem(), cookie).IsOk());

    // The tree has no check boxes: Unselect All changes nothing and the install takes every entry.
    dialog->OnSelectAll(false);
    dialog->OnInstall();
    // Checked before WaitForWorker, since the end of the install enables these controls again.
    // Cancel and Refresh stay usable meanwhile.
    EXPECT_FALSE(Control(CResourceManagerDlg::IDC_INSTALL)->IsEnabled());
    EXPECT_FALSE(Control(CResourceManagerDlg::IDC_CLOSE)->IsEnabled());
    EXPECT_FALSE(Control(CResourceManagerDlg::IDC_OTHER)->IsEnabled());
    EXPECT_TRUE(Control(CResourceManagerDlg::IDC_CANCEL)->IsEnabled());
    EXPECT_TRUE(Control(CResourceManagerDlg::IDC_REFRESH)->IsEnabled());
    dialog->WaitForWorker();
    EXPECT_TRUE(Control(CResourceManagerDlg::IDC_INSTALL)->IsEnabled());
    EXPECT_TRUE(Control(CResourceManagerDlg::IDC_CLOSE)->IsEnabled());
    EXPECT_EQ(ReadFile(user + "Cantable Library/Nature/lake.jpg"), "LAKE");
    EXPECT_EQ(ReadFile(user + "Cantable Library/sky.png"), "SKY");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Resources are installed successfully.");
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].caption, "Resource Manager");
    // The end step rebuilds the Bible list whatever the pack's type; this one holds pictures.
    EXPECT_EQ(bibleRebuilds, 1);
    // The installed files show in the user-resources tree.
    wxTreeCtrl* installed = dialog->GetUserPage()->GetTree();
    const wxTreeItemId media = installed->GetFirstChild(installed->GetRootItem(), cookie);
    EXPECT_EQ(installed->GetItemText(media), "Cantable Library");
    // With false only direct children count: the folder Nature and the file sky.png, not the
    // picture inside Nature.
    EXPECT_EQ(installed->GetChildrenCount(media, false), 2u);
}

TEST_F(ResourceManagerTest, EntriesThatCouldNotBeWrittenAreNamedInsteadOfSuccess)
{
    const std::string pack = Pack("Pics", "PICS", {"a.jpg", "b.jpg"}, {{"a.jpg", "A"}, {"b.jpg", "B"}});
    // Writing over a folder fails for any user, while a test by permissions would not fail for
    // root.
    fs::create_directories(user + "Cantable Library/b.jpg");   // a folder where the file goes
    dialog->SelectOtherPack(wxString::FromUTF8(pack));
    dialog->OnInstall();
    dialog->WaitForWorker();
    // One entry that cannot be written does not stop the others, but its message takes the place
    // of the success message.
    EXPECT_EQ(ReadFile(user + "Cantable Library/a.jpg"), "A");
    EXPECT_EQ(Messages(), (std::vector<wxString>{
                              "These entries were not installed because their files could not be written:\nb.jpg"}));
}

// A 1 MB pack whose entry unpacks to 1 GB of zeros was installed by streaming it all.
TEST_F(ResourceManagerTest, APackUnpackingToFarMoreThanItHoldsIsNamedAndNothingIsWritten)
{
    dialog->SelectOtherPack(wxString::FromUTF8(CANTIVO_SOURCE_DIR) + "/../shared/repro/files/pack-entry-1GB-zeros.res");
    dialog->OnInstall();
    dialog->WaitForWorker();
    // The file must be missing altogether, not merely cut short: the pack is refused before
    // anything of it is written.
    EXPECT_FALSE(fs::exists(user + "Cantable Library/big.jpg"));
    EXPECT_EQ(Messages(), (std::vector<wxString>{"These resource packs were not installed because their contents "
                                                 "unpack to more than they declare or than any resource pack holds:\nB"}));
}

TEST_F(ResourceManagerTest, TitleIsHeavyArial)
{
    const wxFont font = Control(CResourceManagerDlg::IDC_TITLE)->GetFont();
    EXPECT_EQ(font.GetNumericWeight(), 900);
    EXPECT_EQ(font.GetFaceName(), "Arial");
    // The height is given in pixels and scaled, so the check holds at any screen resolution.
    EXPECT_EQ(font.GetPixelSize().GetHeight(), ScaleByDpi(25));
    EXPECT_EQ(Control(CResourceManagerDlg::IDC_TITLE)->GetLabel(), "Select and install from:");
}

// The installation's progress bar is drawn as tall as a progress bar, not as a thin line.
TEST_F(ResourceManagerTest, TheProgressBarIsAsTallAsAProgressBar)
{
    EXPECT_GE(dialog->GetProgress()->GetSize().y, 14);
    // The best size is what a sizer works from, so a bar that is tall now but reports a thin best
    // size would shrink at the next layout.
    EXPECT_GE(dialog->GetProgress()->GetBestSize().y, 14);
}

// Help is offered only where the help book is there to open.
TEST_F(ResourceManagerTest, HelpIsEnabledOnlyWithTheHelpBook)
{
    for (const bool book : {false, true}) {
        SetHelpBookCheck([book] { return book; });
        // A new dialog is built for each answer, after the check has been installed, so its
        // constructor already sees it.
        CResourceManagerDlg manager(nullptr);
        EXPECT_EQ(manager.FindWindow(CResourceManagerDlg::IDC_HELP)->IsEnabled(), book) << "help book " << book;
    }
    // The check is shared by the program and would otherwise go on answering for later tests.
    SetHelpBookCheck(nullptr);
}

// Every word of the Resource Manager and of its Additional Online Resources comes from the
// string tables: built once in English and once in Spanish, no shown label stays English.
TEST_F(ResourceManagerTest, EveryLabelSpeaksSpanishUnderTheSpanishInterface)
{
    // Both windows are built inside the callback, so that they are made anew under each language.
    // Windows made beforehand would carry the same labels into both lists.
    const testsupport::LabelsInBothLanguages labels = testsupport::CompareLanguages([] {
        CResourceManagerDlg manager(nullptr);
        CAOnlineRes more(nullptr, ResourceInstallation{});
        return testsupport::ShownLabels({&manager, &more});
    });
    // The two checks keep the last one from passing idly: without the Spanish tables, or with
    // hardly a label collected, the comparison would say nothing.
    ASSERT_TRUE(labels.spanishLoaded);
    EXPECT_GT(labels.english.size(), 15u);
    EXPECT_TRUE(labels.unchanged.empty()) << "still English: " << labels.Unchanged();
}

TEST_F(ResourceManagerTest, OtherFolderMessagesLeaveThePageEmpty)
{
    // A readable pack declared for version 3, while the installation is version 4. The second pack
    // has a description that cannot be parsed, so each gets its own message and neither reaches
    // the tree.
    const std::string old = MakePack(dir, "old.res", Description("Old", "PICS", {"a.jpg"}, "<Product version=\"3\" region=\" US\"/>"),
                                     {{"a.jpg", "A"}}, kPackPassword);
    const std::string bad = MakePack(dir, "bad.res", "<Resource><open>", {}, kPackPassword);
    dialog->SelectOtherPack(wxString::FromUTF8(old));
    dialog->SelectOtherPack(wxString::FromUTF8(bad));
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0], "These resources are not for your Cantivo version.");
    EXPECT_EQ(Messages()[1], "Error loading resources from Res file");
    wxTreeItemIdValue cookie;
    wxTreeCtrl* tree = dialog->GetOtherPage()->GetTree();
    EXPECT_FALSE(tree->GetFirstChild(tree->GetRootItem(), cookie).IsOk());
}

TEST_F(ResourceManagerTest, DiscPageTicksChooseThePacks)
{
    const std::string drive = dir + "/media/cdrom";
    // Packs are looked for in the Resources folder below a mount point, not at the top of the
    // disc.
    fs::create_directories(drive + "/Resources");
    MakePack(drive + "/Resources", "a.res", Description("A", "PICS", {"a.jpg"}, "<Product version=\"4\" region=\" US\"/>"),
             {{"a.jpg", "A"}}, kPackPassword);
    MakePack(drive + "/Resources", "b.res", Description("B", "PICS", {"b.jpg"}, "<Product version=\"4\" region=\" US\"/>"),
             {{"b.jpg", "B"}}, kPackPassword);
    mounts = {wxString::FromUTF8(drive)};
    dialog->OnDisc();
    wxTreeListCtrl* tree = dialog->GetDiscPage()->GetTree();
    wxTreeListItem first = tree->GetFirstChild(tree->GetRootItem());
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(tree->GetItemText(first), "A(1 MB)");
    dialog->OnSelectAll(true);
    EXPECT_EQ(tree->GetCheckedState(tree->GetNextSibling(first)), wxCHK_CHECKED);
    // Clearing one box after Select All leaves B alone chosen, which shows that the ticks decide
    // and not the list.
    tree->CheckItem(first, wxCHK_UNCHECKED);
    dialog->OnInstall();
    dialog->WaitForWorker();
    EXPECT_FALSE(fs::exists(user + "Cantable Library/a.jpg"));
    EXPECT_EQ(ReadFile(user + "Cantable Library/b.jpg"), "B");

    MessageBoxTestMode::Clear();
    // With no disc left, the search must also empty the tree of the packs it showed before.
    mounts.clear();
    dialog->OnDisc();
    EXPECT_FALSE(tree->GetFirstChild(tree->GetRootItem()).IsOk());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Couldn't find any CD_ROM.");
}

TEST_F(ResourceManagerTest, OnlineListErrorsAndInstall)
{
    // A list that cannot be downloaded shows the download's own text.
    dialog->OnOnline();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Could not reach the host");
    EXPECT_EQ(dialog->GetCurrentSource(), CResourceManagerDlg::SOURCE_ONLINE);
    // A list without a valid item.
    const std::string list = dir + "/list.xml";
    // This item has a title but no link, so it does not count as valid. The file is rewritten in
    // place further on, and each OnOnline fetches its content of that moment.
    WriteFile(list, "<rss><channel><item><title>No link</title></item></channel></rss>");
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    MessageBoxTestMode::Clear();
    dialog->OnOnline();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Unable to get information about online content.");

    const std::string good = Pack("Good", "BIBLES_ENGLISH", {"x\\KJV.db"}, {{"KJV.db", "KJV"}});
    served["http://h/good.res"] = good;
    // Only one of the three items can be installed: the address of Zeta is not served and Local
    // has no web address. All three still get a row, since failures show only when the install
    // reaches them.
    WriteFile(list, "<rss><channel>"
                    "<item><title>Zeta</title><link>http://h/missing.res</link></item>"
                    "<item><title>Good</title><link>http://h/good.res</link><description>Bibles</description></item>"
                    "<item><title>Local</title><link>file:///etc/passwd</link></item>"
                    "</channel></rss>");
    MessageBoxTestMode::Clear();
    dialog->OnOnline();
    EXPECT_TRUE(Messages().empty());
    wxListCtrl* rows = dialog->GetOnlinePage()->GetList();
    ASSERT_EQ(rows->GetItemCount(), 3);
    EXPECT_EQ(rows->GetItemText(0), "Good");   // sorted by title
    dialog->OnInstall();   // nothing ticked
    // Unlike the disc and other-folder pages, an install with nothing ticked here asks for a
    // choice and starts no worker.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Please, select some archives to install.");
    EXPECT_FALSE(dialog->IsInstalling());

    MessageBoxTestMode::Clear();
    dialog->OnSelectAll(true);
    EXPECT_EQ(dialog->GetOnlinePage()->GetTickedItems().size(), 3u);
    dialog->OnInstall();
    dialog->WaitForWorker();
    // For a Bible pack the folder "x" of the description is not used; the type sends the file to
    // the English library of version 4.
    EXPECT_EQ(ReadFile(user + "V4/Bible Library/English/KJV.db"), "KJV");
    ASSERT_EQ(Messages().size(), 1u);
    // The failures are gathered into one message after the run, in the order of the sorted rows,
    // although Zeta comes first in the feed. The good pack was installed all the same.
    EXPECT_EQ(Messages()[0], "Failed installation of the next resource(s):\nLocal\nZeta");
    EXPECT_TRUE(Control(CResourceManagerDlg::IDC_INSTALL)->IsEnabled());
}

TEST_F(ResourceManagerTest, OnlineBiblePacksNeedNoProductTest)
{
    // Packs for another version, and one with no product list at all: the disc and
    // other-folder sources leave them out, the online list installs them.
    const std::string list = dir + "/list.xml";
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    // The folder, version and region of this description all differ from the installation's, so a
    // product test applied here would leave the pack out.
    served["http://h/old.res"] =
        MakePack(dir, "old.res", Description("Old", "BIBLES_ENGLISH", {"Bibles\\ASV.mdb"}, "<Product version=\"3\" region=\" UK\"/>"),
                 {{"ASV.mdb", "ASV"}}, kPackPassword);
    served["http://h/bare.res"] =
        MakePack(dir, "bare.res", Description("Bare", "BIBLES_ENGLISH", {"WEB.mdb"}, ""), {{"WEB.mdb", "WEB"}}, kPackPassword);
    WriteFile(list, "<rss><channel>"
                    "<item><title>Old</title><link>http://h/old.res</link></item>"
                    "<item><title>Bare</title><link>http://h/bare.res</link></item>"
                    "</channel></rss>");
    dialog->OnOnline();
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    dialog->WaitForWorker();
    // Both packs end in the same library folder, "Bibles" being dropped from the first one's
    // resource name.
    EXPECT_EQ(ReadFile(user + "V4/Bible Library/English/ASV.mdb"), "ASV");
    EXPECT_EQ(ReadFile(user + "V4/Bible Library/English/WEB.mdb"), "WEB");
    EXPECT_EQ(Messages(), std::vector<wxString>{"Resources are installed successfully."});
}

TEST_F(ResourceManagerTest, DownloadProgressDrivesTheBar)
{
    // Each pack download reports to the dialog, from the download's own thread.
    std::vector<wxWindow*> notified;
    ResourceManagerHooks hooks = GetResourceManagerHooks();
    // The fixture's factory is kept aside first, so that the wrapper can record the window and
    // then pass the call on without calling itself.
    const auto make = hooks.makeDownload;
    hooks.makeDownload = [&](const wxString& url, wxWindow* notify) {
        // The list itself is fetched through the same hook, so only the addresses of packs are
        // recorded.
        if (url.StartsWith("http://h/")) notified.push_back(notify);
        return make(url, notify);
    };
    SetResourceManagerHooks(hooks);
    const std::string list = dir + "/list.xml";
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    served["http://h/a.res"] = Pack("A", "PICS", {"a.jpg"}, {{"a.jpg", "A"}});
    WriteFile(list, "<rss><channel><item><title>A</title><link>http://h/a.res</link></item></channel></rss>");
    dialog->OnOnline();
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    dialog->WaitForWorker();
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], dialog);

    // Bytes read in the position, the total as the range; a report without a total (the
    // server sent none) keeps the range; more than the range leaves the position.
    const struct {
        long bytes;
        int total;
        int range;
        int position;
    } reports[] = {{3000, 10000, 10000, 3000}, {4000, 0, 10000, 4000}, {20000, 0, 10000, 4000}, {5, 7, 7, 5}};
    for (const auto& r : reports) {
        // Sent from another thread, as a download would. wxQueueEvent takes ownership of the
        // event, so it is not deleted here, and the join makes sure it is queued before the
        // pending events are processed.
        std::thread([&] {
            auto* event = new wxThreadEvent(EVT_RESOURCE_DOWNLOAD_PROGRESS);
            event->SetExtraLong(r.bytes);
            event->SetInt(r.total);
            wxQueueEvent(notified[0], event);
        }).join();
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(dialog->GetProgress()->GetRange(), r.range) << r.bytes;
        EXPECT_EQ(dialog->GetProgress()->GetValue(), r.position) << r.bytes;
    }
}

TEST_F(ResourceManagerTest, ClosingDuringADownloadAbortsAndWaits)
{
    const std::string list = dir + "/list.xml";
    WriteFile(list, "<rss><channel><item><title>Slow</title><link>http://h/slow.res</link></item></channel></rss>");
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    // This download can end only by an abort, so a Close that waited without aborting would hang
    // here.
    blocking.insert("http://h/slow.res");
    dialog->OnOnline();
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    ASSERT_TRUE(dialog->IsInstalling());
    // Let the worker reach its download.
    for (int i = 0; i < 200 && dialog->GetProgressCaption()->GetLabel() != "Downloading archive:"; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(5);
    }
    EXPECT_EQ(dialog->GetProgressCaption()->GetLabel(), "Downloading archive:");
    // Returns only when the worker has ended, which is why the state can be checked right after it
    // without WaitForWorker.
    dialog->OnClose();
    EXPECT_FALSE(dialog->IsInstalling());
    // By Close, and again by the worker when it had not yet begun the download.
    EXPECT_GE(aborted.load(), 1);
    // A download that did not complete leaves the caption as it was.
    EXPECT_EQ(dialog->GetProgressCaption()->GetLabel(), "Downloading archive:");
}

TEST_F(ResourceManagerTest, CancelStopsAnInstallBeforeTheNextEntry)
{
    // The first songs database imported presses Cancel.
    int imports = 0;
    ResourceManagerHooks hooks = GetResourceManagerHooks();
    // Called once for each songs database. Pressing Cancel from inside the import fixes the moment
    // exactly: a.db is done and b.db has not begun.
    hooks.importSongs = [&](wxWindow*, const wxString&) {
        ++imports;
        dialog->OnCancel();
    };
    SetResourceManagerHooks(hooks);
    const std::string pack = Pack("Songs", "SONGS", {"a.db", "b.db"}, {{"a.db", "A"}, {"b.db", "B"}});
    dialog->SelectOtherPack(wxString::FromUTF8(pack));
    dialog->OnInstall();
    dialog->WaitForWorker();
    EXPECT_EQ(imports, 1);
    EXPECT_TRUE(Messages().empty());   // songs and cancelled: no success message
    EXPECT_TRUE(Control(CResourceManagerDlg::IDC_INSTALL)->IsEnabled());
    // The next install starts with the cancel flag cleared.
    dialog->OnInstall();
    dialog->WaitForWorker();
    // The hook cancels again at its first import, hence 2. A flag left over from the first run
    // would have kept the count at 1, and an ignored Cancel would have made it 3.
    EXPECT_EQ(imports, 2);
}

// A pack of many media entries, so that an install is still running when the test acts.
std::string ManyEntriesPack(const std::string& dir, int entries)
{
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> files;
    // 150 entries of 64 KB make about 9.4 MB, near the size of 9 the description declares.
    const std::string content(64 * 1024, 'm');
    for (int i = 0; i < entries; ++i) {
        // The folder "Loops" appears only in the description; the pack stores the clips flat, as
        // the other packs here do.
        names.push_back("Loops\\clip" + std::to_string(i) + ".mp4");
        files.push_back({"clip" + std::to_string(i) + ".mp4", content});
    }
    return MakePack(dir, "many.res", Description("Many", "VIDEOS", names, "<Product version=\"4\" region=\" US\"/>", "9"),
                    files, kPackPassword);
}

TEST_F(ResourceManagerTest, ClosingDuringAnInstallWaitsForTheWorkerAndRebuildsTheBibleList)
{
    const std::string pack = ManyEntriesPack(dir, 150);
    dialog->SelectOtherPack(wxString::FromUTF8(pack));

    // Close: the worker stops at its next entry and its end step runs before Close returns.
    dialog->OnInstall();
    ASSERT_TRUE(dialog->IsInstalling());
    dialog->OnClose();
    EXPECT_FALSE(dialog->IsInstalling());
    // The end step runs for a cancelled install too, so the Bible list is rebuilt although no
    // success is reported.
    EXPECT_EQ(bibleRebuilds, 1);
    EXPECT_TRUE(Messages().empty());   // cancelled: no success message
    EXPECT_TRUE(Control(CResourceManagerDlg::IDC_INSTALL)->IsEnabled());
    // The next install starts afresh and runs to its end.
    dialog->OnInstall();
    dialog->WaitForWorker();
    EXPECT_EQ(bibleRebuilds, 2);
    // The last entry of the pack, at its full length, shows that the second run was not cut short
    // by the first one's cancel.
    EXPECT_EQ(ReadFile(user + "Cantable Library/Loops/clip149.mp4").size(), 64u * 1024);

    // Destroying the dialog during an install waits for the worker as well.
    fs::remove_all(user);
    dialog->OnInstall();
    ASSERT_TRUE(dialog->IsInstalling());
    // A direct delete runs the destructor here and now, where Destroy would only queue it. Setting
    // the pointer to null keeps TearDown from destroying the dialog again.
    delete dialog;
    dialog = nullptr;
    // The third rebuild proves that the end step ran before the destructor finished.
    EXPECT_EQ(bibleRebuilds, 3);
}

TEST_F(ResourceManagerTest, OnlineInstallEnablesTheControlsAfterEachPack)
{
    const std::string list = dir + "/list.xml";
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    served["http://h/first.res"] = Pack("First", "PICS", {"a.jpg"}, {{"a.jpg", "A"}});
    served["http://h/third.res"] = Pack("Third", "PICS", {"c.jpg"}, {{"c.jpg", "C"}});
    // The second download blocks, which holds the run between two packs for as long as the checks
    // need.
    blocking.insert("http://h/second.res");
    WriteFile(list, "<rss><channel>"
                    "<item><title>First</title><link>http://h/first.res</link></item>"
                    "<item><title>Second</title><link>http://h/second.res</link></item>"
                    "<item><title>Third</title><link>http://h/third.res</link></item>"
                    "</channel></rss>");
    dialog->OnOnline();
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    ASSERT_TRUE(dialog->IsInstalling());
    // The first pack's end step has run while the second pack is being fetched.
    for (int i = 0; i < 400 && bibleRebuilds < 1; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(5);
    }
    ASSERT_EQ(bibleRebuilds, 1);
    EXPECT_EQ(ReadFile(user + "Cantable Library/a.jpg"), "A");
    EXPECT_TRUE(dialog->IsInstalling());
    // The controls come back after each pack although the run goes on, so an enabled Install does
    // not mean that the dialog is idle.
    for (int id : {CResourceManagerDlg::IDC_INSTALL, CResourceManagerDlg::IDC_CLOSE, CResourceManagerDlg::IDC_ONLINE})
        EXPECT_TRUE(Control(id)->IsEnabled()) << id;
    // Install again while the run goes on starts nothing.
    dialog->OnInstall();

    // Cancel aborts the second download, although the end step cleared the cancel flag:
    // the third pack is not fetched, and there is no success message.
    dialog->OnCancel();
    dialog->WaitForWorker();
    EXPECT_GE(aborted.load(), 1);   // by Cancel, and again by the worker if it had not begun
    // The files of the first pack stay in place; only packs not yet fetched are given up.
    EXPECT_FALSE(wxFileExists(user + "Cantable Library/c.jpg"));
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(Control(CResourceManagerDlg::IDC_INSTALL)->IsEnabled());
}

TEST_F(ResourceManagerTest, CancelDuringAnOnlinePacksInstallEndsTheRun)
{
    // The first pack's songs import presses Cancel; its end step clears the cancel flag,
    // yet the second pack is not fetched.
    ResourceManagerHooks hooks = GetResourceManagerHooks();
    hooks.importSongs = [&](wxWindow*, const wxString&) { dialog->OnCancel(); };
    int downloads = 0;
    const auto make = hooks.makeDownload;
    hooks.makeDownload = [&](const wxString& url, wxWindow* owner) {
        // Adds 1 for a pack and 0 for the list, whose address begins differently.
        downloads += url.StartsWith("http://h/");
        return make(url, owner);
    };
    SetResourceManagerHooks(hooks);
    const std::string list = dir + "/list.xml";
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    served["http://h/songs.res"] = Pack("Songs", "SONGS", {"a.db"}, {{"a.db", "A"}});
    served["http://h/pics.res"] = Pack("Pics", "PICS", {"p.jpg"}, {{"p.jpg", "P"}});
    // Rows are sorted by title, so the letters A and B put the songs pack first.
    WriteFile(list, "<rss><channel>"
                    "<item><title>A songs</title><link>http://h/songs.res</link></item>"
                    "<item><title>B pictures</title><link>http://h/pics.res</link></item>"
                    "</channel></rss>");
    dialog->OnOnline();
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    dialog->WaitForWorker();
    // Only the songs pack was fetched. The single rebuild below is its own end step.
    EXPECT_EQ(downloads, 1);
    EXPECT_FALSE(wxFileExists(user + "Cantable Library/p.jpg"));
    EXPECT_EQ(bibleRebuilds, 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ResourceManagerTest, FileDialogCancelledFromAnotherSourceShowsTheOtherPageAsItWas)
{
    // A "SubName" without "ResName" shows as an empty child and installs nothing.
    std::string description = Description("Mixed", "PICS", {"a.jpg"}, "<Product version=\"4\" region=\" US\"/>", "1");
    const std::string named = "<SubName ResName=\"a.jpg\"/>";
    // Puts the nameless element in front of the named one, so the tree must show an empty text
    // first and "a.jpg" second.
    description.replace(description.find(named), named.size(), "<SubName/>" + named);
    const std::string pack = MakePack(dir, "mixed.res", description, {{"a.jpg", "A"}}, kPackPassword);
    dialog->SelectOtherPack(wxString::FromUTF8(pack));
    wxTreeCtrl* tree = dialog->GetOtherPage()->GetTree();
    // Reads the tree afresh at each call, so the same check serves before and after the source
    // changes. An empty list means no pack at all, which differs from a list that holds one empty
    // text.
    const auto children = [tree] {
        std::vector<wxString> texts;
        wxTreeItemIdValue cookie, childCookie;
        const wxTreeItemId packItem = tree->GetFirstChild(tree->GetRootItem(), cookie);
        if (!packItem.IsOk()) return texts;
        for (wxTreeItemId child = tree->GetFirstChild(packItem, childCookie); child.IsOk();
             child = tree->GetNextChild(packItem, childCookie))
            texts.push_back(tree->GetItemText(child));
        return texts;
    };
    EXPECT_EQ(children(), (std::vector<wxString>{"", "a.jpg"}));

    // From the disc source, a cancelled file dialog still shows the other-folder page,
    // with the pack it had.
    dialog->OnDisc();
    EXPECT_EQ(dialog->GetCurrentSource(), CResourceManagerDlg::SOURCE_DISC);
    EXPECT_FALSE(dialog->GetOtherPage()->IsShown());
    dialog->SelectOtherPack(wxString());
    EXPECT_EQ(dialog->GetCurrentSource(), CResourceManagerDlg::SOURCE_OTHER);
    EXPECT_TRUE(dialog->GetOtherPage()->IsShown());
    EXPECT_FALSE(dialog->GetDiscPage()->IsShown());
    EXPECT_EQ(children(), (std::vector<wxString>{"", "a.jpg"}));

    MessageBoxTestMode::Clear();
    dialog->OnInstall();
    dialog->WaitForWorker();
    EXPECT_EQ(ReadFile(user + "Cantable Library/a.jpg"), "A");
    // The nameless child is passed over and not counted as a failure.
    EXPECT_EQ(Messages(), std::vector<wxString>{"Resources are installed successfully."});
}

TEST_F(ResourceManagerTest, DownloadCaptionStaysUntilALaterDownloadCompletes)
{
    const std::string list = dir + "/list.xml";
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    served["http://h/good.res"] = Pack("Good", "PICS", {"g.jpg"}, {{"g.jpg", "G"}});
    WriteFile(list, "<rss><channel>"
                    "<item><title>A missing</title><link>http://h/missing.res</link></item>"
                    "<item><title>B good</title><link>http://h/good.res</link></item>"
                    "</channel></rss>");
    const wxString before = dialog->GetProgressCaption()->GetLabel();
    EXPECT_EQ(before, "Resource installation:");
    // Only the missing pack: its caption stays.
    dialog->OnOnline();
    wxListCtrl* rows = dialog->GetOnlinePage()->GetList();
    ASSERT_EQ(rows->GetItemText(0), "A missing");
    // Ticking a row takes effect through events, so they are processed before the ticked items are
    // counted.
    rows->CheckItem(0, true);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(dialog->GetOnlinePage()->GetTickedItems().size(), 1u);
    dialog->OnInstall();
    dialog->WaitForWorker();
    EXPECT_EQ(dialog->GetProgressCaption()->GetLabel(), "Downloading archive:");
    // Then the good pack: its complete download puts back the caption of before.
    dialog->OnSelectAll(false);
    rows->CheckItem(1, true);
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(dialog->GetOnlinePage()->GetTickedItems().size(), 1u);
    // Makes sure the tick belongs to the served pack; the count alone would also fit the other
    // row.
    EXPECT_EQ(dialog->GetOnlinePage()->GetTickedItems()[0].link, "http://h/good.res");
    dialog->OnInstall();
    dialog->WaitForWorker();
    EXPECT_EQ(ReadFile(user + "Cantable Library/g.jpg"), "G");
    EXPECT_EQ(dialog->GetProgressCaption()->GetLabel(), before);
}

TEST_F(ResourceManagerTest, OnlinePackWithoutADescriptionCountsAsInstalled)
{
    const std::string list = dir + "/list.xml";
    const std::string plain = MakePack(dir, "plain.res", "", {{"a.txt", "A"}}, kPackPassword);
    served["http://h/plain.res"] = plain;
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    WriteFile(list, "<rss><channel><item><title>Plain</title><link>http://h/plain.res</link></item></channel></rss>");
    dialog->OnOnline();
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    dialog->WaitForWorker();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Resources are installed successfully.");
    // The installer's end step ran for the pack.
    EXPECT_EQ(bibleRebuilds, 1);

    // A pack whose description is there but not readable with this installation's
    // password installs nothing and has failed.
    const std::string locked = MakePack(dir, "locked.res", Description("Locked", "PICS", {"a.jpg"}), {{"a.jpg", "A"}},
                                        "another pack password");
    served["http://h/locked.res"] = locked;
    WriteFile(list, "<rss><channel><item><title>Locked</title><link>http://h/locked.res</link></item></channel></rss>");
    MessageBoxTestMode::Clear();
    dialog->OnOnline();
    dialog->OnSelectAll(false);
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    dialog->WaitForWorker();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Failed installation of the next resource(s):\nLocked");
    EXPECT_FALSE(wxFileExists(user + "Cantable Library/a.jpg"));

    // A download that is no archive at all (a server's error page) has failed.
    const std::string page = dir + "/error.html";
    // The download itself succeeds here, so the failure can be found only when the file is opened
    // as a pack.
    WriteFile(page, "<html><body>Not found</body></html>");
    served["http://h/gone.res"] = page;
    WriteFile(list, "<rss><channel><item><title>Gone</title><link>http://h/gone.res</link></item></channel></rss>");
    MessageBoxTestMode::Clear();
    dialog->OnOnline();
    dialog->OnSelectAll(false);
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    dialog->WaitForWorker();
    ASSERT_EQ(Messages().size(), 1u);
    // The ticks of the earlier lists outlive the reloads: those packs are tried again.
    EXPECT_EQ(Messages()[0], "Failed installation of the next resource(s):\nLocked\nGone");
}

TEST_F(ResourceManagerTest, OnlineRowsTicksAndDescriptions)
{
    const std::string list = dir + "/list.xml";
    served["https://127.0.0.1:9/v4/resources2.xml"] = list;
    WriteFile(list, "<rss><channel>"
                    "<item><title>Same</title><link>http://h/1.res</link><description>First</description></item>"
                    "<item><title>Same</title><link>http://h/2.res</link><description>Second</description></item>"
                    "<item><title>Bare</title><link>http://h/3.res</link></item>"
                    "</channel></rss>");
    dialog->OnOnline();
    COnLineCopy* page = dialog->GetOnlinePage();
    wxListCtrl* rows = page->GetList();
    ASSERT_EQ(rows->GetItemCount(), 3);
    // Rows are sorted while a row's data keeps the item's place in the feed. Bare is item 2 but
    // sorts first, so rowOf(2) gives row 0. The result is -1 when no row carries the item.
    auto rowOf = [&](size_t item) {
        for (long row = 0; row < rows->GetItemCount(); ++row)
            if (rows->GetItemData(row) == static_cast<wxUIntPtr>(item)) return row;
        return -1L;
    };
    // Selecting a row shows its description; a row without one shows an empty box.
    rows->SetItemState(rowOf(1), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EXPECT_EQ(dialog->GetDescriptionBox()->GetValue(), "Second");
    // Chosen after a row with a description, so an empty box shows that the old text was cleared
    // and not just never set.
    rows->SetItemState(rowOf(2), wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EXPECT_EQ(dialog->GetDescriptionBox()->GetValue(), "");

    // Two rows of one title: clearing the second row's box removes the first copy.
    rows->CheckItem(rowOf(0), true);
    rows->CheckItem(rowOf(1), true);
    ASSERT_EQ(page->GetTickedItems().size(), 2u);
    // Ticked copies are matched by title: clearing the row of item 1 drops the first "Same", which
    // is 1.res, and leaves 2.res.
    rows->CheckItem(rowOf(1), false);
    ASSERT_EQ(page->GetTickedItems().size(), 1u);
    EXPECT_EQ(page->GetTickedItems()[0].link, "http://h/2.res");

    // Reloading the list keeps the ticked packs.
    dialog->OnOnline();
    EXPECT_EQ(page->GetTickedItems().size(), 1u);
    EXPECT_EQ(rows->GetItemCount(), 3);
    // Select All ticks each row, a copy per row, titles shared or not; Unselect All clears
    // each row, which removes one copy each.
    dialog->OnSelectAll(true);
    // The copy that survived the reload plus one for each of the three rows makes 4. Clearing the
    // rows then removes two copies of "Same" and one of "Bare", which leaves one "Same".
    EXPECT_EQ(page->GetTickedItems().size(), 4u);
    dialog->OnSelectAll(false);
    ASSERT_EQ(page->GetTickedItems().size(), 1u);
    EXPECT_EQ(page->GetTickedItems()[0].title, "Same");
}

TEST(AdditionalOnlineResources, LayoutAndAddresses)
{
    wxSize buttons[6] = {{300, 225}, {300, 225}, {300, 225}, {300, 225}, {300, 135}, {300, 225}};
    wxSize captions[6] = {{80, 15}, {100, 15}, {60, 15}, {70, 15}, {90, 15}, {50, 15}};
    const CAOnlineRes::Layout layout = CAOnlineRes::LayOutButtons(buttons, captions, wxSize(75, 25));
    // Columns are 300 wide with 30 between them and 30 at the edge: 30, then 30 + 300 + 30 = 360,
    // then 690.
    EXPECT_EQ(layout.buttons[0].GetPosition(), wxPoint(30, 30));
    EXPECT_EQ(layout.buttons[1].GetPosition(), wxPoint(360, 30));
    EXPECT_EQ(layout.buttons[2].GetPosition(), wxPoint(690, 30));
    EXPECT_EQ(layout.buttons[3].GetPosition(), wxPoint(30, 60 + 225 + 15));
    // The shorter picture of button 4 is centred on button 3.
    EXPECT_EQ(layout.buttons[4].GetPosition(), wxPoint(360, 300 + 45));
    // The caption is centred below its picture: (300 - 80) / 2 = 110 to the right, and 10 under
    // the lower edge.
    EXPECT_EQ(layout.captions[0].GetPosition(), wxPoint(30 + 110, 30 + 225 + 10));
    // The whole comes to 1020 by 625, which puts the 75 by 25 Close button at 915, 570, with 30
    // left to the right and below.
    EXPECT_EQ(layout.client, wxSize(960 + 60, 225 + 15 + 225 + 15 + 60 + 25 + 60));
    EXPECT_EQ(layout.close, wxPoint(layout.client.x - 30 - 75, layout.client.y - 30 - 25));

    const ResourceInstallation installation{"4", " US", "velmora.example", "https://velmora.example/store"};
    // Button 0 takes the store address as it stands, while button 1 builds a redirect address from
    // the host name.
    EXPECT_EQ(CAOnlineRes::ButtonAddress(installation, 0), "https://velmora.example/store");
    EXPECT_EQ(CAOnlineRes::ButtonAddress(installation, 1), "https://velmora.example/redirect/index.cfm?id=teamlyre");
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    // No program may open the address: PATH is empty and the scheme is nobody's.
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", testsupport::MakeTempDir("nobrowser").c_str(), 1);
    // An empty address must fail in the same way as one that no program opens: false, and one
    // message that quotes the address.
    for (const wxString& address : {wxString(), wxString("cantivo-none://127.0.0.1/order")}) {
        SCOPED_TRACE(address);
        MessageBoxTestMode::Clear();
        EXPECT_FALSE(CAOnlineRes::OpenLink(address, nullptr));
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
        EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Unable to open your default web-browser. Please open web-page '" +
                                                           address + "' to make an order yourself.");
    }
    // The environment belongs to the whole process, and later tests need PATH to find programs
    // such as zip.
    setenv("PATH", savedPath.c_str(), 1);
}

} // namespace
