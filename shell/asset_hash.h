#pragma once
// The hash of the page-file table. The build-time generator and the shell
// must agree on it, so it lives here alone.

#include <cstddef>
#include <cstdint>

namespace shell {

inline std::uint32_t asset_path_hash(std::uint32_t seed, const char* data, std::size_t size) {
    std::uint32_t h = 2166136261u ^ seed;  // FNV-1a, seeded
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return h;
}

}  // namespace shell
