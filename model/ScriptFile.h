// The two forms of a script file. The XML form (version 40 and 30, ".cvk"): a 38-byte
// UTF-8 declaration, then the document "Cantivo_Document" with the version, the flags
// and one flat "CueN%d" element per cue. The binary form (versions 25, 20, 11, 10):
// the framework archive with the tag "QLS1".."QLS4" or "QLB1".."QLB4".
#pragma once

#include "model/Item.h"
#include "platform/AtomicFile.h"

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <string_view>

extern const char* const kScriptXmlDeclaration;   // the 38 bytes that open an XML script

// Two-way exchange of a cue list under the root "Cantivo_Document" of the document
// (which must exist when saving). Loading appends the cues flat (children of sections
// follow their section) and raises the archive exception for a refused file.
void ExchangeCueListXml(pugi::xml_document& doc, bool save, CMainItemArray& cues, int32_t& version,
                        int32_t& locked, int32_t& packed, const wxString& mediaFolder);
// Reads the cues of an XML script from its bytes one cue element at a time, each parsed
// on its own in a small document that the next one reuses, so a large script never
// stands in memory as one parsed document: the same cues, version and flags as a parse
// of the whole file and ExchangeCueListXml. False, with nothing added and the bytes
// unchanged, when the bytes do not split plainly into the root's elements (a doctype, a
// root with attributes, text beside the elements, a cue that does not parse or is
// refused, ...), or inside another read's XmlReadIndexScope: the whole-document read
// decides those.
bool ReadCueListXmlByElement(std::string_view bytes, CMainItemArray& cues, int32_t& version, int32_t& locked,
                             int32_t& packed, const wxString& mediaFolder);
// The same read as ReadCueListXmlByElement with the file read a piece at a time, so the
// file never stands in memory whole: the same cues, version and flags, and false, with
// nothing added and nothing set, where that read would be false, where the file holds a
// byte an XML file may not hold, a head element after a cue, or cannot be read to its end.
bool ReadCueListXmlInPieces(const FilePieceReader& read, CMainItemArray& cues, int32_t& version, int32_t& locked,
                            int32_t& packed, const wxString& mediaFolder, size_t pieceBytes = 1024 * 1024);
// Reads a document that holds exactly one cue into `cue` itself, which must be of the
// cue's type; beforeReading runs just before the first field is read. Raises for a
// refused document or another type (`cue` then possibly part read); false, with nothing
// read, when the document holds another number of cues.
bool ReadOnlyCueXml(pugi::xml_document& doc, CMainItem& cue, const std::function<void()>& beforeReading);
// The whole XML file; raises on failure.
std::string WriteScriptXml(const CMainItemArray& cues, int32_t version, int32_t locked, int32_t packed);
// The same bytes handed to `out` in blocks of some tens of kilobytes while the cues are
// written; raises on failure (what was handed over is then no whole file).
void WriteScriptXml(pugi::xml_writer& out, const CMainItemArray& cues, int32_t version, int32_t locked,
                    int32_t packed);
// Parses the bytes of an XML script, with the recovery of stray control characters in a
// version 4 file. False when the bytes are no script in XML form.
bool ParseScriptXml(const std::string& bytes, pugi::xml_document& doc);
// Bytes a strict XML reader refuses: control characters other than tab and line ends,
// and broken UTF-8 as the framework's converter judges it (lead and continuation bytes
// are checked; overlong three- and four-byte forms and encoded surrogates pass). Such a
// file goes through the recovery instead.
bool HasForbiddenXmlBytes(std::string_view bytes);
// Parses XML bytes; when they do not parse but begin (ignoring case) with head, the rest
// is mended (0x01 and 0x0C become blanks, 0x0B a line feed, 0x1F is dropped when
// dropUnitSeparators) and parsed again after head. False when neither parses.
bool ParseXmlWithRecovery(const std::string& bytes, const std::string& head, bool dropUnitSeparators,
                          pugi::xml_document& doc);

// Two-way exchange with a binary archive (the archive's direction). Storing writes the
// tag chosen by the extension of fileName ("box": "QLB4", else "QLS4" and an empty
// name) and every record at `version`; loading sets `version` from the tag and gives
// every cue fileTime as its creation and modification time.
void ExchangeCueListArchive(CArchive& ar, CMainItemArray& cues, int32_t& version, const wxString& fileName,
                            int64_t fileTime = 0);
// A video cue whose soundtrack is a file takes two places in the binary count.
bool CountsTwiceInBinaryScript(const CItem* item);
