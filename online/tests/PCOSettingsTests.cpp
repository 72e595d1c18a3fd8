// The organisation tree of the Planning Center Online settings: folders at any depth,
// service types checked unless excluded (entries matched whole), and the stored list.
#include "online/PCOSettings.h"

#include <gtest/gtest.h>

namespace {

// An organisation reply is read into a tree of folders and service types, and a list of excluded
// ids is joined into text. The sample nests one folder in another and has service types at each
// level. The text that JoinExcludedServiceTypes writes has the form ReadPCOOrganizationTree takes
// as its second argument.
const char* const kOrganization =
    "<organization><name>Grace Church</name>"
    "<service-type-folders><service-type-folder><name>Campuses</name>"
    "<service-type-folders><service-type-folder><name>North</name>"
    "<service-types><service-type><id>30</id><name>North Sunday</name></service-type></service-types>"
    "</service-type-folder></service-type-folders>"
    "<service-types><service-type><id>12</id><name>Youth</name></service-type></service-types>"
    "</service-type-folder></service-type-folders>"
    "<service-types><service-type><id>10</id><name>Main</name></service-type>"
    "<service-type><id>1201</id><name>Evening</name></service-type></service-types>"
    "</organization>";

TEST(PCOSettings, FoldersAtAnyDepthAndWholeExcludedEntries)
{
    PCOOrganizationTree tree;
    // 112 occurs nowhere in the sample. It and 1201 both contain the digits 12, so a search for a
    // part of an entry would wrongly uncheck service type 12.
    ASSERT_TRUE(ReadPCOOrganizationTree(kOrganization, "112;1201;", tree));
    EXPECT_EQ(tree.name, "Grace Church");
    ASSERT_EQ(tree.children.size(), 3u);
    const PCOServiceTypeNode& campuses = tree.children[0];
    EXPECT_TRUE(campuses.folder);
    // The reply gives folders no id, which reads as 0.
    EXPECT_EQ(campuses.id, 0);
    ASSERT_EQ(campuses.children.size(), 2u);
    // The sub-folder first, then the folder's own service type.
    const PCOServiceTypeNode& north = campuses.children[0];
    EXPECT_TRUE(north.folder);
    ASSERT_EQ(north.children.size(), 1u);
    EXPECT_EQ(north.children[0].name, "North Sunday");
    EXPECT_EQ(north.children[0].id, 30);
    EXPECT_TRUE(north.children[0].checked);
    // 112 is no entry 12.
    EXPECT_EQ(campuses.children[1].id, 12);
    EXPECT_TRUE(campuses.children[1].checked);
    EXPECT_EQ(tree.children[1].id, 10);
    EXPECT_TRUE(tree.children[1].checked);
    EXPECT_EQ(tree.children[2].id, 1201);
    EXPECT_FALSE(tree.children[2].checked);
}

TEST(PCOSettings, RepliesWithoutAnOrganisation)
{
    // An empty reply, XML that breaks off, and well-formed XML with another root: each returns
    // false and leaves the tree without children.
    for (const char* reply : {"", "<organization", "<error><advice>No</advice></error>"}) {
        PCOOrganizationTree tree;
        EXPECT_FALSE(ReadPCOOrganizationTree(reply, wxString(), tree)) << reply;
        EXPECT_TRUE(tree.children.empty());
    }
}

TEST(PCOSettings, ExcludedListEndsEveryIdWithASemicolon)
{
    EXPECT_EQ(JoinExcludedServiceTypes({}), "");
    // The last id gets its semicolon too, while an empty list gives an empty text and not a lone
    // ";".
    EXPECT_EQ(JoinExcludedServiceTypes({1201, 1388}), "1201;1388;");
}

} // namespace
