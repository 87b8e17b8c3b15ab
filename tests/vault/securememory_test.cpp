/*
 * Checks the secure memory types. SecureBytes buffers start zeroed, hand their block over on a
 * move instead of copying it, and report an allocation that cannot be had as an error meant for
 * the user. SecretClicks caps how many clicks it holds and keeps one storage across clear.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

#include "base/kaldrinoerror.h"
#include "vault/sealedsection.h"
#include "vault/secretclicks.h"
#include "vault/securebytes.h"

namespace {

TEST(SecureBytes, StartsZeroedAndMovesWithoutCopying)
{
    SecureBytes first(32);
    ASSERT_EQ(first.size(), 32u);
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first.data()[i], 0) << i;
    first.data()[0] = 0x5A;
    const unsigned char* block = first.data();

    // Comparing the data pointer, not only the first byte, shows that the block itself changed
    // hands; the moved-from buffer is left empty with a null pointer.
    SecureBytes second(std::move(first));
    EXPECT_EQ(second.data(), block);
    EXPECT_EQ(second.data()[0], 0x5A);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(first.data(), nullptr);

    SecureBytes third(8);
    third = std::move(second);
    EXPECT_EQ(third.data(), block);
    EXPECT_EQ(third.size(), 32u);
    EXPECT_TRUE(second.empty());
}

TEST(SecureBytes, MemoryThatCannotBeHadIsAnErrorForTheUser)
{
    try {
        // Half of the largest size_t cannot be allocated, so the constructor must throw rather
        // than return.
        SecureBytes huge(std::numeric_limits<std::size_t>::max() / 2);
        FAIL() << "allocated";
    } catch (const KaldrinoError& e) {
        EXPECT_STREQ(e.what(), "Mémoire insuffisante pour protéger les données du tableau chiffré");
    }
}

TEST(SecretClicks, KeepsNoMoreThanOneClickPastTheLongestSecret)
{
    SecretClicks clicks;
    for (std::size_t i = 0; i < kMaxSealedClicks + 10; ++i)
        clicks.append(QPoint(int(i), -int(i)));
    // Of kMaxSealedClicks + 10 appends, kMaxSealedClicks + 1 are kept: the last one kept is the
    // click at index kMaxSealedClicks, and any later one is dropped.
    ASSERT_EQ(clicks.size(), kMaxSealedClicks + 1);
    EXPECT_EQ(clicks.points().back(), QPoint(int(kMaxSealedClicks), -int(kMaxSealedClicks)));

    const QPoint* storage = clicks.points().data();
    clicks.clear();
    EXPECT_EQ(clicks.size(), 0u);
    clicks.append({ 7, 8 });
    // The same storage, never reallocated: no copy left behind.
    EXPECT_EQ(clicks.points().data(), storage);
}

} // namespace
