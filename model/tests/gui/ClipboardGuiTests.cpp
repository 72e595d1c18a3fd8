// The program's clipboard formats seen by a second process under the same display.
#include "model/CommentItem.h"
#include "model/SectionItem.h"
#include "model/gui/ItemClipboardGui.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// Environment variable that both marks the reading process and carries the path of the file it
// writes to.
const char* const kChildOutput = "CANTIVO_CLIPBOARD_CHILD_OUT";

} // namespace

// Runs only inside the child process: reads the clipboard and writes what it found.
TEST(ClipboardChild, ReadScriptFromClipboard)
{
    wxString out;
    if (!wxGetEnv(kChildOutput, &out))
        GTEST_SKIP() << "runs as the reading process only";
    std::ofstream file(out.ToStdString());
    CMainItemArray list;
    if (!PasteItemsFromClipboard(list)) {
        // An explicit word tells an unreadable clipboard apart from a child that never got this
        // far.
        file << "none";
        return;
    }
    for (CItem* item : list) {
        // One line per top-level cue, with "+" and the number of children for a section.
        file << item->GetCueType() << ':' << static_cast<CMainItem*>(item)->Title.utf8_string();
        if (auto* section = dynamic_cast<CSectionItem*>(item))
            file << '+' << section->Children.GetSize();
        file << '\n';
    }
    list.DeleteAll();
}

TEST(Clipboard, ScriptReadableBySecondProcess)
{
    // The reading process must not start a further child of its own.
    if (wxGetEnv(kChildOutput, nullptr))
        GTEST_SKIP();
    CMainItemArray items;
    auto comment = std::make_unique<CCommentItem>();
    // The accent and the dash show that text beyond ASCII survives the trip between the processes.
    comment->Title = wxString::FromUTF8("Bienvenida — día");
    items.Add(comment.release());
    auto section = std::make_unique<CSectionItem>();
    section->Title = "Songs";
    section->Index = 1;
    auto child = std::make_unique<CCommentItem>();
    child->Index = 2;
    section->InsertChild(child.release());
    items.Add(section.release());
    ASSERT_TRUE(CopyItemsToClipboard(items));
    // The cues are gone before the child asks, so the clipboard has to hold its own data and not
    // pointers to them.
    items.DeleteAll();
    EXPECT_TRUE(ClipboardHasItems());

    const std::string out = testsupport::MakeTempDir("clip") + "/child.txt";
    wxExecuteEnv env;
    // A given environment replaces the inherited one, so it starts as a full copy. Without it the
    // child would lose settings such as the display it must share.
    wxGetEnvMap(&env.env);
    env.env[kChildOutput] = out;
    const wxString self = wxStandardPaths::Get().GetExecutablePath();
    // The child is this same test program, limited to the reading test.
    const char* argv[] = {nullptr, "--gtest_filter=ClipboardChild.*", nullptr};
    const std::string selfPath = self.ToStdString();
    argv[0] = selfPath.c_str();
    auto* process = new wxProcess();
    bool ended = false;
    int exitCode = -1;
    process->Bind(wxEVT_END_PROCESS, [&](wxProcessEvent& e) {
        ended = true;
        exitCode = e.GetExitCode();
        e.Skip();   // an end notice left untaken lets the process object delete itself
    });
    // The clipboard owner must keep serving requests while the child reads.
    const long pid = wxExecute(argv, wxEXEC_ASYNC, process, &env);
    ASSERT_GT(pid, 0);
    // The limit keeps a hanging child from blocking the test run; it is killed below.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // Yielding serves the child's clipboard requests and also delivers the end event that sets
        // the flag. A plain wait would leave both sides stuck.
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!ended)
        wxProcess::Kill(static_cast<int>(pid), wxSIGKILL);
    ASSERT_TRUE(ended);
    EXPECT_EQ(exitCode, 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    // Cue type 6 is the comment and 10 the section, whose single child is counted but not listed.
    EXPECT_EQ(text.str(), "6:Bienvenida — día\n10:Songs+1\n");
    wxTheClipboard->Clear();
}
