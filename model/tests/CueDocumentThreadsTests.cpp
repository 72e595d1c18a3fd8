// The cue exchange's XML path on several threads at once: hand-made records of every cue
// kind, a script and a song's library document are read and composed again on each
// thread, and each thread must give the bytes one thread alone gives. scripts/tsan.sh
// runs these under ThreadSanitizer, which reports any state the threads share unguarded.
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/ScriptFile.h"
#include "base/XmlExchange.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ReadData(const std::string& relative)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(wxString(CANTIVO_TEST_DATA "/" + relative), bytes)) << relative;
    return bytes;
}

XmlExchangeContext Version40()
{
    XmlExchangeContext ctx;
    ctx.version = 40;
    return ctx;
}

std::unique_ptr<CMainItem> ReadRecord(const std::string& bytes)
{
    pugi::xml_document in;
    if (!ParseXmlDocument(in, bytes.data(), bytes.size()))
        return nullptr;
    return ReadItemXml("CueN0", in.child("Cantivo_Document"), Version40());
}

// A hand-made record's cue read and composed again.
std::string ComposeRecord(const std::string& bytes)
{
    std::unique_ptr<CMainItem> cue = ReadRecord(bytes);
    if (!cue)
        return "not read";
    pugi::xml_document out;
    cue->ExchangeXml("CueN0", true, out.append_child("Cantivo_Document"), Version40());
    return SerializeXmlDocument(out);
}

// A script read and written again through the cue list's exchange.
std::string ComposeScript(const std::string& bytes)
{
    pugi::xml_document doc;
    if (!ParseScriptXml(bytes, doc))
        return "not read";
    CMainItemArray cues;
    int32_t version = 0, locked = 0, packed = 0;
    ExchangeCueListXml(doc, false, cues, version, locked, packed, wxString());
    const std::string written = WriteScriptXml(cues, version, locked, packed);
    cues.DeleteAll();
    return written;
}

// A song's library document, read into another song that composes it again.
std::string ComposeSong(const CLyricItem& song)
{
    const std::string once = song.GetCueXmlUtf8();
    CLyricItem again;
    if (!again.LoadFromCueXmlUtf8(once))
        return "not read";
    return once + "\n" + again.GetCueXmlUtf8();
}

} // namespace

TEST(CueDocumentThreads, EveryThreadComposesTheBytesOfOneThreadAlone)
{
    struct Job {
        std::string name;
        std::function<std::string()> run;
    };
    std::vector<Job> jobs;
    for (const char* record : {"bible-cue", "comment", "image-cue", "key-cue", "loop-cue", "lyric-cue", "section",
                               "sound-cue", "text-cue", "video-cue"}) {
        const std::string bytes = ReadData(std::string("records/") + record + ".v40.xml");
        jobs.push_back({record, [bytes] { return ComposeRecord(bytes); }});
    }
    for (const char* script : {"sections_v40.cvk", "locked_v30.cvk"}) {
        const std::string bytes = ReadData(std::string("scripts/") + script);
        jobs.push_back({script, [bytes] { return ComposeScript(bytes); }});
    }
    std::unique_ptr<CMainItem> read = ReadRecord(ReadData("records/lyric-cue.v40.xml"));
    auto* song = dynamic_cast<CLyricItem*>(read.get());
    ASSERT_NE(song, nullptr);
    // One song shared by every thread, as a batch of songs is read while it is stored.
    jobs.push_back({"song document", [song] { return ComposeSong(*song); }});

    std::vector<std::string> alone;
    for (const Job& job : jobs) {
        alone.push_back(job.run());
        EXPECT_GT(alone.back().size(), 200u) << job.name << ": " << alone.back();
    }

    std::mutex lock;
    std::set<std::string> differing;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each thread starts elsewhere in the list, so different kinds meet.
            for (size_t round = 0; round < 6 * jobs.size(); ++round) {
                const size_t j = (round + t * 3) % jobs.size();
                if (jobs[j].run() != alone[j]) {
                    std::lock_guard guard(lock);
                    differing.insert(jobs[j].name);
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(differing.empty()) << *differing.begin();
}

TEST(CueDocumentThreads, CuesAReaderMakesAndDropsNeverReachTheDeletingHook)
{
    std::vector<const CItem*> deleted;
    struct Unhook {
        ~Unhook() { SetItemDeletingHook(nullptr); }
    } unhook;
    SetItemDeletingHook([&](const CItem* item) { deleted.push_back(item); });
    {
        CLyricItem song;
        CLyricItem source;
        source.SongTitle = "Private";
        ASSERT_TRUE(song.LoadFromCueXmlUtf8(source.GetCueXmlUtf8()));
        EXPECT_EQ(song.SongTitle, "Private");
        // The cue read from the document was copied into song and dropped unannounced.
        EXPECT_TRUE(deleted.empty());
        {
            CPrivateItemsScope scope;
            delete new CLyricItem;
        }
        EXPECT_TRUE(deleted.empty());
        // Another thread's scope leaves this thread's deletions announced.
        std::promise<void> entered;
        std::promise<void> finished;
        std::thread other([&] {
            CPrivateItemsScope scope;
            entered.set_value();
            finished.get_future().wait();
        });
        entered.get_future().wait();
        const CItem* announced = nullptr;
        {
            auto item = std::make_unique<CLyricItem>();
            announced = item.get();
        }
        finished.set_value();
        other.join();
        EXPECT_EQ(deleted, std::vector<const CItem*>{announced});
    }
    EXPECT_EQ(deleted.size(), 3u);   // and the two songs of the block
}
