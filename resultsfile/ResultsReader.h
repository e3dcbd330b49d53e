// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of results texts and files (the format is in ResultsFile.h),
// also for any number of rows, so that tests and fuzzers can read short
// tables.
#pragma once

#include "base/Errors.h"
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

// Why a results text or file could not be read.
enum class TResultsFault {
    CannotOpen,    // the system's ErrorNumber
    CannotRead,    // the system's ErrorNumber
    TooLarge,      // larger than MaxResultsFileSize
    Empty,         // no data before the end or the first 1A byte
    MissingNumber, // the data ended before Row's Field
    NotANumber,    // Text at Line, Column (Row's Field) is no number
    OutOfRange,    // Text at Line, Column (Row's Field) is beyond the doubles
};

// A fault and the details its kind names (the others keep their defaults).
struct TResultsFaultParts {
    TResultsFault Kind = TResultsFault::Empty;
    std::string FileName;
    int Row = 0;   // of the data, from 1
    int Field = 0; // index into ResultsColumnNames
    std::size_t Line = 0;
    std::size_t Column = 0;
    std::string Text;              // the token as a message shows it: escaped, long ones cut with "..."
    std::size_t EndOfDataLine = 0; // the line of the 1A byte that ended the data; 0 when none did
};

// A results file that cannot be read or is malformed: what() is the window's
// message, and the fault stays known for a front end that words it its own way.
class ResultsReadError : public FileError {
public:
    // A malformed text, worded whole.
    ResultsReadError(TResultsFaultParts parts, const std::string& message)
        : FileError(message), parts_(std::move(parts))
    {
    }
    // A failure the system reported with errorNumber.
    ResultsReadError(TResultsFaultParts parts, std::string subject, int errorNumber)
        : FileError(std::move(subject), errorNumber), parts_(std::move(parts))
    {
    }
    // What is wrong, in parts.
    const TResultsFaultParts& Parts() const noexcept { return parts_; }

private:
    TResultsFaultParts parts_;
};

// Reads a results text already in memory (fileName only names it in errors).
// The data are the bytes before the first 1A byte; LF, CR LF and a lone CR
// each end a line. The first line is skipped, then 991 x 5 numbers are read
// in any white-space layout; each must be a whole token (sign, digits with
// at most one point, exponent) that ends at white space or the end of the
// data. What follows them is ignored. On success all 991 rows go to table and
// currentRow equals row 991. Throws ResultsReadError and touches neither for an
// empty text, too few numbers ("... データ <row> 行目の <column> がありません",
// saying where a 1A byte ended the data) or a token that is no number or out
// of range (naming its line and column, the token quoted and escaped).
void ReadResultsText(std::string_view bytes, const std::string& fileName, TResultRow& currentRow, TResultTable& table);

// Reads fileName into table and currentRow as ReadResultsText does. A file
// larger than MaxResultsFileSize is refused before reading (one without a
// size, such as a pipe, once that many bytes have come). Throws ResultsReadError
// for a file that cannot be opened or read, and as ReadResultsText does.
void LoadResultsFile(const std::string& fileName, TResultRow& currentRow, TResultTable& table);

// Reads rowCount rows of five numbers from a results text, as
// ReadResultsText describes (fileName only names it in errors). Returns the
// rows; throws ResultsReadError.
std::vector<TResultRow> ReadResultRows(std::string_view bytes, const std::string& fileName, int rowCount);

} // namespace sc
