// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of results texts behind LoadResultsFile and ReadResultsText,
// for any number of rows, so that tests and fuzzers can read short tables.
#pragma once

#include "engine/ResultTable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// The most bytes a results file may have; a saved file has about 70 kB.
inline constexpr std::size_t MaxResultsFileSize = std::size_t{16} << 20;

// Reads rowCount rows of five numbers from a results text, as
// ReadResultsText describes (fileName only names it in errors). Returns the
// rows; throws FileError.
std::vector<TResultRow> ReadResultRows(std::string_view bytes, const std::string& fileName, int rowCount);

} // namespace sc
