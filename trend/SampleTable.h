#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/model/TelemetryEvents.h"

namespace telvix::trend {

// A bounded table of samples: one time per row and a number per column, oldest row dropped
// first once the table is full. A missing number is NaN (a gap). A column's storage is made
// only when it first holds a number, so columns that never do (a unit not in use, an inactive
// group) cost nothing. Rows grow as they come up to the bound and are then reused in a ring.
class SampleTable {
  public:
    static constexpr double kGap = std::numeric_limits<double>::quiet_NaN();

    SampleTable(std::size_t columns, std::size_t capacity);

    // Adds a row; `values` has one number (or kGap) per column. Times must not go back.
    void Append(core::EventTime time, std::span<const double> values);
    // Replaces one number of the newest row (there must be one).
    void SetNewest(std::size_t column, double value);
    void Clear();

    std::size_t Size() const { return m_times.size(); }
    std::size_t Capacity() const { return m_capacity; }
    std::size_t Columns() const { return m_columns.size(); }
    // Row i counts from the oldest kept row.
    core::EventTime TimeAt(std::size_t row) const {
        return core::EventTime(m_times[Physical(row)]);
    }
    double ValueAt(std::size_t column, std::size_t row) const;
    bool ColumnUsed(std::size_t column) const { return !m_columns[column].empty(); }

    // The first row whose time is at least / later than `time`.
    std::size_t LowerBound(core::EventTime time) const;
    std::size_t UpperBound(core::EventTime time) const;

    // Calls visit(timeInNanoseconds, value) for rows first to last (exclusive) in order, over
    // the ring's contiguous stretches so that no row costs an index wrap.
    template <typename Visit>
    void ForEach(std::size_t column, std::size_t first, std::size_t last, Visit&& visit) const;

    // Bytes held by the samples (reserved storage included).
    std::size_t MemoryBytes() const;

  private:
    std::size_t Physical(std::size_t row) const {
        const std::size_t index = m_oldest + row;
        return index < m_times.size() ? index : index - m_times.size();
    }

    std::size_t m_capacity;
    std::size_t m_oldest = 0;  // physical index of the oldest row once the ring is full
    std::vector<std::int64_t> m_times;
    std::vector<std::vector<double>> m_columns;
};

template <typename Visit>
void SampleTable::ForEach(std::size_t column, std::size_t first, std::size_t last,
                          Visit&& visit) const {
    if (first >= last) {
        return;
    }
    const std::vector<double>& values = m_columns[column];
    auto stretch = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            visit(m_times[i], values.empty() ? kGap : values[i]);
        }
    };
    const std::size_t begin = Physical(first);
    const std::size_t end = begin + (last - first);
    if (end <= m_times.size()) {
        stretch(begin, end);
    } else {
        stretch(begin, m_times.size());
        stretch(0, end - m_times.size());
    }
}

}  // namespace telvix::trend
