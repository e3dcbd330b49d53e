// Fuzzing the results reader: any bytes either load 991 rows whose numbers
// all came from the text, or raise FileError and change nothing. The
// standard stream's number extraction, run over the same text, is the judge
// of which of the two must happen and of every value loaded.

#include "Errors.h"
#include "ResultsFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using sc::TResultRow;
using sc::TResultTable;

constexpr std::size_t NumberCount = TResultTable::RowCount * 5;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz_load_results: %s\n", what);
    std::abort();
}

// A NaN the reader never produces ("nan" is no number to it), so a field
// still holding it was never written.
constexpr double Sentinel = std::numeric_limits<double>::quiet_NaN();

TResultRow SentinelRow()
{
    return {Sentinel, Sentinel, Sentinel, Sentinel, Sentinel};
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const TResultRow& a, const TResultRow& b)
{
    return SameBits(a.T, b.T) && SameBits(a.Ef, b.Ef) && SameBits(a.n, b.n) && SameBits(a.p, b.p) &&
           SameBits(a.Eg, b.Eg);
}

// The 4955 numbers as the standard stream reads them from the text-mode
// data after the first line, or nothing if it cannot read them all.
std::optional<std::vector<double>> StreamNumbers(std::string_view bytes)
{
    std::string data;
    for (char c : bytes) {
        if (c == '\x1A')
            break;
        if (c != '\r')
            data += c;
    }
    const std::size_t firstLineEnd = data.find('\n');
    std::istringstream in(firstLineEnd == std::string::npos ? std::string() : data.substr(firstLineEnd + 1));
    in.imbue(std::locale::classic());
    std::vector<double> numbers;
    for (std::size_t k = 0; k < NumberCount; ++k) {
        double value = 0;
        if (!(in >> value))
            return std::nullopt;
        numbers.push_back(value);
    }
    return numbers;
}

void CheckRead(std::string_view bytes)
{
    TResultTable table;
    for (int i = 1; i <= TResultTable::RowCount; ++i)
        table.SetRow(i, SentinelRow());
    TResultRow currentRow = SentinelRow();
    bool loaded = false;
    try {
        sc::ReadResultsText(bytes, "fuzz.txt", currentRow, table);
        loaded = true;
    } catch (const sc::FileError&) {
        for (int i = 1; i <= TResultTable::RowCount; ++i)
            if (!SameBits(table.Row(i), SentinelRow()))
                Fail("a failed read changed the table");
        if (!SameBits(currentRow, SentinelRow()))
            Fail("a failed read changed the current row");
    }
    const std::optional<std::vector<double>> expected = StreamNumbers(bytes);
    if (loaded != expected.has_value())
        Fail(loaded ? "loaded a text the stream cannot read" : "rejected a text the stream reads");
    if (!loaded)
        return;
    std::size_t k = 0;
    for (int i = 1; i <= TResultTable::RowCount; ++i) {
        const TResultRow row = table.Row(i);
        for (double value : {row.T, row.Ef, row.n, row.p, row.Eg})
            if (!SameBits(value, (*expected)[k++]))
                Fail("a loaded value differs from the text");
    }
    if (!SameBits(currentRow, table.Row(TResultTable::RowCount)))
        Fail("the current row is not the last row");
}

// 991 plain rows, so that short inputs can also reach a complete read.
std::string PlainRows(int count)
{
    std::string rows;
    for (int i = 1; i <= count; ++i)
        rows += std::to_string(i + 9) + "            0.964907          9.90674e+15          630.696         1.12452\r\n";
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string header = std::string(sc::ResultsFileHeader()) + "\r\n";
    static const std::string allButLastRow = header + PlainRows(TResultTable::RowCount - 1);
    static const std::string allRows = PlainRows(TResultTable::RowCount);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first byte picks where the input stands; a complete read takes
    // milliseconds, so each input gets one.
    switch (size == 0 ? 0 : data[0] % 3) {
    case 0:
        CheckRead(input); // the whole file
        break;
    case 1:
        CheckRead(allButLastRow + std::string(input)); // the last row and what follows
        break;
    default:
        CheckRead(std::string(input) + "\n" + allRows); // the first line
        break;
    }
    return 0;
}
