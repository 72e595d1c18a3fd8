// Replacing "$(NAME)" macros inside a file's bytes, used to point the media paths of
// template files at this machine's user data folder.
#pragma once

#include <wx/string.h>

#include <cstdio>
#include <map>
#include <string>

class CMacroReplacer {
public:
    // Enters or replaces one macro; the key is the whole token, "$(" + name + ")". Keys
    // and values are kept in UTF-8, the encoding of the files they are written into.
    void SetMacro(const wxString& key, const wxString& value);

    // Rewrites the file with every known macro replaced: through a temporary file in
    // the same folder renamed over it (WriteFileAtomically), so a failure or a kill
    // never leaves half a file. A file in which nothing is replaced is not touched (its
    // modification time stays). Throws std::runtime_error "Can not open input file."
    // or "Can not create output file.". Returns true.
    bool RewriteFile(const wxString& path) const;

    // Copies input to output with the macros replaced; true when at least one macro
    // was replaced. A token that names no macro of the table (or one of more than 14
    // bytes, or an unfinished one) is copied as it is.
    bool CopyReplacing(std::FILE* input, std::FILE* output) const;
    // The same over bytes in memory.
    bool CopyReplacing(const std::string& input, std::string& output) const;

private:
    template <class Read, class Write>
    bool Scan(Read read, Write write) const;
    std::map<std::string, std::string> m_macros;
};
