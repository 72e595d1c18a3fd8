// The discovery responder from loopback: the exact request is answered to the sender's
// address and port with the web server's port; anything else gets nothing; a tick reads
// everything waiting, so a flood of junk never hides a search.
#include "frame/Discovery.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plays the searching app: a UDP socket on loopback that sends a datagram and waits for the reply.
// Port 0 lets the system choose a free port; a fixed one shows to which port the answer goes. Pass
// it by reference, since a copy would close the same descriptor a second time.
class Client {
public:
    explicit Client(int port = 0)
    {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // The result is kept instead of checked here, so that a test wanting a fixed port can skip
        // itself when the port is taken.
        m_bound = bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // 300000 microseconds are 0.3 s. Without this limit recv would block for good in the tests
        // that expect no reply.
        timeval timeout{0, 300000};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~Client() { close(m_socket); }
    bool Bound() const { return m_bound; }
    void Send(int port, const std::string& bytes)
    {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // A timeout, an error and an empty datagram give the same empty string, so a test reads "" as
    // "no reply within 0.3 s".
    std::string Receive()
    {
        char buffer[256];
        const ssize_t n = recv(m_socket, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

private:
    int m_socket = -1;
    bool m_bound = false;
};

// Waits 20 ms so that what was just sent is queued at the responder's socket before the test polls
// it.
void Settle() { usleep(20000); }

// Starts a responder on a port the system picks and reads the number back, so the tests need no
// fixed listening port.
class DiscoveryTest : public ::testing::Test {
protected:
    DiscoveryTest()
    {
        // Fixed answers for port and name make the whole reply predictable:
        // "CVComputerName:choir-pc:8080".
        responder.SetWebPort([] { return 8080; });
        responder.SetHostName([] { return wxString("choir-pc"); });
        EXPECT_TRUE(responder.StartDiscoveryListener(0));
        port = responder.BoundPort();
    }
    CDiscoveryResponder responder;
    int port = 0;
};

TEST_F(DiscoveryTest, TheRequestIsAnsweredToTheSendersPortWithTheWebPort)
{
    Client client(50000);
    if (!client.Bound())
        GTEST_SKIP() << "port 50000 is taken on this machine";
    client.Send(port, "Hello from Zephon!");
    Settle();
    responder.PollDiscoverySocket();
    EXPECT_EQ(client.Receive(), "CVComputerName:choir-pc:8080");
}

TEST_F(DiscoveryTest, OtherDatagramsGetNothing)
{
    Client client;
    // Near misses of the 18-byte request: a newline added, the literal's closing zero byte sent
    // along (19 bytes), another case, the last character missing, and a datagram far longer than
    // the request.
    for (const std::string& bytes : {std::string("Hello from Zephon!\n"), std::string("Hello from Zephon!", 19),
                                     std::string("hello from zephon!"), std::string("Hello from Zephon"),
                                     std::string(2000, 'H')}) {
        client.Send(port, bytes);
        Settle();
        responder.PollDiscoverySocket();
        EXPECT_EQ(client.Receive(), "") << bytes.size();
    }
}

TEST_F(DiscoveryTest, OneTickAnswersEveryRequestBehindTheJunk)
{
    // Separate sockets show who was answered. The 100 junk datagrams go first, so a single poll
    // must read past them to reach both requests.
    Client junk, first, second;
    for (int i = 0; i < 100; ++i)
        junk.Send(port, "junk " + std::to_string(i));
    first.Send(port, "Hello from Zephon!");
    second.Send(port, "Hello from Zephon!");
    Settle();
    responder.PollDiscoverySocket();
    EXPECT_EQ(first.Receive(), "CVComputerName:choir-pc:8080");
    EXPECT_EQ(second.Receive(), "CVComputerName:choir-pc:8080");
    EXPECT_EQ(junk.Receive(), "");
    responder.PollDiscoverySocket();   // nothing left: returns at once
}

TEST_F(DiscoveryTest, ASearchIsAnsweredWhileTwoHundredJunkDatagramsASecondArrive)
{
    std::atomic<bool> stop{false};
    // A pause of 5000 microseconds gives at most 200 datagrams a second, with lengths running from
    // 1 to 900 bytes.
    std::thread flood([&] {
        Client junk;
        for (int i = 0; !stop; ++i) {
            junk.Send(port, std::string(static_cast<size_t>(1 + i % 900), 'x'));
            usleep(5000);
        }
    });
    Client client;
    int answered = 0;
    for (int round = 0; round < 5; ++round) {
        client.Send(port, "Hello from Zephon!");
        for (int tick = 0; tick < 2; ++tick) {   // within two ticks of the frame timer
            usleep(CDiscoveryResponder::kTimerMs * 1000);
            responder.PollDiscoverySocket();
        }
        if (client.Receive() == "CVComputerName:choir-pc:8080")
            ++answered;
    }
    // The thread uses locals of this test by reference and must be joined before they go;
    // destroying a joinable std::thread ends the program.
    stop = true;
    flood.join();
    EXPECT_EQ(answered, 5);
}

TEST_F(DiscoveryTest, ClosedSocketAnswersNothingAndATakenPortFails)
{
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    CDiscoveryResponder other;
    int splashHidden = 0;
    other.SetBeforeStartBox([&] { ++splashHidden; });
    // The fixture's responder still holds this port, so the second bind fails.
    EXPECT_FALSE(other.StartDiscoveryListener(port));
    EXPECT_FALSE(other.IsOpen());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "ERROR binding in the server socket");
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type, unsigned(MB_OK));
    EXPECT_EQ(splashHidden, 1);
    MessageBoxTestMode::Clear();
    responder.CloseDiscoverySocket();
    EXPECT_FALSE(responder.IsOpen());
    responder.PollDiscoverySocket();
    EXPECT_EQ(CDiscoveryResponder::MakeReply("pc", 443), "CVComputerName:pc:443");
}

// A reply too long for a datagram cannot be sent: no box on the operator's screen, one
// line in the log for the searches that fail alike, and the ticks go on answering.
TEST_F(DiscoveryTest, AReplyThatCannotBeSentIsLoggedOnceAndNeverShown)
{
    std::vector<wxString> lines;
    responder.SetLog([&](const wxString& line) { lines.push_back(line); });
    // 70000 characters exceed the 65507 bytes that an IPv4 UDP datagram can carry, so sending the
    // reply fails.
    responder.SetHostName([] { return wxString(70000, 'a'); });
    Client client;
    for (int i = 0; i < 3; ++i)
        client.Send(port, "Hello from Zephon!");
    Settle();
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    responder.PollDiscoverySocket();
    // A fourth failure, now in a second poll: still one line, so the log is held back across ticks
    // and not just within one.
    client.Send(port, "Hello from Zephon!");
    Settle();
    responder.PollDiscoverySocket();
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].StartsWith("Remote app discovery: reply to 127.0.0.1 not sent")) << lines[0];

    // Once a reply goes again, the next failure is logged anew.
    responder.SetHostName([] { return wxString("pc"); });
    client.Send(port, "Hello from Zephon!");
    Settle();
    responder.PollDiscoverySocket();
    EXPECT_EQ(client.Receive(), CDiscoveryResponder::MakeReply("pc", 8080));
    responder.SetHostName([] { return wxString(70000, 'a'); });
    client.Send(port, "Hello from Zephon!");
    Settle();
    responder.PollDiscoverySocket();
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

} // namespace
