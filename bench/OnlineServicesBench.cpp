// The song services' work apart from the network's own time: a SongSelect page of 100
// results fetched from a service on loopback and made into rows, 10,000 request
// signatures, and an organisation of 50 service types of 20 plans made into source lines.
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"
#include "online/PlanningCenter.h"
#include "online/RemoteCertificate.h"
#include "online/SecretStore.h"
#include "online/SongSelect.h"
#include "online/tests/FakeOnlineService.h"

#include <wx/filename.h>
#include <wx/init.h>

#include <cstdio>
#include <string>

namespace {

// Result i gets song number 100000 + i and ID "id" + i, so no two rows are alike. The total says
// 1000 although the page holds 100, as for the first page of a longer search.
std::string SongSelectPage()
{
    std::string xml = "<SongSearchResults><TotalResults>1000</TotalResults><Results>";
    for (int i = 0; i < 100; ++i)
        xml += "<Result><HasLyrics>true</HasLyrics><Authors><Author>Author A</Author><Author>Author B</Author></Authors>"
               "<Title>Song title " +
               std::to_string(i) + "</Title><SongNumber>" + std::to_string(100000 + i) + "</SongNumber><ID>id" +
               std::to_string(i) + "</ID></Result>";
    return xml + "</Results></SongSearchResults>";
}

// The verdict rests on the median alone; the worst time is printed but not judged, so one slow run
// does not miss the limit.
void Report(const char* what, const benchtiming::Timing& timing, double limit)
{
    std::printf("%-58s median %8.2f ms  worst %8.2f ms  (limit %.0f ms) %s\n", what, timing.median, timing.worst, limit,
                benchverdict::AtMost(timing.median, limit));
}

} // namespace

// Sets up a certificate, a secret store and a loopback service in a private folder, then measures
// three jobs in turn. Only the first goes through the service; the other two work on values made
// in memory. Set-up failures return 1 before anything is timed.
int main()
{
    wxInitializer init;
    const wxString folder = wxFileName::CreateTempFileName("onlinebench");
    // CreateTempFileName leaves an empty file behind, which has to go before a folder can take its
    // name. Mode 0700 keeps the folder to the current user.
    wxRemoveFile(folder);
    wxMkdir(folder, 0700);
    const std::string certificate = (folder + "/service.pem").utf8_string();
    if (!EnsureRemoteCertificate(wxString::FromUTF8(certificate), "benchhost", {"127.0.0.1"})) {
        std::fprintf(stderr, "no certificate\n");
        return 1;
    }
    SetSecretStore(std::make_unique<CFileSecretStore>(folder + "/secrets"));
    // The service presents this same certificate, so naming it as the client's CA file lets the
    // loopback connection be verified. It must exist before Start is called with it.
    GetOnlineTransportOptions().caFile = certificate;

    FakeOnlineService service;
    if (!service.Start(certificate)) {
        std::fprintf(stderr, "no service\n");
        return 1;
    }
    service.Answer("/v1/songs/find/", {200, SongSelectPage()});
    COAuthClient client;
    client.Configure(0, {wxString::FromUTF8(service.Host()), "KEY", "SECRET"});
    // The tokens are set directly, so no sign-in takes part in the measurement.
    client.accessToken = "AT";
    client.accessTokenSecret = "AS";
    Report("SongSelect page of 100 results into rows (loopback)", benchtiming::Measure(20, [&] {
               int next = 0;
               // Rows and position start afresh in each run, so the check for 100 counts one page
               // only. A wrong count is reported on stderr and leaves the timing and the verdict
               // as they are.
               std::vector<std::unique_ptr<CSongListEntry>> rows;
               CSongSelectSearch::FirstPage(client, "grace", next, {}, rows);
               if (rows.size() != 100)
                   std::fprintf(stderr, "rows: %zu\n", rows.size());
           }),
           20);

    // The limit is for the whole batch: 100 ms over 10,000 signatures allows 10 microseconds each,
    // including a new nonce and timestamp for every request.
    Report("10,000 request signatures", benchtiming::Measure(5, [] {
               for (int i = 0; i < 10000; ++i)
                   SignOAuthRequest("GET", "api.example.com", "/v1/songs/find/",
                                    SignedGetParameters("KEY", MakeOAuthNonce(), MakeOAuthTimestamp(), "TOKEN", 100, i,
                                                        "grace"),
                                    "SECRET", "TOKENSECRET");
           }),
           100);

    std::string organization = "<organization><service-types>";
    for (int i = 0; i < 50; ++i)
        organization += "<service-type><id>" + std::to_string(i) + "</id><name>Type " + std::to_string(i) +
                        "</name></service-type>";
    organization += "</service-types></organization>";
    std::string plans = "<plans>";
    for (int i = 0; i < 20; ++i)
        plans += "<plan><plan-title>Plan " + std::to_string(i) + "</plan-title><dates>May " + std::to_string(i + 1) +
                 "</dates><id>" + std::to_string(1000 + i) + "</id></plan>";
    plans += "</plans>";
    // Converted once, outside the clock, whereas the organisation text is converted again in every
    // timed run.
    const wxString plansReply = wxString::FromUTF8(plans);
    // The callback stands in for the network and returns the same 20 plans whatever it is asked
    // for, so the time is that of reading the XML and building the lines.
    Report("organisation of 50 service types of 20 plans into lines", benchtiming::Measure(20, [&] {
               std::vector<PlanningCenterSourceLine> lines;
               ReadOrganizationLines(wxString::FromUTF8(organization), "3;17;",
                                     [&](const std::string&) { return plansReply; }, nullptr, lines);
           }),
           30);
    // The service is stopped before the folder with its certificate is deleted.
    service.Stop();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return benchverdict::ExitCode();
}
