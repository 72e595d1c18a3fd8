// A DVD video volume (a drive or a VIDEO_TS folder) as a stream of the mixer. The DVD
// reader walks the disc's programme chains and hands its blocks to the pipeline, which demuxes
// the programme stream and decodes the video and the chosen audio stream. libdvdnav
// cannot switch its own streams, so the choice of audio is made at the demuxer; every
// repositioning (title, time, bookmark) restarts the pipeline at the new place. Each
// source has its own navigator.
#pragma once

#include "modules/stagevid/dvdreader/DvdReader.h"
#include "modules/stagevid/MultigraphSession.h"

#include <array>
#include <atomic>
#include <mutex>

// Whether GStreamer has an element for each need (a need lists alternatives by factory
// name). A disc needs the programme-stream demuxer and an MPEG-2 video decoder.
bool DvdDecodersPresent(const std::vector<std::vector<std::string>>& needs);
const std::vector<std::vector<std::string>>& DvdDecoderNeeds();
constexpr HRESULT VFW_E_DVD_DECNOTENOUGH = MakeHResult(0x8004027B);

class CDvdSubgraph : public CVMR9Subgraph {
public:
    ~CDvdSubgraph() override;
    bool IsDVD() const override { return true; }
    HRESULT BuildAndRender(const wxString& path, CVideoMixer* wizard) override;
    HRESULT Stop() override;
    HRESULT Seek(int64_t position) override;
    HRESULT GetPositions(int64_t* current, int64_t* stop) override;
    int64_t GetDuration() override;
    HRESULT SetPlaySpan(int64_t start, int64_t finish) override;
    bool IsPlaySpanEnd() override;
    bool GetImageAt(LONG positionMs, BYTE** image) override;
    HRESULT PlayDVDTitle(LONG title, LONG audioStream, LONG subpictureStream) override;
    bool LoadDVDBookmark(const wxString& path) override;

    // The position as a bookmark would keep it.
    bool SaveState(CDvdBookmarkState& state);
    // The audio stream the demuxer plays (after the >7 rule) and whether subpictures show.
    LONG SelectedAudioStream() const { return m_audioStream; }
    bool SubpicturesOn() const { return m_subpictureOn; }
    LONG SelectedSubpictureStream() const { return m_subpictureStream; }
    uint32_t LastSeekTimecode() const { return m_lastTimecode; }

private:
    CMediaPipeline::StreamSource DiscStream();
    // Restarts the pipeline at the navigator's new place, keeping the running state.
    HRESULT Restart();
    // Repositions with the pipeline closed, then restarts it.
    template <class Move>
    HRESULT Reposition(Move move);
    bool WantPad(const std::string& padName) const;
    // Called after each read: once the read position reaches the play span's finish, the
    // source posts a notice so that the control's pump asks whether the span has ended.
    void NoticeProgress();

    CDvdReader m_reader;
    wxString m_source;
    LONG m_audioStream = 0;
    LONG m_subpictureStream = -1;
    bool m_subpictureOn = false;
    uint32_t m_lastTimecode = 0;
    // The span finish in 100-ns units as the reading thread sees it (0: none), and
    // whether the read position already passed it since the last repositioning.
    std::atomic<int64_t> m_noticeFinish{0};
    std::atomic<bool> m_finishNoticed{false};
};
