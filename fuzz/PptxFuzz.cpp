// Presentation packages as the slide-show cues read them: any bytes are refused or read
// without a crash, and a package is never unpacked beyond what its size allows.
#include "fuzz/FuzzTarget.h"
#include "media/office/PptxReader.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto path = fuzztarget::WriteInput("input.pptx", data, size);
    PptxShow show;
    std::string error;
    ReadPptxShow(path, show, &error);
    return 0;
}
