#include "ResultTable.h"

#include <stdexcept>
#include <string>

namespace sc {

std::size_t TResultTable::Index(int i)
{
    if (i < FirstRow || i > RowCount)
        throw std::out_of_range("result row " + std::to_string(i) + " is outside 1..991");
    return static_cast<std::size_t>(i - FirstRow);
}

TResultRow TResultTable::Row(int i) const
{
    const std::size_t k = Index(i);
    return {T_[k], Ef_[k], n_[k], p_[k], Eg_[k]};
}

void TResultTable::SetRow(int i, const TResultRow& row)
{
    const std::size_t k = Index(i);
    T_[k] = row.T;
    Ef_[k] = row.Ef;
    n_[k] = row.n;
    p_[k] = row.p;
    Eg_[k] = row.Eg;
}

} // namespace sc
