// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ResultTable.h"

#include <stdexcept>
#include <string>

namespace sc {

std::size_t TResultTable::Index(int i)
{
    if (i < FirstRow || i > LastRow)
        throw std::out_of_range("result row " + std::to_string(i) + " is outside 1..991");
    return static_cast<std::size_t>(i - FirstRow);
}

const TResultRow& TResultTable::Row(int i) const { return rows_[Index(i)]; }

void TResultTable::SetRow(int i, const TResultRow& row) { rows_[Index(i)] = row; }

} // namespace sc
