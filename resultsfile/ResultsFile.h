// SPDX-License-Identifier: GPL-3.0-or-later
// The results text file: a Shift-JIS header line and 991 lines of five
// numbers (T, Ef, n, p, Eg) in %.6g form, CR LF line ends.
#pragma once

#include "engine/ResultTable.h"

#include <string>
#include <string_view>

namespace sc {

// The 83 header bytes (Shift-JIS), without the line end.
std::string_view ResultsFileHeader();

// The file's line end.
inline constexpr std::string_view ResultsLineEnd = "\r\n";

// The names of the five fields of a row, in file order (used in messages).
inline constexpr std::string_view ResultsColumnNames[] = {"T", "Ef", "n", "p", "Eg"};

// A number as the file writes it: printf's %.6g in the C locale, whatever
// the process locale ("inf", "-inf", "nan", "-nan" for the non-finite).
std::string FormatResultNumber(double value);

// One data line: five numbers with runs of 12, 10, 10 and 9 spaces, CR LF.
std::string FormatResultLine(const TResultRow& row);

// The whole file's bytes for this table: header, 991 data lines, CR LF each.
std::string FormatResultsText(const TResultTable& table);

// Writes the table to fileName as WriteFileSafely does. Throws FileError
// naming the file and the system's reason.
void SaveResultsFile(const std::string& fileName, const TResultTable& table);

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
void ReadResultsText(std::string_view bytes, const std::string& fileName, TResultRow& currentRow,
                     TResultTable& table);

// Reads fileName into table and currentRow as ReadResultsText does. A file
// larger than MaxResultsFileSize is refused before reading (one without a
// size, such as a pipe, once that many bytes have come). Throws FileError for
// a file that cannot be opened or read, and as ReadResultsText does.
void LoadResultsFile(const std::string& fileName, TResultRow& currentRow, TResultTable& table);

} // namespace sc
