#include "model/MacroReplacer.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr size_t kBlockSize = 4096;
// "$(" and up to 14 bytes of name: at this state one more byte ends the token.
constexpr int kLongestTokenState = 16;

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

void CMacroReplacer::SetMacro(const wxString& key, const wxString& value)
{
    m_macros[key.utf8_string()] = value.utf8_string();
}

template <class Read, class Write>
bool CMacroReplacer::Scan(Read read, Write write) const
{
    bool replaced = false;
    std::string token;
    int state = 0;
    char block[kBlockSize];
    for (;;) {
        const size_t count = read(block, sizeof block);
        if (count == 0)
            break;
        size_t plainStart = 0;
        for (size_t i = 0; i < count;) {
            const char c = block[i];
            if (state == 0) {
                if (c == '$') {
                    write(block + plainStart, i - plainStart);
                    token.assign(1, '$');
                    state = 1;
                    plainStart = i + 1;
                }
                ++i;
                continue;
            }
            if (state == 1) {
                if (c == '(') {
                    token += c;
                    state = 2;
                    plainStart = ++i;
                    continue;
                }
            } else if (c == ')') {
                token += c;
                const auto macro = m_macros.find(token);
                if (macro != m_macros.end() && !macro->second.empty()) {
                    write(macro->second.data(), macro->second.size());
                    replaced = true;
                } else {
                    // A token of another program's macro stays in the user's file.
                    write(token.data(), token.size());
                }
                token.clear();
                state = 0;
                plainStart = ++i;
                continue;
            } else if (state < kLongestTokenState) {
                token += c;
                ++state;
                plainStart = ++i;
                continue;
            }
            // Not a macro after all: the bytes go out as they were and this byte is
            // looked at again as plain text.
            write(token.data(), token.size());
            token.clear();
            state = 0;
            plainStart = i;
        }
        if (state == 0)
            write(block + plainStart, count - plainStart);
    }
    if (!token.empty())
        write(token.data(), token.size());
    return replaced;
}

bool CMacroReplacer::CopyReplacing(std::FILE* input, std::FILE* output) const
{
    bool writeFailed = false;
    const bool replaced = Scan([input](char* buffer, size_t size) { return std::fread(buffer, 1, size, input); },
                               [output, &writeFailed](const char* data, size_t size) {
                                   if (size && std::fwrite(data, 1, size, output) != size)
                                       writeFailed = true;
                               });
    if (writeFailed || std::ferror(input))
        throw std::runtime_error("Can not create output file.");
    return replaced;
}

bool CMacroReplacer::CopyReplacing(const std::string& input, std::string& output) const
{
    size_t position = 0;
    output.clear();
    return Scan(
        [&](char* buffer, size_t size) {
            const size_t count = std::min(size, input.size() - position);
            std::memcpy(buffer, input.data() + position, count);
            position += count;
            return count;
        },
        [&output](const char* data, size_t size) { output.append(data, size); });
}

bool CMacroReplacer::RewriteFile(const wxString& path) const
{
    std::string target = path.utf8_string();
    // A link keeps pointing at the file it names; that file is the one rewritten.
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    FilePtr input(std::fopen(target.c_str(), "rb"));
    if (!input)
        throw std::runtime_error("Can not open input file.");

    // Most reads find nothing to replace: those leave the file alone, without a
    // temporary file or a flush to the disk.
    std::string bytes;
    char block[kBlockSize];
    for (size_t count; (count = std::fread(block, 1, sizeof block, input.get())) > 0;)
        bytes.append(block, count);
    if (std::ferror(input.get()))
        throw std::runtime_error("Can not open input file.");
    input.reset();
    std::string replacedBytes;
    if (!CopyReplacing(bytes, replacedBytes))
        return true;

    // The new text goes beside the file and is renamed over it once it is on the disk;
    // what a killed rewrite leaves there is removed by the next write of the file.
    if (!WriteFileAtomically(wxString::FromUTF8(target), replacedBytes))
        throw std::runtime_error("Can not create output file.");
    return true;
}
