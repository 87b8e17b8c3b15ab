#pragma once

#include <cstddef>

// Bytes of a key or of a decrypted table, held in memory that libsodium
// locks against swapping and guards with inaccessible pages on both sides;
// wiped when freed. Move-only: a copy would be one more place to wipe.
class SecureBytes {
public:
    SecureBytes() = default;
    // size bytes, all zero. Throws KaldrinoError when the memory cannot be
    // had.
    explicit SecureBytes(std::size_t size);
    ~SecureBytes();

    SecureBytes(SecureBytes&& other) noexcept;
    SecureBytes& operator=(SecureBytes&& other) noexcept;
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;

    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Keeps the first `size` bytes (no more than it holds); the rest is
    // wiped at once. The block is freed whole.
    void truncate(std::size_t size);

private:
    void release() noexcept;

    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};
