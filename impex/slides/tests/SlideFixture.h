// The slide import's presentation for the tests: a flat ODP written by hand (a title,
// a text box whose text begins "Text Box: ", shapes named "Graphic 3", "Picture 2" and
// "pic 4", two text shapes whose top order differs from their shape order, a picture
// behind text, a hidden slide), converted by LibreOffice to ".pptx" and ".ppt" once per
// build and shared by the test processes.
#pragma once

#include "media/office/tests/OfficeFixtures.h"

#include <filesystem>
#include <string>

namespace slidetest {

inline std::filesystem::path Converted(const std::string& extension, std::string& error)
{
    return officetest::ConvertedFixture(
        extension, error, std::filesystem::path(CANTIVO_SOURCE_DIR) / "impex/slides/tests/data/import-slides.fodp");
}

} // namespace slidetest
