// What the program needs of a presentation in the Office Open XML form (.pptx): per
// slide the text of each shape and the hidden flag, the number of the first slide and
// whether the show loops. Read with libzip and pugixml, never run.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <string>
#include <vector>

struct PptxSlide {
    // The text of every top-level shape that has some, in drawing order: paragraphs
    // joined by CR, a line break inside a paragraph as a vertical tab (0x0B).
    std::vector<wxString> ShapeTexts;
    bool Hidden = false;
};

struct PptxShow {
    std::vector<PptxSlide> Slides;
    int FirstSlideNumber = 1;
    bool Loop = false;
};

// False, with the reason in error, when the file is no readable presentation package.
bool ReadPptxShow(const std::filesystem::path& path, PptxShow& show, std::string* error = nullptr);

// Writes a copy of the package in which no slide is hidden (for exporters that leave
// hidden slides out). False when the copy cannot be made.
bool WriteUnhiddenPptxCopy(const std::filesystem::path& path, const std::filesystem::path& copy);
