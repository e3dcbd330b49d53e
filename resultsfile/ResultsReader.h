// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of results texts and files (the format is in ResultsFile.h),
// also for any number of rows, so that tests and fuzzers can read short
// tables.
#pragma once

#include "engine/ResultTable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// The most bytes a results file may have; a saved file has about 70 kB.
inline constexpr std::size_t MaxResultsFileSize = std::size_t{16} << 20;

// The names of the five fields of a row, in file order (used in messages).
inline constexpr std::string_view ResultsColumnNames[] = {"T", "Ef", "n", "p", "Eg"};

// Reads a results text already in memory (fileName only names it in errors).
// The data are the bytes before the first 1A byte; LF, CR LF and a lone CR
// each end a line. The first line is skipped, then 991 x 5 numbers are read
// in any white-space layout; each must be a whole token (sign, digits with
// at most one point, exponent) that ends at white space or the end of the
// data. What follows them is ignored. On success all 991 rows go to table and
// currentRow equals row 991. Throws FileError and touches neither for an
// empty text, too few numbers ("... データ <row> 行目の <column> がありません",
// saying where a 1A byte ended the data) or a token that is no number or out
// of range (naming its line and column, the token quoted and escaped).
void ReadResultsText(std::string_view bytes, const std::string& fileName, TResultRow& currentRow, TResultTable& table);

// Reads fileName into table and currentRow as ReadResultsText does. A file
// larger than MaxResultsFileSize is refused before reading (one without a
// size, such as a pipe, once that many bytes have come). Throws FileError for
// a file that cannot be opened or read, and as ReadResultsText does.
void LoadResultsFile(const std::string& fileName, TResultRow& currentRow, TResultTable& table);

// Reads rowCount rows of five numbers from a results text, as
// ReadResultsText describes (fileName only names it in errors). Returns the
// rows; throws FileError.
std::vector<TResultRow> ReadResultRows(std::string_view bytes, const std::string& fileName, int rowCount);

} // namespace sc
