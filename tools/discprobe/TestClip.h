// The test clip the tool carries inside itself (a short MPEG-1 system stream made when
// the tool is built), written to a private temporary file for playing.
#pragma once

#include <cstddef>
#include <string>

// Writes the clip to a new temporary file ("CVO" prefix) and records its path; false
// when the tool was built without a clip (the empty file stays, to be deleted at exit).
bool ExtractTestClip();
// The same with other bytes (tests): data may be null with size 0.
bool ExtractClip(const unsigned char* data, size_t size);
// The recorded path; empty when none.
const std::string& TestClipPath();
// Deletes the file when a path is recorded and forgets it.
void DeleteTestClip();
