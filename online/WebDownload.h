// Downloads one address into a private temporary file on the caller's worker thread and
// reports progress to a window. The file goes with the object.
#pragma once

#include <wx/event.h>
#include <wx/string.h>

#include <atomic>
#include <cstdint>

// Posted after every chunk: GetExtraLong() the bytes read so far, GetInt() the length the
// server announced (0 none).
wxDECLARE_EVENT(EVT_WEBDOWNLOAD_PROGRESS, wxThreadEvent);
inline constexpr int WM_WEBDOWNLOAD_PROGRESS = 2027;

// "http://" in front of an address that names no scheme.
wxString AddHttpPrefix(const wxString& url);
// The bytes read at a time for an announced length.
size_t DownloadChunkSize(uint32_t contentLength);

class CWebDownload {
public:
    enum : int {
        ErrorNone = 0, ErrorNoConnection = 1, ErrorOpenUrl = 2, ErrorConnectionLost = 3, ErrorAborted = 4,
        ErrorWriteFailed = 5,   // the disk took no more (not a lost connection)
    };

    // Asks the length at once; a host that cannot be found or reached gives error 1.
    CWebDownload(const wxString& url, wxEvtHandler* notifyWindow);
    ~CWebDownload();
    CWebDownload(const CWebDownload&) = delete;
    CWebDownload& operator=(const CWebDownload&) = delete;

    uint32_t QueryContentLength();
    // Reads the whole resource into the target file; the finished flag.
    bool Download();
    bool IsFinished() const { return m_finished; }
    bool Succeeded() const { return m_errorCode == ErrorNone; }
    int GetErrorCode() const { return m_errorCode; }
    wxString GetErrorText() const;
    // From another thread while Download runs: it stops after the current chunk.
    void Abort();

    const wxString& GetTargetPath() const { return m_targetPath; }
    const wxString& GetUrl() const { return m_url; }
    uint32_t GetContentLength() const { return m_contentLength; }
    uint32_t GetBytesRead() const { return m_bytesRead; }

private:
    friend struct DownloadSink;
    wxString m_targetPath;
    wxString m_agent;
    wxString m_url;
    uint32_t m_contentLength = 0;
    bool m_finished = false;
    std::atomic<bool> m_abortRequested{false};
    std::atomic<int> m_errorCode{ErrorNone};
    std::atomic<uint32_t> m_bytesRead{0};
    wxEvtHandler* m_notifyWindow;
};
