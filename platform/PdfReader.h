// PDF documents through the PDF module, opened the first time a document is asked for, so
// that a start (and every run without a PDF cue) maps none of the renderer's libraries.
#pragma once

#include "platform/PdfModule.h"

#include <memory>
#include <string>

// Null when the file cannot be read as a PDF document or the module is missing.
std::unique_ptr<pdfmodule::IDocument> OpenPdfFile(const std::string& utf8Path);
// The document reads bytes in place: they must outlive it.
std::unique_ptr<pdfmodule::IDocument> OpenPdfBytes(const std::string& bytes);

// Whether the module has been opened in this run.
bool IsPdfModuleLoaded();
