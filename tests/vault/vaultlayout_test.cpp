/*
 * Checks the name of the secret section and that the vault file is placed inside the given folder.
 */
#include <gtest/gtest.h>

#include "vault/vaultlayout.h"

namespace {

TEST(VaultLayout, NamesOfTheFile)
{
    EXPECT_EQ(vault::SecretSection(), "5329749296498215340749296");
    EXPECT_EQ(vault::vaultPath("/opt/kaldrino/"), "/opt/kaldrino/kaldrino.ini");
}

} // namespace
