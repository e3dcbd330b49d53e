// SPDX-License-Identifier: GPL-3.0-or-later
#include "resultsfile/ResultsFile.h"

#include "base/NumberText.h"
#include "base/SafeFileWrite.h"

#include <string_view>

namespace sc {

namespace {

// "温度[K]  フェルミ準位[eV]  電子密度[cm^-3]  正孔密度[cm^-3]  エネルギーギャップ[eV]"
// in Shift-JIS, two spaces between the labels.
constexpr char HeaderBytes[] =
    "\x89\xB7\x93\x78\x5B\x4B\x5D"
    "\x20\x20"
    "\x83\x74\x83\x46\x83\x8B\x83\x7E\x8F\x80\x88\xCA\x5B\x65\x56\x5D"
    "\x20\x20"
    "\x93\x64\x8E\x71\x96\xA7\x93\x78\x5B\x63\x6D\x5E\x2D\x33\x5D"
    "\x20\x20"
    "\x90\xB3\x8D\x45\x96\xA7\x93\x78\x5B\x63\x6D\x5E\x2D\x33\x5D"
    "\x20\x20"
    "\x83\x47\x83\x6C\x83\x8B\x83\x4D\x81\x5B\x83\x4D\x83\x83\x83\x62\x83\x76\x5B\x65\x56\x5D";
constexpr std::size_t HeaderLength = sizeof HeaderBytes - 1;
static_assert(HeaderLength == 83);

constexpr int SignificantDigits = 6;

// The gaps before Ef, n, p and Eg; fixed whatever the numbers' widths.
constexpr std::string_view GapBeforeEf = "            ";
constexpr std::string_view GapBeforeN = "          ";
constexpr std::string_view GapBeforeP = "          ";
constexpr std::string_view GapBeforeEg = "         ";
static_assert(GapBeforeEf.size() == 12 && GapBeforeN.size() == 10 && GapBeforeP.size() == 10 &&
              GapBeforeEg.size() == 9);

constexpr std::size_t TypicalLineLength = 64;

} // namespace

std::string_view ResultsFileHeader() { return {HeaderBytes, HeaderLength}; }

std::string FormatResultNumber(double value) { return FormatGeneralNumber(value, SignificantDigits); }

std::string FormatResultLine(const TResultRow& row)
{
    std::string line;
    line.reserve(TypicalLineLength);
    line += FormatResultNumber(row.T);
    line += GapBeforeEf;
    line += FormatResultNumber(row.Ef);
    line += GapBeforeN;
    line += FormatResultNumber(row.n);
    line += GapBeforeP;
    line += FormatResultNumber(row.p);
    line += GapBeforeEg;
    line += FormatResultNumber(row.Eg);
    line += ResultsLineEnd;
    return line;
}

std::string FormatResultsText(const TResultTable& table)
{
    std::string text;
    text.reserve(HeaderLength + ResultsLineEnd.size() + TResultTable::RowCount * TypicalLineLength);
    text += ResultsFileHeader();
    text += ResultsLineEnd;
    for (const int i : TResultTable::RowNumbers())
        text += FormatResultLine(table.Row(i));
    return text;
}

void SaveResultsFile(const std::string& fileName, const TResultTable& table)
{
    WriteFileSafely(fileName, FormatResultsText(table));
}

} // namespace sc
