// The remote script document written while the script view rebuilds its rows: exact
// bytes of small hand-built scripts, pages and hidden pages, escaping, the name after a
// save, the write left pending while a reader holds the files, and readers during many
// rewrites.
#include "frame/RemoteScript.h"
#include "frame/ReportViewCore.h"

#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// Page 0's label holds an ampersand and angle brackets, so a label written without escaping would
// show up in the file; the other pages answer a plain "2".
class LabelledLyric : public CLyricItem {
public:
    wxString GetPageLabel(int page, bool) const override { return page == 0 ? wxString("A & <B>") : wxString("2"); }
};

class RemoteScriptTest : public ::testing::Test {
protected:
    RemoteScriptTest()
    {
        // CreateTempFileName creates an empty file to reserve the name, so that file has to go
        // before a folder can take its place.
        folder = wxFileName::CreateTempFileName("remote");
        wxRemoveFile(folder);
        wxMkdir(folder);
        // The tests append file names directly to the folder, so it has to end in a slash.
        folder += "/";
        // The first callable says whether the script is written at all, the second where. Both
        // outlive this statement and the second captures the fixture, which is why the destructor
        // replaces them.
        TheRemoteScript().SetSettings({[] { return true; }, [this] { return folder; }});
        core.SetDocument(&doc);
        doc.SetTitle("Sunday");
    }
    // The settings are cleared first because they capture this fixture. The folder is removed
    // recursively since script.xml may still be in it.
    ~RemoteScriptTest() override
    {
        TheRemoteScript().SetSettings({});
        doc.DeleteContents();
        wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    }
    // Takes a cue fresh from new and puts it into the section's children, or at the top level
    // without a section. With CueNameType 1 the title serves as the cue's name, as OneTextCue
    // asserts.
    template <class T>
    T* Add(T* cue, int32_t uid, const wxString& title, CSectionItem* section = nullptr)
    {
        cue->UniqueNumber = uid;
        cue->CueNameType = 1;
        cue->Title = title;
        if (section)
            section->InsertChild(cue);
        else
            doc.Cues.Add(cue);
        doc.RenumberCues();
        return cue;
    }
    // The result of the read is not looked at, so a test that expects no file asks wxFileExists
    // instead.
    std::string File()
    {
        std::string bytes;
        ReadWholeFile(folder + "script.xml", bytes);
        return bytes;
    }
    // Wraps the expected body in the fixed head and tail for the title "Sunday". There is no white
    // space between elements, because the comparisons are byte for byte; an empty body stands for
    // a script without cues.
    static std::string Doc(const std::string& body)
    {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Cantivo_Control><Script><ScriptName>Sunday</ScriptName>" + body +
               "</Script></Cantivo_Control>";
    }

    wxString folder;
    CMainScriptDoc doc;
    CReportViewCore core;
};

// A reader that holds the files lock from its start until release() is called.
class HoldingReader {
public:
    // Returns once the thread has the lock. Without the wait at the end, a test could rebuild
    // before the reader holds the files and the write would go through.
    HoldingReader()
        : m_thread([this] {
              TheRemoteScript().FilesLock().AcquireReaderLock(0);
              m_holding = true;
              while (!m_release)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              TheRemoteScript().FilesLock().ReleaseReaderLock();
          })
    {
        while (!m_holding)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HoldingReader() { Release(); }
    // May be called twice, by the test and again by the destructor; joinable() keeps the second
    // call from joining a finished thread. Once it returns, the lock has been given back.
    void Release()
    {
        m_release = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Declared before m_thread, since members are initialised in this order and the thread uses
    // both flags as soon as it starts.
    std::atomic<bool> m_holding{false}, m_release{false};
    std::thread m_thread;
};

TEST_F(RemoteScriptTest, OneTextCue)
{
    CTextItem* cue = Add(new CTextItem, 4, "A & B");
    ASSERT_EQ(cue->GetName(), "A & B");
    core.RebuildRows();
    const std::string disable = cue->CanFire() ? "0" : "1";
    EXPECT_EQ(File(), Doc("<Cue><Name>A &amp; B</Name><UID>4</UID><Type>0</Type><Content></Content>"
                          "<Preview>4.jpg</Preview><Disable>" + disable + "</Disable></Cue>"));
    // Skipped: not playable now.
    cue->Skip = 1;
    core.RebuildRows();
    EXPECT_NE(File().find("<Disable>1</Disable>"), std::string::npos);
}

TEST_F(RemoteScriptTest, PagesLeaveOutHiddenBlanksAndNameThePreviewsBySlide)
{
    auto* lyric = Add(new CLyricItem, 9, "Hymn");
    lyric->Slides.RemoveAll();
    // A blank slide with a nonzero Sub is a hidden page, here slide 1 of three.
    CVerse hidden(SlideBlank);
    hidden.Sub = 1;
    lyric->Slides.Add(CVerse(SlideVerse));
    lyric->Slides.Add(hidden);
    lyric->Slides.Add(CVerse(SlideVerse));
    auto* single = Add(new CLyricItem, 10, "One");
    single->Slides.RemoveAll();
    single->Slides.Add(CVerse(SlideVerse));
    core.RebuildRows();
    const std::string file = File();
    // The page UID counts the pages written, while the preview keeps the slide index: slides 0 and
    // 2 become UIDs 0 and 1 with previews 9_0.jpg and 9_2.jpg.
    EXPECT_NE(file.find("<UID>0</UID><Type>-1</Type>"), std::string::npos);
    EXPECT_NE(file.find("<Preview>9_0.jpg</Preview></Page>"), std::string::npos);
    EXPECT_NE(file.find("<UID>1</UID><Type>-1</Type>"), std::string::npos);
    EXPECT_NE(file.find("<Preview>9_2.jpg</Preview></Page>"), std::string::npos);
    EXPECT_EQ(file.find("9_1.jpg"), std::string::npos);
    EXPECT_EQ(file.find("<UID>2</UID><Type>-1</Type>"), std::string::npos);
    // A cue with one page has no page elements.
    const size_t one = file.find("<UID>10</UID>");
    // Searching from npos would find nothing and let the next check pass for the wrong reason.
    // This cue is the last one, so the rest of the file belongs to it.
    ASSERT_NE(one, std::string::npos);
    EXPECT_EQ(file.find("<Page>", one), std::string::npos);
}

TEST_F(RemoteScriptTest, PageLabelsAreEscapedFormFeedAndVerticalTabKeptAsEntities)
{
    auto* lyric = Add(new LabelledLyric, 5, "x");
    lyric->Slides.RemoveAll();
    lyric->Slides.Add(CVerse(SlideVerse));
    lyric->Slides.Add(CVerse(SlideVerse));
    core.RebuildRows();
    EXPECT_NE(File().find("<Page><Name>A &amp; &lt;B&gt;</Name>"), std::string::npos);
    // Form feed becomes &feed; and vertical tab &page;, while carriage return and line feed pass
    // through unchanged.
    EXPECT_EQ(EscapeRemoteXmlText(wxString("\"'\f\v\r\n")), "&quot;&apos;&feed;&page;\r\n");
}

TEST_F(RemoteScriptTest, EmptySectionAndASaveUnderANewName)
{
    Add(new CSectionItem, 3, "Intro");
    core.RebuildRows();
    EXPECT_EQ(File(), Doc("<Section><Name>Intro</Name><UID>3</UID><Type>10</Type><Content></Content><Preview></Preview>"
                          "</Section>"));
    // The name becomes the file name with its extension but without the folder.
    TheRemoteScript().UpdateRemoteScriptName(false, "/tmp/x/Evening.cantivo");
    const std::string file = File();
    EXPECT_NE(file.find("<ScriptName>Evening.cantivo</ScriptName><Section>"), std::string::npos);
    EXPECT_TRUE(file.ends_with("</Section></Script></Cantivo_Control>"));
    // The closing tags are 9 + 18 = 27 characters long, so finding them first at size - 27 shows
    // that they occur once and nothing of the old text follows.
    EXPECT_EQ(file.find("</Script></Cantivo_Control>"), file.size() - 27);
}

TEST_F(RemoteScriptTest, NothingWrittenWithTheServerOff)
{
    TheRemoteScript().SetSettings({[] { return false; }, [this] { return folder; }});
    Add(new CTextItem, 4, "A");
    core.RebuildRows();
    EXPECT_FALSE(wxFileExists(folder + "script.xml"));
}

TEST_F(RemoteScriptTest, AReaderHoldingTheFilesLeavesTheWritePendingWithoutWaiting)
{
    Add(new CTextItem, 4, "First");
    core.RebuildRows();
    const std::string first = File();
    HoldingReader reader;
    // The title changes after the reader has the lock, so this rebuild has something new to write
    // but cannot write it.
    static_cast<CMainItem*>(doc.Cues.GetAt(0))->Title = "Second";
    core.RebuildRows();
    EXPECT_TRUE(TheRemoteScript().IsWritePending());
    EXPECT_FALSE(TheRemoteScript().RetryPendingWrite());
    EXPECT_EQ(File(), first);
    reader.Release();
    // The retry alone brings the new title to the file; no further rebuild is needed.
    EXPECT_TRUE(TheRemoteScript().RetryPendingWrite());
    EXPECT_NE(File().find("Second"), std::string::npos);
}

TEST_F(RemoteScriptTest, ANewScriptEmptiesTheFolderAtOnceOrOnceTheReaderHasGone)
{
    for (const bool readerHolds : {false, true}) {
        SCOPED_TRACE(readerHolds ? "a reader holds the files" : "free");
        Add(new CTextItem, 4, "Old");
        core.RebuildRows();
        ASSERT_TRUE(WriteFileAtomically(folder + "4_0.jpg", std::string("picture")));
        std::optional<HoldingReader> reader;
        if (readerHolds)
            reader.emplace();
        TheRemoteScript().UpdateRemoteScriptName(true, wxString());
        // With no reader the picture is already gone; with one it must stay until the lock is
        // free.
        EXPECT_EQ(wxFileExists(folder + "4_0.jpg"), readerHolds);
        if (readerHolds) {
            EXPECT_TRUE(TheRemoteScript().IsWritePending());
            // Destroying the reader joins its thread, so the lock is free by the time of the
            // retry.
            reader.reset();
            EXPECT_TRUE(TheRemoteScript().RetryPendingWrite());
        }
        EXPECT_FALSE(wxFileExists(folder + "4_0.jpg"));
        EXPECT_FALSE(wxFileExists(folder + "script.xml"));
        EXPECT_FALSE(TheRemoteScript().IsWritePending());
        // The next rebuild writes the new script's document.
        doc.DeleteContents();
        core.RebuildRows();
        EXPECT_EQ(File(), Doc(""));
    }
}

TEST_F(RemoteScriptTest, AReaderNeverSeesAPartialFileOverManyRewrites)
{
    for (int i = 0; i < 40; ++i)
        Add(new CTextItem, 100 + i, wxString::Format("Cue %d", i));
    core.RebuildRows();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, bad{0};
    std::thread reader([&] {
        while (!done) {
            CReaderLockScope scope(TheRemoteScript().FilesLock(), 1000);
            std::string bytes;
            // A read counts only if the lock was obtained within the timeout and the file could be
            // read.
            if (scope.IsHeld() && ReadWholeFile(folder + "script.xml", bytes)) {
                ++reads;
                if (!bytes.starts_with("<?xml") || !bytes.ends_with("</Script></Cantivo_Control>"))
                    ++bad;
            }
        }
    });
    for (int i = 0; i < 1000; ++i) {
        // Titles run from 1 to 300 characters and the letter alternates, so the document keeps
        // changing in length as well as content.
        static_cast<CMainItem*>(doc.Cues.GetAt(i % 40))->Title = wxString(i % 2 ? 'x' : 'y', 1 + i % 300);
        core.RebuildRows();
        // A rebuild that meets the reader's lock leaves its write pending; this gives it another
        // chance.
        TheRemoteScript().RetryPendingWrite();
    }
    done = true;
    reader.join();
    // Without a single successful read, the zero count of bad files would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(bad, 0);
}

} // namespace
