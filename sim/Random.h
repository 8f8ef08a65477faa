#pragma once

#include <cstdint>

namespace telvix::sim {

// A small seeded generator (SplitMix64) whose sequence is the same on every platform and
// standard library, so a seed always replays the same drive.
class Random {
  public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [low, high).
    double Uniform(double low, double high) {
        const double unit = static_cast<double>(Next() >> 11) * 0x1.0p-53;
        return low + (high - low) * unit;
    }

    // Uniform in [low, high], both included.
    int Between(int low, int high) {
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<int>(Next() % span);
    }

    bool Chance(double probability) { return Uniform(0.0, 1.0) < probability; }

  private:
    std::uint64_t m_state;
};

}  // namespace telvix::sim
