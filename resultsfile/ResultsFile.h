// The results text file: a Shift-JIS header line and 991 lines of five
// numbers (T, Ef, n, p, Eg) in %.6g form, CR LF line ends.
#pragma once

#include "ResultTable.h"

#include <string>
#include <string_view>

namespace sc {

// The 83 header bytes (Shift-JIS), without the line end.
std::string_view ResultsFileHeader();

// A number as the file writes it: printf's %.6g.
std::string FormatResultNumber(double value);

// The whole file's bytes for this table: header, 991 data lines, CR LF each.
std::string FormatResultsText(const TResultTable& table);

// Writes the table to fileName, replacing it only once everything is written.
// Throws FileError naming the file and the system's reason.
void SaveResultsFile(const std::string& fileName, const TResultTable& table);

// Reads a results text already in memory (fileName only names it in errors).
// On success all 991 rows go to table and currentRow equals row 991; on
// FileError neither is touched.
void ReadResultsText(std::string_view bytes, const std::string& fileName, TResultRow& currentRow,
                     TResultTable& table);

// Reads fileName into table and currentRow as ReadResultsText does.
// Throws FileError for a file that cannot be opened or read, an empty file,
// and a file with too few numbers or text where a number must stand.
void LoadResultsFile(const std::string& fileName, TResultRow& currentRow, TResultTable& table);

} // namespace sc
