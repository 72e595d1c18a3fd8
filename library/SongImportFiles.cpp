/*
 * Polls a song file until its writer has finished, and turns the first bytes of a text file into a
 * string. The two jobs share no state, so a caller that needs both has to wait first and read
 * afterwards. ReadSongTextFile fetches the bytes and hands them to DecodeSongText, which picks the
 * encoding from the bytes alone.
 */
#include "library/SongImportFiles.h"

#include "platform/CodePage.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr size_t kMaxTextBytes = 10000;

// Links are followed, but a folder or device at the path counts as no file, so the waiting goes on
// as if nothing were there.
bool StatOf(const wxString& path, struct stat& st)
{
    return ::stat(path.utf8_str(), &st) == 0 && S_ISREG(st.st_mode);
}

wxString DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Going through uint8_t keeps bytes from 0x80 up from being sign-extended before the
        // shift. An odd last byte is dropped by the loop's limit.
        const auto a = uint8_t(bytes[i]), b = uint8_t(bytes[i + 1]);
        units.push_back(char16_t(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    wxString text;
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        text += wxUniChar(c);
    }
    return text;
}

} // namespace

bool WaitForSongFile(const wxString& path, const std::function<void(int)>& sleep)
{
    const auto pause = [&sleep] {
        if (sleep)
            sleep(50);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    struct stat st {};
    bool exists = StatOf(path, st);
    for (int i = 0; i < 100 && !exists; ++i) {
        pause();
        exists = StatOf(path, st);
    }
    if (!exists) return false;
    // No share modes here: a writer is done when the file stands still over one step.
    for (int i = 0; i < 40; ++i) {
        pause();
        struct stat now {};
        // A file gone for a moment uses up a step, and the last values seen stay the ones to
        // compare with.
        if (!StatOf(path, now)) continue;
        const bool still = now.st_size == st.st_size && now.st_mtim.tv_sec == st.st_mtim.tv_sec &&
                           now.st_mtim.tv_nsec == st.st_mtim.tv_nsec;
        st = now;
        if (still) break;
    }
    return true;
}

wxString DecodeSongText(std::string_view bytes)
{
    if (bytes.size() > kMaxTextBytes) bytes = bytes.substr(0, kMaxTextBytes);
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE) return DecodeUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF) return DecodeUtf16(bytes.substr(2), true);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes = bytes.substr(3);
    // A cut at 10,000 bytes may split the last character: valid up to there is enough.
    for (size_t trim = 0; trim < 4 && trim <= bytes.size(); ++trim) {
        // Up to three bytes are given up, because a UTF-8 character has at most four and a cut
        // leaves at most three of them.
        const std::string_view head = bytes.substr(0, bytes.size() - trim);
        if (IsStrictUtf8(head)) return wxString::FromUTF8(head.data(), head.size());
        if (bytes.size() < kMaxTextBytes) break;
    }
    return DecodeWindows1252(bytes);
}

bool ReadSongTextFile(const wxString& path, wxString& text)
{
    FILE* f = std::fopen(path.utf8_str(), "rb");
    if (!f) return false;
    std::string bytes(kMaxTextBytes, '\0');
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (n == 0) return false;
    bytes.resize(n);
    text = DecodeSongText(bytes);
    return true;
}
