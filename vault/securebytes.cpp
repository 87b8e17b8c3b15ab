#include "vault/securebytes.h"

#include <sodium.h>
#include <utility>

#include "base/kaldrinoerror.h"
#include "vault/cryptoinit.h"

SecureBytes::SecureBytes(std::size_t size)
{
    if (size == 0)
        return;
    EnsureCryptoReady();
    // sodium_malloc locks the pages; a refused lock (over RLIMIT_MEMLOCK)
    // leaves them unlocked but still guarded and wiped on free.
    m_data = static_cast<unsigned char*>(sodium_malloc(size));
    if (!m_data)
        throw KaldrinoError("Mémoire insuffisante pour protéger les données du tableau chiffré");
    m_size = size;
    sodium_memzero(m_data, m_size);
}

SecureBytes::~SecureBytes()
{
    release();
}

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void SecureBytes::truncate(std::size_t size)
{
    if (size >= m_size)
        return;
    sodium_memzero(m_data + size, m_size - size);
    m_size = size;
}

void SecureBytes::release() noexcept
{
    // sodium_free wipes the block before it unmaps it.
    if (m_data)
        sodium_free(m_data);
    m_data = nullptr;
    m_size = 0;
}
