#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace telvix {

// A text of at most Capacity bytes held in place, so that keeping and copying state needs no
// allocation. A longer text is cut at Capacity (the callers' texts are bounded by their layouts).
template <std::size_t Capacity>
class ShortText {
    static_assert(Capacity < 256);

  public:
    constexpr ShortText() = default;
    explicit ShortText(std::string_view text) { Assign(text); }

    void Assign(std::string_view text) {
        m_size = static_cast<std::uint8_t>(std::min(text.size(), Capacity));
        std::copy_n(text.begin(), m_size, m_bytes.begin());
    }
    std::string_view View() const { return {m_bytes.data(), m_size}; }
    bool Empty() const { return m_size == 0; }

    friend bool operator==(const ShortText& a, const ShortText& b) { return a.View() == b.View(); }

  private:
    std::array<char, Capacity> m_bytes{};
    std::uint8_t m_size = 0;
};

}  // namespace telvix
