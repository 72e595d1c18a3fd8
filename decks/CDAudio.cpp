/*
 * Drives a CD through command texts: each operation fills the alias into a template, sends it to
 * the device and reads the result code and any answer text. Open() comes first, because the alias
 * that all other commands carry is empty until then. Queries return 0, false or an empty text when
 * the device reports an error, and the code itself stays in m_lastError.
 */
#include "decks/CDAudio.h"

namespace {

// Spaces at both ends are dropped. A text that is not wholly a number counts as 0.
long ToLong(wxString text)
{
    long value = 0;
    return text.Trim().Trim(false).ToLong(&value) ? value : 0;
}

} // namespace

// "03:25:40" gives 3 * 60 + 25 = 205. Missing characters count as 0, so an empty answer gives 0.
int ParseCDTimeAnswer(const wxString& answer)
{
    const long minutes = ToLong(answer.Mid(0, 2));
    const long seconds = ToLong(answer.Mid(3, 2));
    return static_cast<int>(minutes * 60 + seconds);
}

// Closing sends commands, so the device must outlive the player.
CCDAudio::~CCDAudio()
{
    Close();
}

wxString CCDAudio::BuildCommand(const wxString& templ, const wxString& inner) const
{
    wxString text = templ;
    const size_t first = text.find("%s");
    if (first == wxString::npos)
        return text;
    text.replace(first, 2, m_alias);
    if (!inner.empty()) {
        // The search resumes behind the inserted alias. The inner text goes in unformatted, so its
        // "%d" is still there for the caller's wxString::Format.
        const size_t second = text.find("%s", first + m_alias.length());
        if (second != wxString::npos)
            text.replace(second, 2, inner);
    }
    return text;
}

uint32_t CCDAudio::Send(const wxString& command, wxString* answer)
{
    wxString text;
    const uint32_t result = m_device.SendCommand(command, text);
    if (answer)
        *answer = text;
    return result;
}

wxString CCDAudio::Mode()
{
    wxString answer;
    m_lastError = Send(BuildCommand("status %s mode wait"), &answer);
    // The empty text on failure matches neither "playing" nor "paused".
    return m_lastError ? wxString() : answer;
}

uint32_t CCDAudio::Open(const wxString& drive)
{
    if (!m_alias.empty()) {
        if (IsPlaying() || IsPaused())
            Stop(true);
        Send(BuildCommand("close %s"));
    }
    // Set before the result is known: the open command itself names the alias.
    m_alias = "CD_" + drive;
    const wxString command = wxString::Format("open %s: type cdaudio alias %s shareable wait", drive, m_alias);
    const uint32_t result = Send(command);
    if (result) {
        m_lastError = result;
        return result;
    }
    m_open = 1;
    return 0;
}

void CCDAudio::Close()
{
    if (m_alias.empty() || !IsReady())
        return;
    if (IsPaused() || IsPlaying())
        Send(BuildCommand("stop %s"));
    Send(BuildCommand("close %s"));
    m_open = 0;
}

bool CCDAudio::IsMediaPresent()
{
    wxString answer;
    m_lastError = Send(BuildCommand("status %s media present"), &answer);
    return m_lastError == 0 && answer == "true";
}

bool CCDAudio::IsReady()
{
    wxString answer;
    m_lastError = Send(BuildCommand("status %s mode wait"), &answer);
    // The code must be tested too, as a failed query's empty answer also differs from "not ready".
    return m_lastError == 0 && answer != "not ready";
}

bool CCDAudio::IsPlaying()
{
    return Mode() == "playing";
}

bool CCDAudio::IsPaused()
{
    return Mode() == "paused";
}

uint32_t CCDAudio::Play()
{
    // A missing disc is no error for the caller: nothing is sent and 0 comes back.
    if (!IsMediaPresent())
        return 0;
    m_lastError = Send(BuildCommand("play %s"));
    return m_lastError;
}

uint32_t CCDAudio::Pause()
{
    m_lastError = Send(BuildCommand("pause %s wait"));
    return m_lastError;
}

uint32_t CCDAudio::Stop(bool rewind)
{
    if (!IsMediaPresent())
        return 0;
    m_lastError = Send(BuildCommand("stop %s"));
    // A stop alone keeps the position, so rewinding takes a seek of its own.
    if (m_lastError == 0 && rewind)
        m_lastError = Send(BuildCommand("seek %s to start"));
    return m_lastError;
}

uint32_t CCDAudio::SeekToTrack(int track)
{
    m_lastError = Send(BuildCommand("set %s time format tmsf"));
    if (m_lastError)
        return m_lastError;
    // In tmsf the first field is the track: track 3 on sr0 sends "seek CD_sr0 to 03:00:00:00
    // wait".
    const wxString seek = wxString::Format(BuildCommand("seek %s to %s wait", "%02d:00:00:00"), track);
    m_lastError = Send(seek);
    if (m_lastError)
        return m_lastError;
    // SeekTo() sends minutes first, so the format returns to msf once the seek has worked.
    m_lastError = Send(BuildCommand("set %s time format msf"));
    return m_lastError;
}

uint32_t CCDAudio::SeekTo(int seconds)
{
    // 205 seconds become "03:25:00".
    const wxString seek = wxString::Format(BuildCommand("seek %s to %s wait", "%02d:%02d:00"), seconds / 60, seconds % 60);
    m_lastError = Send(seek);
    return m_lastError;
}

int CCDAudio::GetPositionSeconds()
{
    if (!IsMediaPresent())
        return 0;
    wxString answer;
    m_lastError = Send(BuildCommand("status %s position"), &answer);
    return m_lastError ? 0 : ParseCDTimeAnswer(answer);
}

int CCDAudio::GetCurrentTrack()
{
    wxString answer;
    m_lastError = Send(BuildCommand("status %s current track"), &answer);
    return m_lastError ? 0 : static_cast<int>(ToLong(answer));
}

int CCDAudio::GetTrackCount()
{
    wxString answer;
    m_lastError = Send(BuildCommand("status %s number of tracks"), &answer);
    return m_lastError ? 0 : static_cast<int>(ToLong(answer));
}

int CCDAudio::GetTrackStartSeconds(int track)
{
    wxString answer;
    const wxString command = wxString::Format(BuildCommand("status %s position track %s", "%d"), track);
    m_lastError = Send(command, &answer);
    return m_lastError ? 0 : ParseCDTimeAnswer(answer);
}

int CCDAudio::GetTrackLengthSeconds(int track)
{
    if (!IsMediaPresent())
        return 0;
    wxString answer;
    m_lastError = Send(BuildCommand("status %s length track ") + wxString::Format("%d", track), &answer);
    return m_lastError ? 0 : ParseCDTimeAnswer(answer);
}
