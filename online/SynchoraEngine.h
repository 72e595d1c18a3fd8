// The Synchora station: a receive thread listens to the controller's announcements on
// the multicast group 239.254.1.2, port 777; the engine turns each new announcement into
// the station's state (mode 2), a watchdog drops that state when the announcements stop,
// and a TCP sender carries text messages back to the controller on port 779.
//
// Binding port 777 needs the capability CAP_NET_BIND_SERVICE, which the install gives
// the program; without it the receive thread logs why and the station stays off.
#pragma once

#include "online/SocketComm.h"
#include "online/Synchora.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

inline constexpr const char* kSynchoraGroup = "239.254.1.2";
inline constexpr int kSynchoraWatchdogTimerId = 777;
inline constexpr int kSynchoraWatchdogMs = 3000;
// Byte 1 of the header frames the payload length, so a text message goes out with at
// most this many bytes.
inline constexpr size_t kSynchoraMaxMessageBytes = 255;
// The most of an answer the sender keeps, whatever count the controller announces.
inline constexpr uint32_t kSynchoraMaxAnswerBytes = 64u * 1024u;

// Where the station listens and sends; tests put it on the loopback interface and free
// ports, and shorten the pauses.
struct SynchoraStationSeam {
    uint16_t port = 777;
    // The interface on which the group is joined; "0.0.0.0": any.
    std::string interfaceAddress = "0.0.0.0";
    wxString controllerService = "779";
    // The receive thread's pause after each datagram, and the watchdog's second look.
    uint32_t pauseMs = 500;
};
SynchoraStationSeam& GetSynchoraStationSeam();

// The values the receive thread shares with the user-interface thread.
struct SynchoraStationCounters {
    // The sequence number of the last announcement passed on.
    std::atomic<uint32_t> lastSequence{0};
    // -1: nothing received since the last reset; else the datagrams being handled.
    std::atomic<int> activity{-1};
};
SynchoraStationCounters& GetSynchoraStationCounters();

// Where the receive thread sends each announcement (the main window's queue); set by
// the application, empty while there is no main window.
void SetSynchoraNotify(CSocketComm::NotifyFunction notify);
// Starts the receive thread when "AllowConnect" is on; a second start while one runs
// returns at once. True when a thread runs afterwards.
bool StartSynchoraMulticastThread();
// Ends the receive thread (it sees the stop within 250 ms) and joins it.
void StopSynchoraMulticastThread();
bool IsSynchoraMulticastThreadRunning();

class CSynchoraSender : public CSocketComm {
public:
    CSynchoraSender() = default;
    void ResetAnswer();
    // Only a dotted IPv4 address is taken; an announced name is never looked up.
    bool SetControllerHost(const wxString& host);
    const wxString& GetControllerHost() const { return m_controllerHost; }
    // Completed answers since the start (tests).
    int GetAnswersDone() const { return m_answersDone; }
    uint32_t GetReceivedCount() const { return m_received; }

protected:
    void OnDataReceived(const uint8_t* data, int count) override;

private:
    std::atomic<uint32_t> m_received{0};
    uint32_t m_expected = 0;
    bool m_begun = false;
    std::vector<uint8_t> m_answer;
    // The first bytes of an answer until the 4 bytes of its count are there.
    std::vector<uint8_t> m_head;
    std::atomic<int> m_answersDone{0};
    wxString m_controllerHost;
};

class CSynchoraEngine : public CSocketComm {
public:
    // What an accepted state does to the windows, and the watchdog's timer.
    struct Windows {
        // The state's Message and CurrentOrderIndex, after the mode and the last state
        // text were updated.
        std::function<void(const wxString& message, int currentOrderIndex)> stateAccepted;
        // Kills and starts the main window's timer 777 with the period.
        std::function<void(int periodMs)> restartWatchdog;
    };

    CSynchoraEngine() = default;
    ~CSynchoraEngine() override;
    void SetWindows(Windows windows) { m_windows = std::move(windows); }

    // The main window's handling of sync data: kind 999 is a state announcement.
    void OnServiceMessage(int kind, const CSynchoraBuffer* buffer);
    // Timer 777.
    void OnWatchdogTimer();
    // Mode 0 closes the engine's connections.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // One message to the controller: kind 22 with the text (cut to 255 bytes), 23 with
    // none. False unless the station is in mode 2 with the option on, and when the
    // message did not leave in full.
    bool SendMessage(int kind, size_t payloadLength, const char* payload);
    const wxString& GetProfileId() const { return m_profileId; }
    const wxString& GetLastStateText() const { return m_lastStateText; }
    void ClearLastStateText() { m_lastStateText.clear(); }
    CSynchoraSender& GetSender() { return m_sender; }

private:
    wxString m_lastStateText;
    int m_mode = 0;
    wxString m_profileId;
    CSynchoraSender m_sender;
    Windows m_windows;
};

// The application's one engine.
CSynchoraEngine& GetSynchoraEngine();
