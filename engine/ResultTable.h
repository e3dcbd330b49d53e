// Result rows and the 991-row result table (row i belongs to T = i + 9 K in
// a computed table), held column by column.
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

// Rows 1..991, zero at creation; each column is an array of its own.
class TResultTable {
public:
    static constexpr int FirstRow = 1;
    static constexpr int RowCount = 991;

    // Row i (1..991); throws std::out_of_range outside that.
    TResultRow Row(int i) const;
    // Stores all five fields of row i (1..991); throws std::out_of_range outside that.
    void SetRow(int i, const TResultRow& row);

    const std::array<double, RowCount>& TColumn() const { return T_; }
    const std::array<double, RowCount>& EfColumn() const { return Ef_; }
    const std::array<double, RowCount>& nColumn() const { return n_; }
    const std::array<double, RowCount>& pColumn() const { return p_; }
    const std::array<double, RowCount>& EgColumn() const { return Eg_; }

    friend bool operator==(const TResultTable&, const TResultTable&) = default;

private:
    static std::size_t Index(int i);

    std::array<double, RowCount> T_{};
    std::array<double, RowCount> Ef_{};
    std::array<double, RowCount> n_{};
    std::array<double, RowCount> p_{};
    std::array<double, RowCount> Eg_{};
};

} // namespace sc
