// The help books the build makes: every topic the program opens has a page with text in
// both books, and what the books link to is in them.
#include "app/HelpBook.h"
#include "app/Startup.h"
#include "app/WebAddresses.h"
#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"

#include <gtest/gtest.h>
#include <wx/regex.h>

#include <set>

namespace {

// The language picks the help file in the build's bin folder, and that path is then turned into
// the path of its book.
wxString BookPath(int language)
{
    return GetHelpBookPath(GetHelpFilePath(wxString(CANTIVO_BINARY_DIR) + "/bin/", language));
}

// The text a reader sees: the page without its markup, runs of white space as one.
wxString VisibleText(wxString html)
{
    // Has to run before the general tag pass, which would strip the script and style tags but
    // leave their contents to be counted as text. The \1 makes the closing tag match the opening
    // one.
    wxRegEx("<(script|style)[^>]*>.*?</\\1>", wxRE_ADVANCED | wxRE_ICASE).ReplaceAll(&html, " ");
    // Tags become blanks rather than nothing, so words on either side of a tag do not run
    // together; the next pass shrinks the extra blanks.
    wxRegEx("<[^>]*>", wxRE_ADVANCED).ReplaceAll(&html, " ");
    wxRegEx("\\s+", wxRE_ADVANCED).ReplaceAll(&html, " ");
    return html.Trim().Trim(false);
}

// Every value of the attribute in the text (links, pictures, contents entries).
std::set<wxString> Targets(const wxString& text, const wxString& pattern)
{
    // Group 1 of the pattern is the value kept, and group 0 tells how far to cut the text before
    // searching again. The pattern must not match an empty string, or the rest would stop
    // shrinking and the loop would not end.
    std::set<wxString> found;
    wxRegEx re(pattern, wxRE_ADVANCED | wxRE_ICASE);
    wxString rest = text;
    while (re.Matches(rest)) {
        size_t start = 0, length = 0;
        re.GetMatch(&start, &length, 1);
        found.insert(rest.Mid(start, length));
        re.GetMatch(&start, &length, 0);
        rest = rest.Mid(start + length);
    }
    return found;
}

} // namespace

TEST(HelpProject, MapAndAliasGiveEachContextItsPage)
{
    // The project mixes hex and decimal numbers, blanks and tabs, and a section name in small
    // letters. Context 18 has no alias, 19 is defined outside the map section, and "1x" is not a
    // number, so none of these gets a page.
    const HelpBookProject project = ParseHelpProject("[OPTIONS]\r\n"
                                                     "Title=Cantivo 4 Help\r\n"
                                                     "default topic=index.htm\r\n"
                                                     "Contents file=book.hhc\r\n"
                                                     "\r\n"
                                                     "[MAP]\r\n"
                                                     "; the main window\r\n"
                                                     "#define IDH_MAIN 0x20080\r\n"
                                                     "#define IDH_FILES\t17\r\n"
                                                     "#define IDH_NO_PAGE 18\r\n"
                                                     "#define IDH_BAD 1x\r\n"
                                                     "[alias]\r\n"
                                                     "IDH_MAIN = mainwindow.htm\r\n"
                                                     "IDH_FILES=settings-files.htm\r\n"
                                                     "IDH_BAD=bad.htm\r\n"
                                                     "[FILES]\r\n"
                                                     "#define IDH_FILES 19\r\n");
    EXPECT_EQ(project.title, "Cantivo 4 Help");
    EXPECT_EQ(project.contentsFile, "book.hhc");
    struct Case {
        // Context 0 stands for the default topic, which is why it finds index.htm without a line
        // in the map.
        uint32_t context;
        const char* page;   // nullptr: none
    } const cases[] = {
        {0, "index.htm"}, {0x20080, "mainwindow.htm"}, {17, "settings-files.htm"}, {18, nullptr}, {19, nullptr},
    };
    for (const Case& c : cases) {
        const auto page = project.PageOf(c.context);
        EXPECT_EQ(page.has_value(), c.page != nullptr) << c.context;
        if (page && c.page) {
            EXPECT_EQ(*page, c.page) << c.context;
        }
    }
    // IDH_MAIN and IDH_FILES are the two with both a number and a page; the default topic is not
    // counted.
    EXPECT_EQ(project.topics.size(), 2u);
}

TEST(HelpBooks, EveryTopicOfTheProgramHasAPageWithTextInBothBooks)
{
    for (int language : {LANGUAGE_ENGLISH, LANGUAGE_SPANISH}) {
        const wxString book = BookPath(language);
        SCOPED_TRACE(book.ToStdString());
        const std::optional<HelpBookProject> project = ReadHelpBookProject(book);
        ASSERT_TRUE(project.has_value());
        EXPECT_FALSE(project->title.empty());
        // A failed ASSERT inside the lambda leaves just the lambda, so the remaining topics are
        // still checked. It also requires the lambda to return nothing.
        const auto hasText = [&](const wxString& page) {
            const std::optional<wxString> html = ReadHelpBookFile(book, page);
            ASSERT_TRUE(html.has_value()) << page;
            // A heading and a sentence or two at the least.
            EXPECT_GE(VisibleText(*html).length(), 200u) << page;
        };
        for (uint32_t context : kHelpTopics) {
            const std::optional<wxString> page = project->PageOf(context);
            ASSERT_TRUE(page.has_value()) << "context " << context;
            hasText(*page);
        }
        ASSERT_TRUE(project->PageOf(helptopic::kStart).has_value());
        hasText(*project->PageOf(helptopic::kStart));
        // F1 over the main window asks for the general topic: the book's page on the main window.
        EXPECT_EQ(project->PageOf(helptopic::kGeneral), project->PageOf(helptopic::kMainWindow));
        for (const char* page : kHelpPages)
            hasText(page);
    }
}

TEST(HelpBooks, ContentsIndexLinksAndPicturesPointIntoTheBook)
{
    for (int language : {LANGUAGE_ENGLISH, LANGUAGE_SPANISH}) {
        const wxString book = BookPath(language);
        SCOPED_TRACE(book.ToStdString());
        const std::optional<HelpBookProject> project = ReadHelpBookProject(book);
        ASSERT_TRUE(project.has_value());
        std::set<wxString> pages;
        for (const wxString& list : {project->contentsFile, project->indexFile}) {
            const std::optional<wxString> text = ReadHelpBookFile(book, list);
            ASSERT_TRUE(text.has_value()) << list;
            // The value is cut at "#", so an entry that points into the middle of a page counts as
            // that page.
            const std::set<wxString> entries = Targets(*text, "name=\"Local\"\\s+value=\"([^\"#]+)");
            EXPECT_FALSE(entries.empty()) << list;
            pages.insert(entries.begin(), entries.end());
        }
        for (const auto& [context, page] : project->topics)
            EXPECT_TRUE(pages.count(page)) << page << " (context " << context << ") is in no contents or index entry";
        // Every page of the contents and index, the pages they link to and their pictures.
        std::set<wxString> seen;
        // Works as a stack of pages still to read, starting from the listed ones. Pages already in
        // seen are skipped, so pages that link to each other do not keep the loop going.
        std::vector<wxString> queue(pages.begin(), pages.end());
        while (!queue.empty()) {
            const wxString page = queue.back();
            queue.pop_back();
            if (!seen.insert(page).second)
                continue;
            const std::optional<wxString> html = ReadHelpBookFile(book, page);
            ASSERT_TRUE(html.has_value()) << page;
            // The colon is excluded, which leaves out links with a scheme such as "http:". A link
            // like "page.htm#part" gives "page.htm", and a bare "#part" gives nothing.
            for (const wxString& target : Targets(*html, "href=\"([^\"#:]+)[\"#]")) {
                EXPECT_TRUE(ReadHelpBookFile(book, target).has_value()) << target << " in " << page;
                // Linked pages join the walk too, so a page that no contents or index entry names
                // still has its own links and pictures checked.
                queue.push_back(target);
            }
            for (const wxString& picture : Targets(*html, "<img[^>]+src=\"([^\"]+)"))
                EXPECT_TRUE(ReadHelpBookFile(book, picture).has_value()) << picture << " in " << page;
        }
    }
}
