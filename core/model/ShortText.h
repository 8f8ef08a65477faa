#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace telvix::core {

// A text of at most Capacity bytes held in place, so that keeping and copying state needs no
// allocation. A longer text is cut at Capacity (the callers' texts are bounded by their layouts).
template <std::size_t Capacity>
class ShortText {
    // Two overlapping 8-byte moves cover any length up to 16.
    static_assert(Capacity <= 16);

  public:
    constexpr ShortText() = default;
    explicit ShortText(std::string_view text) { Assign(text); }

    void Assign(std::string_view text) {
        const std::size_t size = std::min(text.size(), Capacity);
        m_size = static_cast<std::uint8_t>(size);
        CopyIn(text.data(), size);
    }
    std::string_view View() const { return {m_bytes.data(), m_size}; }
    bool Empty() const { return m_size == 0; }

    friend bool operator==(const ShortText& a, const ShortText& b) { return a.View() == b.View(); }

  private:
    // Every value field of every frame is copied: a few fixed-size moves, not a library call.
    void CopyIn(const char* from, std::size_t size) {
        char* to = m_bytes.data();
        if (size >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else {
            for (std::size_t i = 0; i < size; ++i) {
                to[i] = from[i];
            }
        }
    }

    std::array<char, Capacity> m_bytes{};
    std::uint8_t m_size = 0;
};

}  // namespace telvix::core
