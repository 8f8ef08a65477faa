/*
 * Stores times and columns as parallel vectors that share one physical index. Between calls a
 * column is either empty, meaning it has held no number yet, or exactly as long as m_times. Append
 * lets the vectors grow up to the capacity and then overwrites the oldest slot; reads go through
 * Physical, which turns a row's age into its slot. The binary searches depend on times that never
 * decrease.
 */
#include "trend/SampleTable.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace telvix::trend {

namespace {

// Grows like a vector would, but never past the bound, so that a full table holds no spare room.
template <typename T>
void PushBounded(std::vector<T>& values, T value, std::size_t bound) {
    // With a bound of 3000 the reserve calls ask for 1024, 2048 and then 3000.
    if (values.size() == values.capacity()) {
        values.reserve(std::min(bound, std::max<std::size_t>(1024, values.size() * 2)));
    }
    values.push_back(value);
}

}  // namespace

SampleTable::SampleTable(std::size_t columns, std::size_t capacity)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_columns(columns) {}

void SampleTable::Append(core::EventTime time, std::span<const double> values) {
    assert(values.size() == m_columns.size());
    const bool full = m_times.size() == m_capacity;
    const std::size_t slot = full ? m_oldest : m_times.size();
    if (full) {
        m_times[slot] = time.count();
        m_oldest = (m_oldest + 1) % m_capacity;
    } else {
        PushBounded(m_times, std::int64_t{time.count()}, m_capacity);
    }
    for (std::size_t column = 0; column < m_columns.size(); ++column) {
        std::vector<double>& stored = m_columns[column];
        const double value = values[column];
        if (stored.empty()) {
            if (std::isnan(value)) {
                continue;
            }
            // First number of this column: every earlier row was a gap.
            stored.reserve(m_times.capacity());
            // m_times already counts the new row. While the table grows, a fifth row therefore
            // gives 4 gaps and the value is pushed below; in a full table every row gets a gap and
            // the value replaces the one at `slot`.
            stored.assign(full ? m_times.size() : m_times.size() - 1, kGap);
        }
        if (stored.size() < m_times.size()) {
            PushBounded(stored, value, m_capacity);
        } else {
            stored[slot] = value;
        }
    }
}

void SampleTable::SetNewest(std::size_t column, double value) {
    assert(!m_times.empty());
    std::vector<double>& stored = m_columns[column];
    if (stored.empty()) {
        if (std::isnan(value)) {
            return;
        }
        stored.reserve(m_times.capacity());
        stored.assign(m_times.size(), kGap);
    }
    // In a full ring the newest row sits just before the oldest: with 5 rows and m_oldest at 3,
    // row 4 maps to 7 - 5 = 2.
    stored[Physical(m_times.size() - 1)] = value;
}

// Columns count as unused again, but the vectors keep their reserved storage, which MemoryBytes
// still includes.
void SampleTable::Clear() {
    m_times.clear();
    m_oldest = 0;
    for (std::vector<double>& column : m_columns) {
        column.clear();
    }
}

double SampleTable::ValueAt(std::size_t column, std::size_t row) const {
    const std::vector<double>& stored = m_columns[column];
    return stored.empty() ? kGap : stored[Physical(row)];
}

std::size_t SampleTable::LowerBound(core::EventTime time) const {
    std::size_t low = 0;
    std::size_t high = Size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (TimeAt(middle) < time) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

std::size_t SampleTable::UpperBound(core::EventTime time) const {
    std::size_t low = 0;
    std::size_t high = Size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (TimeAt(middle) <= time) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

std::size_t SampleTable::MemoryBytes() const {
    std::size_t bytes = m_times.capacity() * sizeof(std::int64_t);
    for (const std::vector<double>& column : m_columns) {
        bytes += column.capacity() * sizeof(double);
    }
    return bytes;
}

}  // namespace telvix::trend
