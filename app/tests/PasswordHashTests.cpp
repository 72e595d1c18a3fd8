// The stored form of the remote-control passwords.
#include "app/PasswordHash.h"

#include "platform/CryptoModule.h"

#include <gtest/gtest.h>

TEST(PasswordHash, AHashMatchesItsPasswordOnlyAndWithoutTheComponentNothingIsKeptAsTyped)
{
    const wxString stored = MakePasswordHash("Amazing grace");
    EXPECT_TRUE(IsPasswordHash(stored)) << stored;
    EXPECT_EQ(stored.Find("Amazing grace"), wxNOT_FOUND);
    EXPECT_TRUE(CheckPassword(stored, "Amazing grace"));
    EXPECT_FALSE(CheckPassword(stored, "amazing grace"));
    EXPECT_EQ(MakePasswordHash(""), "");

    // With no hashing functions the password is neither kept nor accepted.
    const wxString unhashed = MakePasswordHash("Amazing grace", nullptr);
    EXPECT_TRUE(IsPasswordHash(unhashed)) << unhashed;
    EXPECT_EQ(unhashed.Find("Amazing grace"), wxNOT_FOUND);
    EXPECT_FALSE(CheckPassword(unhashed, "Amazing grace"));
    EXPECT_FALSE(CheckPassword(unhashed, ""));
}
