// SPDX-License-Identifier: GPL-3.0-or-later
// The reader: round trip of a saved sweep, the free layouts it accepts, the
// number grammar, and the errors that leave the table and row untouched.

#include "resultsfile/ResultsReader.h"

#include "base/Errors.h"
#include "engine/Sweep.h"
#include "resultsfile/ResultsFile.h"
#include "tests/common/QuietSweep.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sc {
namespace {

using sc::testing::DefaultSweepTable;
using sc::testing::TempDir;

// Tests the results-file reader: ReadResultsText skips the first line, reads 991 rows of five
// white-space-separated numbers (T, Ef, n, p, Eg) into a table and sets the current row to row
// 991, and LoadResultsFile does the same from a path after size and open checks. Expected values
// come from a default sweep saved with FormatResultsText and rounded through that text by
// SweepAsSaved. Each failure case starts from SentinelTable and SentinelRow and checks that the
// FileError message names the file, the line and column, and the data field, and that both stay
// unchanged. SimpleFileWith builds files with a single field replaced, so expected positions can
// be worked out by hand.
constexpr const char* FileName = "/data/run.txt";
// Every read failure message starts with this prefix; each case appends only its reason.
const std::string ReadPrefix = std::string("ファイル '") + FileName + "' を読み込めません: ";

const TResultTable& SweepTable()
{
    // Built on first use and kept, so the full sweep is computed once for all tests.
    static const TResultTable table = DefaultSweepTable();
    return table;
}

const std::string& SavedSweepText()
{
    static const std::string text = FormatResultsText(SweepTable());
    return text;
}

// What the file holds for a value: its six-digit text read back.
double RoundedAsSaved(double value) { return std::strtod(FormatResultNumber(value).c_str(), nullptr); }

// This is the table the reader should produce from the saved text: every field, T included, passes
// through the six-digit text form.
TResultTable SweepAsSaved()
{
    TResultTable rounded;
    for (const int i : TResultTable::RowNumbers()) {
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
    // Row i gets T = -i, and a negative T or Eg is never produced by any of the inputs below.
    for (const int i : TResultTable::RowNumbers())
        table.SetRow(i, {-1.0 * i, -2.0, -3.0, -4.0, -5.0});
    return table;
}
const TResultRow SentinelRow{-7, -7, -7, -7, -7};

// A file of 991 rows "i 0.5 1e+16 2 1.25" with the text of one field replaced.
std::string SimpleFileWith(int row, int field, const std::string& text)
{
    // The reader skips the first line whatever it holds, so any header text will do.
    std::string file = "header\r\n";
    for (const int i : TResultTable::RowNumbers()) {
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
    // The search resumes after the inserted text, so a replacement that contains from is not
    // replaced again.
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
    // The current row starts as a sentinel so the test can see that loading sets it.
    LoadResultsFile(path, currentRow, loaded);
    for (const int i : TResultTable::RowNumbers()) {
        const TResultRow got = loaded.Row(i);
        const TResultRow computed = SweepTable().Row(i);
        ASSERT_EQ(got.T, i + 9.0);
        for (auto field : {&TResultRow::Ef, &TResultRow::n, &TResultRow::p, &TResultRow::Eg})
            ASSERT_TRUE(sc::testing::RelativelyNear(got.*field, computed.*field, sc::testing::SignificantDigits(6)))
                << "row " << i;
    }
    // Equality with the rounded table shows the reader adds no error beyond the six-digit text.
    EXPECT_EQ(loaded, SweepAsSaved());
    EXPECT_EQ(currentRow, loaded.Row(991));
}

struct LayoutCase {
    const char* name;
    std::function<std::string()> text;
};

TEST(ResultsReader, AcceptsAnyWhiteSpaceLayout)
{
    // Each layout must give exactly the as-saved table. Line ends and blank lines are only white
    // space between numbers, the first line is skipped whatever its length or bytes, and anything
    // after the 991st row or after a 1A byte is never read.
    const LayoutCase cases[] = {
        {"as saved", [] { return SavedSweepText(); }},
        {"all numbers on one line", [] { return SavedHeaderLine() + ReplaceAll(SavedData(), "\r\n", " "); }},
        {"tabs", [] { return SavedHeaderLine() + ReplaceAll(ReplaceAll(SavedData(), "  ", " "), " ", "\t"); }},
        {"bare LF", [] { return ReplaceAll(SavedSweepText(), "\r\n", "\n"); }},
        // A lone CR ends a line: "1.16246" CR "110" are two numbers, not one.
        {"lone CR line ends", [] { return ReplaceAll(SavedSweepText(), "\r\n", "\r"); }},
        {"CR LF, LF and CR mixed",
         [] { return SavedHeaderLine() + ReplaceAll(ReplaceAll(SavedData(), "0\r\n", "0\r"), "1\r\n", "1\n"); }},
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

TEST(ResultsReader, ReadsEveryFormOfTheNumberGrammar)
{
    // These rows use signs, missing integer or fraction digits, leading zeros, either exponent
    // case and sign, underflow to zero, the largest double and the smallest subnormal. CR, tab,
    // vertical tab and form feed each separate numbers.
    const NumberFormsCase cases[] = {
        {"+1 -.5 5. 1E3 1e-2", {1, -0.5, 5, 1000, 0.01}},
        {"007 1e+308 1e-400 2.5E+00 -0", {7, 1e308, 0, 2.5, -0.0}},
        {"1\r2 3\t4\v5\f", {1, 2, 3, 4, 5}},
        {"4.9406564584124654e-324 1.7976931348623157e308 0.000 -1E-0 .5e1",
         {4.9406564584124654e-324, DBL_MAX, 0, -1, 5}},
    };
    for (const NumberFormsCase& c : cases) {
        SCOPED_TRACE(c.rowText);
        // Rows 2 to 991 are "i 0 0 0 0", so only row 1 varies between cases.
        std::string file = std::string("header\n") + c.rowText + "\n";
        for (int i = 2; i <= TResultTable::RowCount; ++i)
            file += std::to_string(i) + " 0 0 0 0\n";
        TResultRow currentRow = SentinelRow;
        TResultTable table = SentinelTable();
        ReadResultsText(file, FileName, currentRow, table);
        EXPECT_EQ(table.Row(1), c.row1);
        // The -0 in Eg must keep its sign, which EXPECT_EQ on the row cannot see.
        EXPECT_EQ(std::signbit(table.Row(1).Eg), std::signbit(c.row1.Eg));
        EXPECT_EQ(table.Row(2), (TResultRow{2, 0, 0, 0, 0}));
        EXPECT_EQ(currentRow, (TResultRow{991, 0, 0, 0, 0}));
    }
}

// The reader behind both entries reads as many rows as it is asked for.
TEST(ResultsReader, ReadsTheRowCountItIsGiven)
{
    const std::string text = "h\r\n1 2 3 4 5\r\n6 7 8 9 10\r\n";
    EXPECT_EQ(ReadResultRows(text, FileName, 1), (std::vector<TResultRow>{{1, 2, 3, 4, 5}}));
    EXPECT_EQ(ReadResultRows(text, FileName, 2), (std::vector<TResultRow>{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}));
    // Asking for three rows from two fails at the T of data row 3, with the same message as a
    // short file.
    EXPECT_THROW_MSG(ReadResultRows(text, FileName, 3), FileError,
                     ReadPrefix + "数値が足りません (データ 3 行目の T がありません)");
}

// All data on the line after the header, with "x1" for T of row 100.
std::string OneLineFileWithBadRow100()
{
    const std::string file = SimpleFileWith(100, 0, "x1");
    const std::size_t dataStart = file.find('\n') + 1;
    return file.substr(0, dataStart) + ReplaceAll(file.substr(dataStart), "\r\n", " ");
}

struct FailureCase {
    const char* name;
    std::function<std::string()> text;
    std::string reason; // the message after "ファイル '...' を読み込めません: "
};

TEST(ResultsReader, RejectsIncompleteOrBadDataAndKeepsEverything)
{
    // Line numbers count from the file's first line, header included, while data rows count from
    // the line after it; when a 1A byte ends the data early, the message also gives its line.
    // Without a header the first data line is skipped as one, so row 991 lacks its T. Only a
    // number outside the double range gets the range message; other bad tokens, printf's inf and
    // nan included, are not numbers. Control and non-UTF-8 bytes are escaped, UTF-8 text is kept,
    // and a long token keeps at most 20 bytes plus "...": "x" and six "あ" make 19, and a seventh
    // would pass 20.
    const FailureCase cases[] = {
        {"empty", [] { return std::string(); }, "ファイルが空です"},
        {"1A first", [] { return "\x1A" + SavedSweepText(); },
         "ファイルが空です (データは 1 行目のバイト 1A で終わっています)"},
        {"CR bytes only", [] { return std::string("\r\r"); }, "数値が足りません (データ 1 行目の T がありません)"},
        {"header only", [] { return SavedHeaderLine(); }, "数値が足りません (データ 1 行目の T がありません)"},
        {"one line without line end", [] { return std::string("1 2 3 4 5"); },
         "数値が足りません (データ 1 行目の T がありません)"},
        {"no header: the first row is lost", [] { return SavedData(); },
         "数値が足りません (データ 991 行目の T がありません)"},
        {"one number short", [] { return SavedSweepText().substr(0, SavedSweepText().rfind(' ') + 1) + "\r\n"; },
         "数値が足りません (データ 991 行目の Eg がありません)"},
        {"1A before the last number",
         [] { return SavedSweepText().substr(0, SavedSweepText().rfind(' ') + 1) + "\x1A" + "1.2\r\n"; },
         "数値が足りません (データ 991 行目の Eg がありません; データは 992 行目のバイト 1A で終わっています)"},
        {"1A inside the data, lone CR lines before it",
         [] { return ReplaceAll(SimpleFileWith(3, 0, "\x1A"), "\r\n", "\r"); },
         "数値が足りません (データ 3 行目の T がありません; データは 4 行目のバイト 1A で終わっています)"},
        {"word", [] { return SimpleFileWith(3, 1, "abc"); },
         "4 行目 3 列目の 'abc' は数値ではありません (データ 3 行目の Ef)"},
        {"e without digits", [] { return SimpleFileWith(1, 0, "1e"); },
         "2 行目 1 列目の '1e' は数値ではありません (データ 1 行目の T)"},
        {"e and sign without digits", [] { return SimpleFileWith(2, 2, "1e+ 5"); },
         "3 行目 7 列目の '1e+' は数値ではありません (データ 2 行目の n)"},
        {"fraction then e", [] { return SimpleFileWith(2, 2, "1.5e"); },
         "3 行目 7 列目の '1.5e' は数値ではありません (データ 2 行目の n)"},
        // A number ends only at white space: what follows it is part of the token.
        {"two points", [] { return SimpleFileWith(2, 1, "0.123.4"); },
         "3 行目 3 列目の '0.123.4' は数値ではありません (データ 2 行目の Ef)"},
        {"three parts", [] { return SimpleFileWith(1, 0, "1.2.3"); },
         "2 行目 1 列目の '1.2.3' は数値ではありません (データ 1 行目の T)"},
        {"sign inside", [] { return SimpleFileWith(1, 4, "1-2"); },
         "2 行目 15 列目の '1-2' は数値ではありません (データ 1 行目の Eg)"},
        {"hexadecimal", [] { return SimpleFileWith(4, 3, "0x1p3"); },
         "5 行目 13 列目の '0x1p3' は数値ではありません (データ 4 行目の p)"},
        {"comma", [] { return SimpleFileWith(1, 1, "0,5"); },
         "2 行目 3 列目の '0,5' は数値ではありません (データ 1 行目の Ef)"},
        {"sign alone", [] { return SimpleFileWith(991, 4, "-"); },
         "992 行目 17 列目の '-' は数値ではありません (データ 991 行目の Eg)"},
        {"point alone", [] { return SimpleFileWith(10, 3, "."); },
         "11 行目 14 列目の '.' は数値ではありません (データ 10 行目の p)"},
        {"inf as printf writes it", [] { return SimpleFileWith(10, 3, "-inf"); },
         "11 行目 14 列目の '-inf' は数値ではありません (データ 10 行目の p)"},
        {"nan as printf writes it", [] { return SimpleFileWith(10, 3, "nan"); },
         "11 行目 14 列目の 'nan' は数値ではありません (データ 10 行目の p)"},
        {"beyond the double range", [] { return SimpleFileWith(5, 3, "1e999"); },
         "6 行目 13 列目の '1e999' は範囲外の数値です (データ 5 行目の p)"},
        {"Shift-JIS text", [] { return SimpleFileWith(1, 4, "\x83\x74\x83\x46"); },
         "2 行目 15 列目の '\\x83t\\x83F' は数値ではありません (データ 1 行目の Eg)"},
        {"terminal escape", [] { return SimpleFileWith(1, 0, "1\x1B[2J"); },
         "2 行目 1 列目の '1\\x1B[2J' は数値ではありません (データ 1 行目の T)"},
        {"UTF-8 text stays readable", [] { return SimpleFileWith(1, 0, "１２"); },
         "2 行目 1 列目の '１２' は数値ではありません (データ 1 行目の T)"},
        {"long text is cut", [] { return SimpleFileWith(1, 1, std::string(30, 'z')); },
         "2 行目 3 列目の 'zzzzzzzzzzzzzzzzzzzz...' は数値ではありません (データ 1 行目の Ef)"},
        {"long UTF-8 text is cut between characters", [] { return SimpleFileWith(1, 1, "xあああああああああ"); },
         "2 行目 3 列目の 'xああああああ...' は数値ではありません (データ 1 行目の Ef)"},
        {"bad text after lone CR lines", [] { return ReplaceAll(SimpleFileWith(3, 2, "2x"), "\r\n", "\r"); },
         "4 行目 7 列目の '2x' は数値ではありません (データ 3 行目の n)"},
        {"bad text on a one-line file", [] { return OneLineFileWithBadRow100(); },
         "2 行目 " +
             std::to_string(OneLineFileWithBadRow100().find(" x1 ") + 2 - OneLineFileWithBadRow100().find('\n') - 1) +
             " 列目の 'x1' は数値ではありません (データ 100 行目の T)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TResultRow currentRow = SentinelRow;
        TResultTable table = SentinelTable();
        // Every failure must leave the table and current row exactly as they were, so a reader
        // that filled rows before finding a bad number would fail here.
        EXPECT_THROW_MSG(ReadResultsText(c.text(), FileName, currentRow, table), FileError, ReadPrefix + c.reason);
        EXPECT_EQ(table, SentinelTable());
        EXPECT_EQ(currentRow, SentinelRow);
    }
}

TEST(ResultsLoad, FileThatCannotBeReadIsAnErrorAndLoadsNothing)
{
    TempDir dir;
    // The size limit is reported in bytes, with the same text for a sized file and for an unsized
    // stream.
    const std::string tooLarge = "ファイルが大きすぎます (上限 " + std::to_string(MaxResultsFileSize) + " バイト)";
    const std::string sparse = dir.File("sparse.txt");
    sc::testing::WriteBytes(sparse, SavedSweepText());
    // truncate extends the file to 1 GiB without writing its contents, so only the size check
    // stands between it and a full read.
    ASSERT_EQ(truncate(sparse.c_str(), off_t{1} << 30), 0);
    const std::string atLimit = dir.File("at-limit.txt");
    sc::testing::WriteBytes(atLimit, SavedSweepText());
    // A single byte over MaxResultsFileSize is already refused.
    ASSERT_EQ(truncate(atLimit.c_str(), static_cast<off_t>(MaxResultsFileSize) + 1), 0);
    const std::string empty = dir.File("empty.txt");
    sc::testing::WriteBytes(empty, "");
    const std::string missing = dir.File("missing.txt");
    // The escape and newline bytes in the name appear escaped in the message, as oddShown spells
    // out.
    const std::string oddName = dir.File("\x1B[31mred\n.txt");
    const std::string oddShown = dir.File("\\x1B[31mred\\x0A.txt");
    // A directory can be opened, but reading it fails with EISDIR, which gives the read message
    // rather than the open message.
    const std::string folder = dir.Path().string();
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, "ファイル '" + missing + "' を開けません: " + std::strerror(ENOENT)},
        {oddName, "ファイル '" + oddShown + "' を開けません: " + std::strerror(ENOENT)},
        {folder, "ファイル '" + folder + "' を読み込めません: " + std::strerror(EISDIR)},
        {empty, "ファイル '" + empty + "' を読み込めません: ファイルが空です"},
        // Refused by its size before anything is read.
        {sparse, "ファイル '" + sparse + "' を読み込めません: " + tooLarge},
        {atLimit, "ファイル '" + atLimit + "' を読み込めません: " + tooLarge},
        // No size: read until the limit is passed, then refused.
        {"/dev/zero", "ファイル '/dev/zero' を読み込めません: " + tooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TResultRow currentRow = SentinelRow;
        TResultTable table = SentinelTable();
        EXPECT_THROW_MSG(LoadResultsFile(c.path, currentRow, table), FileError, c.message);
        EXPECT_EQ(table, SentinelTable());
        EXPECT_EQ(currentRow, SentinelRow);
    }
}

// A file without a size (a pipe, as a shell's <(...) gives) reads like a saved file.
TEST(ResultsLoad, ReadsFromAPipe)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // The writer has its own thread because a pipe's buffer is limited and the reader must drain
    // it while the text is written; closing the write end gives the reader its end of file.
    std::thread writer([&] {
        sc::testing::WriteAll(ends[1], SavedSweepText());
        close(ends[1]);
    });
    TResultRow currentRow = SentinelRow;
    TResultTable table = SentinelTable();
    // /proc/self/fd gives the read end a path, so LoadResultsFile opens it like any file.
    LoadResultsFile("/proc/self/fd/" + std::to_string(ends[0]), currentRow, table);
    writer.join();
    close(ends[0]);
    EXPECT_EQ(table, SweepAsSaved());
    EXPECT_EQ(currentRow, table.Row(991));
}

TEST(ResultsLoad, ReadsTheCommittedFixture)
{
    TResultRow currentRow = SentinelRow;
    TResultTable table = SentinelTable();
    // The committed file must read back as the rounded default sweep, so a change to the sweep's
    // numbers or to the saved format shows up here.
    LoadResultsFile(std::string(SC_TEST_DATA_DIR) + "/default-sweep.txt", currentRow, table);
    EXPECT_EQ(table, SweepAsSaved());
    EXPECT_EQ(currentRow, table.Row(991));
}

} // namespace
} // namespace sc
