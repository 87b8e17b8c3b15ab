/*
 * Keeps clicks in one buffer that append never grows beyond its reserve, and zeroes their bytes
 * before emptying on clear and on destruction.
 */
#include "vault/secretclicks.h"

#include <sodium.h>

#include "vault/sealedsection.h"

namespace {

constexpr std::size_t kCapacity = kMaxSealedClicks + 1;

} // namespace

SecretClicks::SecretClicks()
{
    m_points.reserve(kCapacity);
}

SecretClicks::~SecretClicks()
{
    clear();
}

void SecretClicks::append(QPoint click)
{
    if (m_points.size() < kCapacity)
        m_points.push_back(click);
}

void SecretClicks::clear()
{
    WipeClicks(m_points);
}

void WipeClicks(std::vector<QPoint>& clicks)
{
    if (!clicks.empty())
        sodium_memzero(clicks.data(), clicks.size() * sizeof(QPoint));
    clicks.clear();
}
