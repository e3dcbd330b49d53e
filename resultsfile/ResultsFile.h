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

} // namespace sc
