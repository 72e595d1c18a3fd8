/*
 * Reads size, frame rate and frame count from the start of a Flash movie, and keeps the player
 * folder and the still maker in two file-wide variables. A path goes through ReadFlashMovieInfo,
 * which loads the first bytes, to ParseFlashMovieHeader, which unpacks them if needed, and on to
 * ParseBody, which decodes the fields. The two variables are set and read without a lock.
 */
#include "media/FlashCues.h"

#include "platform/SpecialFolders.h"

#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/mstream.h>
#include <wx/zstream.h>

#include <vector>

namespace {

wxString g_playerFolder;
FlashStillMaker g_stillMaker;

// The player's loader; the folder is the player only with it.
constexpr char kPlayerScript[] = "ruffle.js";

// Bits of the header's frame rectangle, most significant first.
class BitReader {
public:
    BitReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}
    bool Read(int count, uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (m_bit / 8 >= m_size)
                return false;
            value = (value << 1) | ((m_data[m_bit / 8] >> (7 - m_bit % 8)) & 1u);
            ++m_bit;
        }
        return true;
    }
    bool ReadSigned(int count, int32_t& value)
    {
        uint32_t raw = 0;
        if (!Read(count, raw))
            return false;
        // Extends the sign when the top bit of the field is set: the three bits 101 are 5, and 5
        // with all higher bits set is -3. A field of zero bits gives 0.
        value = count > 0 && (raw >> (count - 1)) & 1u ? int32_t(raw | ~((1u << count) - 1u)) : int32_t(raw);
        return true;
    }
    size_t BytesUsed() const { return (m_bit + 7) / 8; }

private:
    const unsigned char* m_data;
    size_t m_size;
    size_t m_bit = 0;
};

// The header after the first eight bytes: frame rectangle, frame rate, frame count.
bool ParseBody(const unsigned char* body, size_t size, FlashMovieInfo& info)
{
    BitReader bits(body, size);
    uint32_t n = 0;
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    // The first five bits give the width in bits of each of the four numbers that follow, so at
    // most 31, which keeps the shifts in ReadSigned within range.
    if (!bits.Read(5, n) || !bits.ReadSigned(int(n), xMin) || !bits.ReadSigned(int(n), xMax) ||
        !bits.ReadSigned(int(n), yMin) || !bits.ReadSigned(int(n), yMax))
        return false;
    // The next field starts on a whole byte: with 15-bit numbers the rectangle takes 5 + 60 = 65
    // bits, so 9 bytes.
    const size_t at = bits.BytesUsed();
    if (at + 4 > size)
        return false;
    // Fixed point with the fraction in the first byte: the bytes 128 and 12 mean 12.5.
    info.frameRate = body[at + 1] + body[at] / 256.0;
    info.frames = body[at + 2] | (body[at + 3] << 8);
    // Twips: 20 to the pixel.
    info.width = (xMax - xMin) / 20;
    info.height = (yMax - yMin) / 20;
    return true;
}

} // namespace

wxString FlashThumbnailKey(int piconMark, int layoutType2)
{
    return wxString::Format("%d_%d", piconMark, layoutType2 != 0 ? 1 : 0);
}

bool ParseFlashMovieHeader(const unsigned char* data, size_t size, FlashMovieInfo& info)
{
    info = FlashMovieInfo();
    if (size < 9 || data[1] != 'W' || data[2] != 'S')
        return false;
    if (data[0] == 'F')
        return ParseBody(data + 8, size - 8, info);
    if (data[0] != 'C')
        return false;
    // The rectangle, rate and count lie in the first bytes of the compressed part.
    wxMemoryInputStream packed(data + 8, size - 8);
    wxZlibInputStream unpacked(packed, wxZLIB_ZLIB);
    // The longest rectangle takes 5 + 4 * 31 = 129 bits, so 17 bytes; with the 4 bytes after it
    // that is 21, which fits. LastRead tells ParseBody how many were really unpacked.
    unsigned char head[32] = {};
    unpacked.Read(head, sizeof head);
    return ParseBody(head, unpacked.LastRead(), info);
}

bool ReadFlashMovieInfo(const wxString& path, FlashMovieInfo& info)
{
    info = FlashMovieInfo();
    wxFile file;
    if (!wxFileExists(path) || !file.Open(path))
        return false;
    // Enough for the header of any movie, compressed or not.
    std::vector<unsigned char> head(512);
    // A failed read gives a negative count, so the sign is tested before the cast to size_t.
    const ssize_t got = file.Read(head.data(), head.size());
    return got > 0 && ParseFlashMovieHeader(head.data(), size_t(got), info);
}

int MakeSilentFlashCopy(const wxString& sourcePath, const wxString& outputPath)
{
    return wxFileExists(sourcePath) && wxCopyFile(sourcePath, outputPath, true) ? 1 : 0;
}

wxString FlashPlayerFolder()
{
    // Looked up on each call, so player files that arrive while the program runs are found. A
    // folder set by hand must hold the script too.
    const wxString folder = g_playerFolder.empty() ? GetProgramFolder() + "/flashplayer" : g_playerFolder;
    return wxFileExists(folder + "/" + kPlayerScript) ? folder : wxString();
}

void SetFlashPlayerFolder(const wxString& folder)
{
    g_playerFolder = folder;
}

void SetFlashStillMaker(FlashStillMaker maker)
{
    g_stillMaker = std::move(maker);
}

// The function is empty until one is installed, so test it before calling.
const FlashStillMaker& TheFlashStillMaker()
{
    return g_stillMaker;
}
