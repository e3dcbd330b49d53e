// The reader: round trip of a saved sweep, the free layouts it accepts, the
// number grammar, and the errors that leave the table and row untouched.

#include "ResultsFile.h"
#include "Errors.h"
#include "Sweep.h"
#include "TempDir.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace sc {
namespace {

using sc::testing::DefaultSweepTable;
using sc::testing::TempDir;

constexpr const char* FileName = "/data/run.txt";
const std::string ReadPrefix = std::string("ファイル '") + FileName + "' を読み込めません: ";

const TResultTable& SweepTable()
{
    static const TResultTable table = DefaultSweepTable();
    return table;
}

const std::string& SavedSweepText()
{
    static const std::string text = FormatResultsText(SweepTable());
    return text;
}

// What the file holds for a value: its six-digit text read back.
double RoundedAsSaved(double value)
{
    return std::strtod(FormatResultNumber(value).c_str(), nullptr);
}

TResultTable SweepAsSaved()
{
    TResultTable rounded;
    for (int i = 1; i <= TResultTable::RowCount; ++i) {
        const TResultRow r = SweepTable().Row(i);
        rounded.SetRow(i, {RoundedAsSaved(r.T), RoundedAsSaved(r.Ef), RoundedAsSaved(r.n), RoundedAsSaved(r.p),
                           RoundedAsSaved(r.Eg)});
    }
    return rounded;
}

// A table and row that no reading produces, to see that a failure keeps them.
TResultTable SentinelTable()
{
    TResultTable table;
    for (int i = 1; i <= TResultTable::RowCount; ++i)
        table.SetRow(i, {-1.0 * i, -2.0, -3.0, -4.0, -5.0});
    return table;
}
const TResultRow SentinelRow{-7, -7, -7, -7, -7};

// A file of 991 rows "i 0.5 1e+16 2 1.25" with the text of one field replaced.
std::string SimpleFileWith(int row, int field, const std::string& text)
{
    std::string file = "header\r\n";
    for (int i = 1; i <= TResultTable::RowCount; ++i) {
        const std::string fields[5] = {std::to_string(i), "0.5", "1e+16", "2", "1.25"};
        for (int f = 0; f < 5; ++f) {
            file += (i == row && f == field) ? text : fields[f];
            file += f < 4 ? " " : "\r\n";
        }
    }
    return file;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The saved text split after its header line's CR LF.
std::string SavedHeaderLine() { return SavedSweepText().substr(0, SavedSweepText().find('\n') + 1); }
std::string SavedData() { return SavedSweepText().substr(SavedSweepText().find('\n') + 1); }

TEST(ResultsRoundTrip, SavedSweepReadsBackAsItsSixDigitRounding)
{
    TempDir dir;
    const std::string path = dir.File("sweep.txt");
    SaveResultsFile(path, SweepTable());
    TResultRow currentRow = SentinelRow;
    TResultTable loaded;
    LoadResultsFile(path, currentRow, loaded);
    for (int i = 1; i <= TResultTable::RowCount; ++i) {
        const TResultRow got = loaded.Row(i);
        const TResultRow computed = SweepTable().Row(i);
        ASSERT_EQ(got.T, i + 9.0);
        for (auto field : {&TResultRow::Ef, &TResultRow::n, &TResultRow::p, &TResultRow::Eg})
            ASSERT_TRUE(sc::testing::RelativelyNear(got.*field, computed.*field, sc::testing::SignificantDigits(6)))
                << "row " << i;
    }
    EXPECT_EQ(loaded, SweepAsSaved());
    EXPECT_EQ(currentRow, loaded.Row(991));
}

struct LayoutCase {
    const char* name;
    std::function<std::string()> text;
};

TEST(ResultsReader, AcceptsAnyWhiteSpaceLayout)
{
    const LayoutCase cases[] = {
        {"as saved", [] { return SavedSweepText(); }},
        {"all numbers on one line", [] { return SavedHeaderLine() + ReplaceAll(SavedData(), "\r\n", " "); }},
        {"tabs", [] { return SavedHeaderLine() + ReplaceAll(ReplaceAll(SavedData(), "  ", " "), " ", "\t"); }},
        {"bare LF", [] { return ReplaceAll(SavedSweepText(), "\r\n", "\n"); }},
        {"blank lines, vertical tabs, form feeds",
         [] { return SavedHeaderLine() + ReplaceAll(SavedData(), "\r\n", "\r\n\r\n \v\f\n"); }},
        {"numbers and text past row 991", [] { return SavedSweepText() + "1 2 3 not numbers \x83\x74 1e\r\n"; }},
        {"1A ends the data", [] { return SavedSweepText() + "\x1A" + "garbage 1e"; }},
        {"first line of 500 bytes", [] { return std::string(500, 'x') + "\r\n" + SavedData(); }},
        {"first line of 100000 bytes", [] { return std::string(100000, '\x83') + "\n" + SavedData(); }},
        {"empty first line", [] { return "\r\n" + SavedData(); }},
    };
    const TResultTable expected = SweepAsSaved();
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        TResultRow currentRow = SentinelRow;
        TResultTable table = SentinelTable();
        ReadResultsText(c.text(), FileName, currentRow, table);
        EXPECT_EQ(table, expected);
        EXPECT_EQ(currentRow, expected.Row(991));
    }
}

struct NumberFormsCase {
    const char* rowText; // the first data line
    TResultRow row1;
};

TEST(ResultsReader, ReadsNumbersByTheStreamGrammar)
{
    const NumberFormsCase cases[] = {
        {"+1 -.5 5. 1E3 1e-2", {1, -0.5, 5, 1000, 0.01}},
        // A second point ends a number and begins the next one.
        {"1.2.3 4 5 6", {1.2, 0.3, 4, 5, 6}},
        // A sign that cannot continue a number begins the next one.
        {"1-2 3+4 5", {1, -2, 3, 4, 5}},
        // CR bytes are dropped wherever they stand.
        {"1\r2 3\t4\v5\f6", {12, 3, 4, 5, 6}},
        {"007 1e+308 1e-400 2.5E+00 -0", {7, 1e308, 0, 2.5, 0}},
    };
    for (const NumberFormsCase& c : cases) {
        SCOPED_TRACE(c.rowText);
        std::string file = std::string("header\n") + c.rowText + "\n";
        for (int i = 2; i <= TResultTable::RowCount; ++i)
            file += std::to_string(i) + " 0 0 0 0\n";
        TResultRow currentRow = SentinelRow;
        TResultTable table = SentinelTable();
        ReadResultsText(file, FileName, currentRow, table);
        EXPECT_EQ(table.Row(1), c.row1);
        EXPECT_EQ(table.Row(2), (TResultRow{2, 0, 0, 0, 0}));
        EXPECT_EQ(currentRow, (TResultRow{991, 0, 0, 0, 0}));
    }
}

struct FailureCase {
    const char* name;
    std::function<std::string()> text;
    std::string reason; // the message after "ファイル '...' を読み込めません: "
};

TEST(ResultsReader, RejectsIncompleteOrBadDataAndKeepsEverything)
{
    const FailureCase cases[] = {
        {"empty", [] { return std::string(); }, "ファイルが空です"},
        {"CR bytes only", [] { return std::string("\r\r"); }, "ファイルが空です"},
        {"1A first", [] { return "\x1A" + SavedSweepText(); }, "ファイルが空です"},
        {"header only", [] { return SavedHeaderLine(); }, "数値が足りません (データ 1 行目の T がありません)"},
        {"one line without line end", [] { return std::string("1 2 3 4 5"); },
         "数値が足りません (データ 1 行目の T がありません)"},
        {"no header: the first row is lost",
         [] { return SavedData(); }, "数値が足りません (データ 991 行目の T がありません)"},
        {"one number short",
         [] { return SavedSweepText().substr(0, SavedSweepText().rfind(' ') + 1) + "\r\n"; },
         "数値が足りません (データ 991 行目の Eg がありません)"},
        {"1A before the last number",
         [] { return SavedSweepText().substr(0, SavedSweepText().rfind(' ') + 1) + "\x1A" + "1.2\r\n"; },
         "数値が足りません (データ 991 行目の Eg がありません)"},
        {"word", [] { return SimpleFileWith(3, 1, "abc"); }, "4 行目の 'abc' は数値ではありません (データ 3 行目の Ef)"},
        {"e without digits", [] { return SimpleFileWith(1, 0, "1e"); },
         "2 行目の '1e' は数値ではありません (データ 1 行目の T)"},
        {"e and sign without digits", [] { return SimpleFileWith(2, 2, "1e+ 5"); },
         "3 行目の '1e+' は数値ではありません (データ 2 行目の n)"},
        {"fraction then e", [] { return SimpleFileWith(2, 2, "1.5e"); },
         "3 行目の '1.5e' は数値ではありません (データ 2 行目の n)"},
        {"sign alone", [] { return SimpleFileWith(991, 4, "-"); },
         "992 行目の '-' は数値ではありません (データ 991 行目の Eg)"},
        {"point alone", [] { return SimpleFileWith(10, 3, "."); },
         "11 行目の '.' は数値ではありません (データ 10 行目の p)"},
        {"inf as printf writes it", [] { return SimpleFileWith(10, 3, "-inf"); },
         "11 行目の '-inf' は数値ではありません (データ 10 行目の p)"},
        {"nan as printf writes it", [] { return SimpleFileWith(10, 3, "nan"); },
         "11 行目の 'nan' は数値ではありません (データ 10 行目の p)"},
        {"beyond the double range", [] { return SimpleFileWith(5, 3, "1e999"); },
         "6 行目の '1e999' は範囲外の数値です (データ 5 行目の p)"},
        {"Shift-JIS text", [] { return SimpleFileWith(1, 4, "\x83\x74\x83\x46"); },
         "2 行目の '\\x83t\\x83F' は数値ではありません (データ 1 行目の Eg)"},
        {"long text is cut", [] { return SimpleFileWith(1, 1, std::string(30, 'z')); },
         "2 行目の 'zzzzzzzzzzzzzzzzzzzz...' は数値ではありません (データ 1 行目の Ef)"},
        {"bad text on a one-line file",
         [] {
             const std::string file = SimpleFileWith(100, 0, "x1");
             const std::size_t dataStart = file.find('\n') + 1;
             return file.substr(0, dataStart) + ReplaceAll(file.substr(dataStart), "\r\n", " ");
         },
         "2 行目の 'x1' は数値ではありません (データ 100 行目の T)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TResultRow currentRow = SentinelRow;
        TResultTable table = SentinelTable();
        EXPECT_THROW_MSG(ReadResultsText(c.text(), FileName, currentRow, table), FileError, ReadPrefix + c.reason);
        EXPECT_EQ(table, SentinelTable());
        EXPECT_EQ(currentRow, SentinelRow);
    }
}

TEST(ResultsLoad, FileThatCannotBeReadIsAnErrorAndLoadsNothing)
{
    TempDir dir;
    const std::string missing = dir.File("missing.txt");
    TResultRow currentRow = SentinelRow;
    TResultTable table = SentinelTable();
    EXPECT_THROW_MSG(LoadResultsFile(missing, currentRow, table), FileError,
                     "ファイル '" + missing + "' を開けません: " + std::strerror(ENOENT));
    const std::string folder = dir.Path().string();
    EXPECT_THROW_MSG(LoadResultsFile(folder, currentRow, table), FileError,
                     "ファイル '" + folder + "' を読み込めません: " + std::strerror(EISDIR));
    const std::string empty = dir.File("empty.txt");
    sc::testing::WriteBytes(empty, "");
    EXPECT_THROW_MSG(LoadResultsFile(empty, currentRow, table), FileError,
                     "ファイル '" + empty + "' を読み込めません: ファイルが空です");
    EXPECT_EQ(table, SentinelTable());
    EXPECT_EQ(currentRow, SentinelRow);
}

TEST(ResultsLoad, ReadsTheCommittedFixture)
{
    TResultRow currentRow = SentinelRow;
    TResultTable table = SentinelTable();
    LoadResultsFile(std::string(SC_TEST_DATA_DIR) + "/default-sweep.txt", currentRow, table);
    EXPECT_EQ(table, SweepAsSaved());
    EXPECT_EQ(currentRow, table.Row(991));
}

} // namespace
} // namespace sc
