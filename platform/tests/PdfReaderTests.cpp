#include "platform/PdfReader.h"

#include "testsupport/HandMadePdf.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Page 1: 300 x 400 points, its left half red, "Grace" written on it. Page 2: 200 x 100
// points shown a quarter turn round.
std::string TwoPages()
{
    using testsupport::HandMadePdf;
    using testsupport::PdfStream;
    return HandMadePdf({"<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 5 0 R"
                        " /Resources << /Font << /F1 6 0 R >> >> >>",
                        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Rotate 90 /Contents 7 0 R >>",
                        PdfStream("1 0 0 rg 0 0 150 400 re f BT /F1 24 Tf 160 200 Td (Grace) Tj ET"),
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                        PdfStream("")});
}

bool Mapped(const char* library)
{
    std::ifstream maps("/proc/self/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str().find(library) != std::string::npos;
}

TEST(PdfReader, TheRendererIsMappedOnlyOnceADocumentIsAskedFor)
{
    // Each test runs in a process of its own.
    EXPECT_FALSE(IsPdfModuleLoaded());
    EXPECT_FALSE(Mapped("libpoppler"));
    const std::string bytes = TwoPages();
    EXPECT_NE(OpenPdfBytes(bytes), nullptr);
    EXPECT_TRUE(IsPdfModuleLoaded());
    EXPECT_TRUE(Mapped("libpoppler"));
}

TEST(PdfReader, PagesTheirBoxesTextAndPicture)
{
    const std::string bytes = TwoPages();
    const std::unique_ptr<pdfmodule::IDocument> document = OpenPdfBytes(bytes);
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->IsLocked());
    ASSERT_EQ(document->PageCount(), 2);

    struct Box {
        int page;
        bool read;
        double width, height;
        bool turned;
    };
    for (const Box& want : {Box{0, true, 300, 400, false}, Box{1, true, 200, 100, true}, Box{2, false, 0, 0, false},
                            Box{-1, false, 0, 0, false}}) {
        double width = 0, height = 0;
        bool turned = false;
        ASSERT_EQ(document->PageBox(want.page, width, height, turned), want.read) << want.page;
        if (!want.read)
            continue;
        EXPECT_DOUBLE_EQ(width, want.width) << want.page;
        EXPECT_DOUBLE_EQ(height, want.height) << want.page;
        EXPECT_EQ(turned, want.turned) << want.page;
    }
    EXPECT_NE(document->PageText(0).find("Grace"), std::string::npos) << document->PageText(0);
    EXPECT_EQ(document->PageText(2), "");

    // At 36 dots per inch the page is 150 x 200 pixels: red on the left, paper on the right.
    std::vector<uint32_t> words;
    ASSERT_TRUE(document->Render(0, 36, 36, 0, 0, 150, 200, words));
    ASSERT_EQ(words.size(), 150u * 200u);
    EXPECT_EQ(words[100 * 150 + 10], 0xFFFF0000u);
    EXPECT_EQ(words[10 * 150 + 140], 0xFFFFFFFFu);
    // A part of the page: its top left corner is the red half's.
    ASSERT_TRUE(document->Render(0, 36, 36, 70, 0, 10, 4, words));
    ASSERT_EQ(words.size(), 40u);
    EXPECT_EQ(words[0], 0xFFFF0000u);
    EXPECT_EQ(words[9], 0xFFFFFFFFu);
    EXPECT_FALSE(document->Render(5, 36, 36, 0, 0, 10, 10, words));
}

TEST(PdfReader, WhatIsNotAPdfDocumentOpensNothing)
{
    EXPECT_EQ(OpenPdfBytes("not a document"), nullptr);
    EXPECT_EQ(OpenPdfBytes(""), nullptr);
    EXPECT_EQ(OpenPdfFile("/nonexistent/slides.pdf"), nullptr);
}

} // namespace
