// The Resource Manager as the program wires it: the online list and packs over HTTP from a
// server on 127.0.0.1 (the list's host is the installation value "WebHost" of section
// "Resources"), the songs of a pack imported into the open song library, the overwrite
// warning with its "for all files" box, the Bible list saved after an install, and the
// application's service opening the dialog on the user data folder.
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/gui/WiringResourceManager.h"
#include "frame/gui/SongViews.h"
#include "frame/gui/WarningDlg.h"
#include "impex/gui/ImpexResult.h"
#include "impex/gui/ImportDialogs.h"
#include "impex/tests/ImpexTestSupport.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "setup/gui/ResourceManagerDlg.h"
#include "setup/gui/ResourcePages.h"
#include "setup/tests/SetupTestSupport.h"
#include "testsupport/DialogAnswerer.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/modalhook.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace setuptest;

namespace {

// Acts on every modal dialog that opens while it lives, once the dialog is showing.
class AnswerModals : public wxModalDialogHook {
public:
    explicit AnswerModals(std::function<void(wxDialog*)> action) : m_state(std::make_shared<State>())
    {
        m_state->action = std::move(action);
        Register();
    }
    ~AnswerModals() override
    {
        Unregister();
        m_state->open.clear();
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        m_state->open.insert(dialog);
        // A dialog that ended before its turn is left alone.
        wxTheApp->CallAfter([state = m_state, dialog] {
            if (state->open.count(dialog)) state->action(dialog);
        });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override { m_state->open.erase(dialog); }

private:
    struct State {
        std::function<void(wxDialog*)> action;
        std::set<wxDialog*> open;
    };
    std::shared_ptr<State> m_state;
};

class ResourceManagerWiringTest : public LibraryTest {
protected:
    std::string work = testsupport::MakeTempDir("rmwiring");
    std::string user = work + "/user/";
    FakeOnlineService server;
    CResourceManagerDlg* dialog = nullptr;
    int bibleRefreshes = 0;
    wxString savedProfile;

    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        ASSERT_TRUE(server.Start());
        // The installation values live in a profile of the test's own.
        savedProfile = GetAppProfile().GetProfileName();
        GetAppProfile().SetProfileName(wxString::FromUTF8(work + "/Cantivo.ini"));
        ASSERT_TRUE(GetAppProfile().WriteProfileString("Resources", "WebHost", wxString::FromUTF8("http://" + server.Host())));
        ASSERT_TRUE(GetAppProfile().WriteProfileString("Resources", "PackPassword", kPackPassword));
        GetOptionsStorageHooks().RefreshBibleVersions = [this] { ++bibleRefreshes; };
        SetResourceManagerHooks(MakeResourceManagerHooks());
        dialog = new CResourceManagerDlg(nullptr);
        ConnectDownloadProgress(*dialog);
        dialog->SetUserDataFolder(wxString::FromUTF8(user));
    }
    void TearDown() override
    {
        if (dialog) dialog->Destroy();
        wxTheApp->ProcessIdle();
        SetResourceManagerHooks({});
        GetOptionsStorageHooks().RefreshBibleVersions = nullptr;
        GetAppProfile().SetProfileName(savedProfile);
        server.Stop();
        LibraryTest::TearDown();
    }
    std::string PackBytes(const std::string& name, const std::string& type, const std::vector<std::string>& res,
                          const std::vector<std::pair<std::string, std::string>>& files)
    {
        return ReadFile(MakePack(work, name + ".res", Description(name, type, res), files, kPackPassword));
    }
    std::vector<wxString> Messages()
    {
        std::vector<wxString> texts;
        for (const auto& box : MessageBoxTestMode::Shown()) texts.push_back(box.text);
        return texts;
    }
};

TEST_F(ResourceManagerWiringTest, OnlineListAndPacksComeFromTheServer)
{
    // No list on the server: the download's own text.
    dialog->OnOnline();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Failed to open Url");
    EXPECT_EQ(dialog->GetCurrentSource(), CResourceManagerDlg::SOURCE_ONLINE);
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_EQ(server.Requests().back().path, "/v4/resources2.xml");

    // A list whose root's first child is not "channel": no rows, the page's message.
    server.Answer("/v4/resources2.xml", {200, "<rss><item/><channel><item><title>T</title><link>http://h/t.res</link>"
                                              "</item></channel></rss>"});
    MessageBoxTestMode::Clear();
    dialog->OnOnline();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Unable to get information about online content.");
    EXPECT_EQ(dialog->GetOnlinePage()->GetList()->GetItemCount(), 0);

    // A Bible pack (no product test online), a pack the server does not have, and a file
    // that is no archive at all: both of the last two have failed.
    const std::string base = "http://" + server.Host();
    server.Answer("/packs/kjv.res", {200, PackBytes("English", "BIBLES_ENGLISH", {"Bibles\\KJV.db"}, {{"KJV.db", "KJV"}})});
    server.Answer("/packs/plain.res", {200, "not a pack"});
    server.Answer("/v4/resources2.xml",
                  {200, "<rss><channel>"
                        "<item><title>English</title><link>" + base + "/packs/kjv.res</link><description>KJV</description></item>"
                        "<item><title>Gone</title><link>" + base + "/packs/gone.res</link></item>"
                        "<item><title>Plain</title><link>" + base + "/packs/plain.res</link></item>"
                        "</channel></rss>"});
    MessageBoxTestMode::Clear();
    dialog->OnOnline();
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(dialog->GetOnlinePage()->GetList()->GetItemCount(), 3);
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    dialog->WaitForWorker();
    EXPECT_EQ(ReadFile(user + "V4/Bible Library/English/KJV.db"), "KJV");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "Failed installation of the next resource(s):\nGone\nPlain");
    // The installer's end step rebuilt the Bible list and refreshed the quick Bible deck.
    EXPECT_GE(bibleRefreshes, 1);
}

TEST_F(ResourceManagerWiringTest, ClosingDuringAPackDownloadAbortsIt)
{
    // The server's two threads may still be closing the earlier connections when the
    // download's request comes, so it can be taken only after this body ended: what the
    // answer reads is shared with it, and a late request is let through at once.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto packRequests = std::make_shared<std::atomic<int>>(0);
    server.AnswerWith([release, packRequests, host = server.Host()](const SeenRequest& request) {
        if (request.path == "/v4/resources2.xml")
            return FakeReply{200, "<rss><channel><item><title>Slow</title><link>http://" + host +
                                      "/slow.res</link></item></channel></rss>"};
        // The first request only asks the length; the download's body comes only when
        // the test lets it.
        const bool body = ++*packRequests > 1;
        for (int i = 0; body && !*release && i < 1000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return FakeReply{200, std::string(100000, 'x')};
    });
    dialog->OnOnline();
    dialog->OnSelectAll(true);
    dialog->OnInstall();
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetProgressCaption()->GetLabel() == "Downloading archive:"; }));
    const auto start = std::chrono::steady_clock::now();
    dialog->OnClose();
    const bool beforeTheBody = !*release;
    *release = true;
    EXPECT_TRUE(beforeTheBody);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    EXPECT_FALSE(dialog->IsInstalling());
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(fs::exists(user + "Cantable Library"));
}

TEST_F(ResourceManagerWiringTest, SongsPackIsImportedIntoTheOpenLibrary)
{
    OpenNewLibrary();
    auto* main = new wxFrame(nullptr, wxID_ANY, "main");
    wxTheApp->SetTopWindow(main);
    std::vector<int> changes;
    main->Bind(EVT_SONG_LIBRARY_CHANGED, [&](wxCommandEvent& e) { changes.push_back(e.GetInt()); });
    const wxString source = MakeSourceLibrary(dir + "/Hymns.db", true, {{"H-1", "Abide With Me", "", false, {}},
                                                                       {"H-2", "Be Thou My Vision", "", false, {}}});
    const std::string pack = MakePack(work, "songs.res", Description("Hymns", "SONGS", {"Old\\Hymns.db"}),
                                      {{"Hymns.db", ReadFile(source.utf8_string())}}, kPackPassword);
    int results = 0;
    {
        // The import asks nothing but shows its own options and results.
        AnswerModals answerer([&](wxDialog* modal) {
            if (auto* options = dynamic_cast<CImportCVDataDlg*>(modal)) {
                options->RunImportWithFlag();
            } else if (auto* shown = dynamic_cast<CImpexResult*>(modal)) {
                ++results;
                shown->EndModal(wxID_OK);
            }
        });
        dialog->SelectOtherPack(wxString::FromUTF8(pack));
        dialog->OnInstall();
        dialog->WaitForWorker();
    }
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs WHERE Title IN ('Abide With Me','Be Thou My Vision')"), 2);
    EXPECT_EQ(results, 1);
    // The refresh notice, and no success message after songs.
    EXPECT_EQ(Messages(), (std::vector<wxString>{"Please wait, while Songs database is being refreshed."}));
    PumpUntil([&] { return !changes.empty(); });
    EXPECT_EQ(changes, (std::vector<int>{2}));
    // The database went into a private folder that is gone again.
    EXPECT_FALSE(fs::exists(user + "Cantable Library/Old/Hymns.db"));
    wxTheApp->SetTopWindow(nullptr);
    main->Destroy();
}

TEST_F(ResourceManagerWiringTest, OverwriteWarningForAllFiles)
{
    auto packWith = [&](const std::string& content) {
        return MakePack(work, "pics" + content + ".res", Description("Pics", "PICS", {"a.jpg", "b.jpg", "c.jpg"}),
                        {{"a.jpg", content}, {"b.jpg", content}, {"c.jpg", content}}, kPackPassword);
    };
    auto install = [&](const std::string& pack, int answer, std::vector<wxString>& asked) {
        // The user ticks "Do this action for all files" and answers.
        DialogAnswerer answerer(
            answer, [](wxDialog* modal) { return dynamic_cast<CWarningDlg*>(modal) != nullptr; },
            [&](wxDialog* modal) {
                auto* warning = static_cast<CWarningDlg*>(modal);
                asked.push_back(warning->m_strMessage);
                warning->GetCheckBox()->SetValue(true);
            });
        dialog->SelectOtherPack(wxString::FromUTF8(pack));
        dialog->OnInstall();
        dialog->WaitForWorker();
    };
    std::vector<wxString> asked;
    install(packWith("one"), wxID_OK, asked);
    EXPECT_TRUE(asked.empty());
    // No, for all files: every later file of the run stays, one question.
    install(packWith("two"), wxID_CANCEL, asked);
    EXPECT_EQ(asked, (std::vector<wxString>{"File a.jpg already exists. Overwrite file?"}));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_EQ(ReadFile(user + "Cantable Library/" + name), "one");
    // The answer belongs to one run: the next asks again; Yes for all overwrites them all.
    asked.clear();
    install(packWith("three"), wxID_OK, asked);
    EXPECT_EQ(asked.size(), 1u);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_EQ(ReadFile(user + "Cantable Library/" + name), "three");
}

TEST_F(ResourceManagerWiringTest, TheServiceOpensTheDialogOnTheUserDataFolder)
{
    InstallResourceManagerService();
    wxString folder;
    bool webHostRead = false;
    AnswerModals answerer([&](wxDialog* modal) {
        auto* shown = dynamic_cast<CResourceManagerDlg*>(modal);
        if (!shown) return;
        folder = shown->GetUserPage()->GetFolder();
        webHostRead = GetResourceManagerHooks().installation.webHost == "http://" + server.Host();
        shown->OnClose();
    });
    EXPECT_EQ(GetAppServices().ShowResourceManager(wxString::FromUTF8(work + "/data/")), ServiceStatus::Done);
    EXPECT_EQ(folder, wxString::FromUTF8(work + "/data/"));
    EXPECT_TRUE(webHostRead);
}

} // namespace
