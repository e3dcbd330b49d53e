// SPDX-License-Identifier: GPL-3.0-or-later
// Result rows and the 991-row result table (row i belongs to T = i + 9 K in
// a computed table).
#pragma once

#include <array>
#include <cstddef>

namespace sc {

// One result row: T (K), Ef (eV above Ev), n and p (cm^-3), Eg (eV).
struct TResultRow {
    double T = 0.0;
    double Ef = 0.0;
    double n = 0.0;
    double p = 0.0;
    double Eg = 0.0;

    friend bool operator==(const TResultRow&, const TResultRow&) = default;
};

// The row numbers first..last in order, for range-for loops over a table
// (a plain counting range: the standard one is beyond some compilers we build with).
class TRowNumbers {
public:
    class Iterator {
    public:
        explicit constexpr Iterator(int row) : row_(row) {}
        constexpr int operator*() const { return row_; }
        constexpr Iterator& operator++()
        {
            ++row_;
            return *this;
        }
        friend constexpr bool operator==(Iterator, Iterator) = default;

    private:
        int row_;
    };

    constexpr TRowNumbers(int first, int last) : first_(first), last_(last) {}
    constexpr Iterator begin() const { return Iterator(first_); }
    constexpr Iterator end() const { return Iterator(last_ + 1); }

private:
    int first_;
    int last_;
};

// Rows 1..991, zero at creation.
class TResultTable {
public:
    static constexpr int FirstRow = 1;
    static constexpr int RowCount = 991;
    static constexpr int LastRow = FirstRow + RowCount - 1;

    // The row numbers 1..991 in order, for every loop over a table.
    static constexpr TRowNumbers RowNumbers() { return {FirstRow, LastRow}; }

    // Row i (1..991); throws std::out_of_range outside that.
    const TResultRow& Row(int i) const;
    // Stores all five fields of row i (1..991); throws std::out_of_range outside that.
    void SetRow(int i, const TResultRow& row);

    friend bool operator==(const TResultTable&, const TResultTable&) = default;

private:
    static std::size_t Index(int i);

    std::array<TResultRow, RowCount> rows_{};
};

} // namespace sc
