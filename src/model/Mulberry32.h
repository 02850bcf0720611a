#pragma once
// Mulberry32, a small 32-bit pseudo-random generator (Tommy Ettinger's
// public-domain design). All arithmetic wraps at 32 bits and every shift is
// logical, so the sequence is the same on every platform.

#include <cstdint>

namespace kestrine {

class Mulberry32 {
public:
    explicit Mulberry32(std::uint32_t seed)
        : m_state(seed)
    {
    }

    /// The next draw, uniform in [0, 1).
    double next()
    {
        m_state += 0x6D2B79F5u;
        std::uint32_t t = m_state;
        t = (t ^ (t >> 15)) * (t | 1u);
        t = (t + (t ^ (t >> 7)) * (t | 61u)) ^ t;
        return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
    }

    /// value × (1 + spread × (2u − 1)) with a fresh draw u: a uniform
    /// relative error of at most ± spread.
    double withNoise(double value, double spread) { return value * (1 + spread * (2 * next() - 1)); }

private:
    std::uint32_t m_state;
};

} // namespace kestrine
