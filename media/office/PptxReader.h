// What the program needs of a presentation in the Office Open XML form (.pptx): per
// slide the text of each shape and the hidden flag, the number of the first slide and
// whether the show loops. Read with libzip and pugixml, never run.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <functional>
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

// Office shape types of a slide's shapes, mapped from the slide's elements.
enum : int {
    kShapeAutoShape = 1, kShapeChart = 3, kShapeGroup = 6, kShapeEmbeddedOle = 7, kShapeLine = 9,
    kShapeLinkedOle = 10, kShapeLinkedPicture = 11, kShapePicture = 13, kShapePlaceholder = 14,
    kShapeMedia = 16, kShapeTextBox = 17, kShapeTable = 19, kShapeCanvas = 20, kShapeDiagram = 21,
};

// A top-level shape of a slide: its type (a text shape p:sp is a placeholder, a text box
// or another shape; p:pic a picture or media; p:graphicFrame a chart, diagram, OLE
// object or table; p:cxnSp a line; p:grpSp a group), its name, its top in EMU and its
// text as ShapeTexts has it.
struct PptxShape {
    int Type = kShapeAutoShape;
    wxString Name;
    double Top = 0;
    bool HasText = false;
    wxString Text;
};

struct PptxSlideShapes {
    std::vector<PptxShape> Shapes;
    bool Hidden = false;
};

// Every slide's top-level shapes in drawing order. False, with the reason, when the file
// is no readable presentation package.
bool ReadPptxSlideShapes(const std::filesystem::path& path, std::vector<PptxSlideShapes>& slides,
                         std::string* error = nullptr);

// Writes a copy of the package in which every slide keeps only the top-level shapes
// whose type `keep` accepts. False when the copy cannot be made.
bool WritePptxCopyKeepingShapes(const std::filesystem::path& path, const std::filesystem::path& copy,
                                const std::function<bool(int type)>& keep);
