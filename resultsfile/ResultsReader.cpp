// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a results text: the bytes before the first 1A are the data; its
// first line is skipped, then the numbers are read in any white-space layout.

#include "resultsfile/ResultsReader.h"

#include "base/Errors.h"
#include "base/FileRead.h"
#include "base/NumberText.h"

#include <cmath>

namespace sc {

namespace {

constexpr char EndOfDataByte = '\x1A';
constexpr int FieldsPerRow = 5;
constexpr double TResultRow::*RowFields[FieldsPerRow] = {&TResultRow::T, &TResultRow::Ef, &TResultRow::n,
                                                         &TResultRow::p, &TResultRow::Eg};
constexpr std::size_t MaxQuotedLength = 20; // bytes of a bad text repeated in the message

// Where a number was wanted: row 1.. and field 0..4 (T, Ef, n, p, Eg).
struct TFieldPosition {
    int row;
    int field;
};

// A place in the text as a person counts it: line and column from 1.
struct TTextPosition {
    std::size_t line;
    std::size_t column;
};

// What a failed read could not do.
std::string FileSubject(const std::string& fileName)
{
    return "ファイル '" + EscapedForMessage(fileName) + "' を読み込めません";
}

std::string FilePrefix(const std::string& fileName) { return FileSubject(fileName) + ": "; }

std::string WhereText(TFieldPosition where)
{
    return "データ " + std::to_string(where.row) + " 行目の " + std::string(ResultsColumnNames[where.field]);
}

// Up to MaxQuotedLength bytes of text, not cutting a UTF-8 character, escaped.
std::string QuotedText(std::string_view text)
{
    if (text.size() <= MaxQuotedLength)
        return EscapedForMessage(text);
    std::size_t cut = MaxQuotedLength;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    return EscapedForMessage(text.substr(0, cut)) + "...";
}

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// White space between numbers; a CR is a line end of its own or with an LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || IsLineEnd(c); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The position of offset in text: LF, CR LF and a lone CR each end a line.
TTextPosition PositionOf(std::string_view text, std::size_t offset)
{
    TTextPosition position{1, 1};
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++position.line;
            position.column = 1;
        } else if (text[i] != '\r') {
            ++position.column;
        }
    }
    return position;
}

std::string PositionText(TTextPosition position)
{
    return std::to_string(position.line) + " 行目 " + std::to_string(position.column) + " 列目";
}

// The numbers of one text, read one at a time.
class TNumberReader {
public:
    TNumberReader(const std::string& fileName, std::string_view bytes)
        : fileName_(fileName), bytes_(bytes), data_(bytes.substr(0, bytes.find(EndOfDataByte)))
    {
    }

    bool Empty() const { return data_.empty(); }

    // Skips the first line, line end included, whatever its length.
    void SkipFirstLine()
    {
        std::size_t i = 0;
        while (i < data_.size() && !IsLineEnd(data_[i]))
            ++i;
        if (i < data_.size() && data_[i] == '\r' && i + 1 < data_.size() && data_[i + 1] == '\n')
            ++i;
        pos_ = i < data_.size() ? i + 1 : i;
    }

    // Reads the number wanted at `where`: white space, then a token that is
    // wholly a number (optional sign, digits with at most one point, optional
    // exponent with at least one digit) and ends at white space, a 1A byte or
    // the end. Throws FileError when the data have ended or the token there
    // is no number.
    double Read(TFieldPosition where)
    {
        while (pos_ < data_.size() && IsBlank(data_[pos_]))
            ++pos_;
        if (pos_ == data_.size())
            throw ResultsReadError(Parts(TResultsFault::MissingNumber, where),
                                   FilePrefix(fileName_) + "数値が足りません (" + WhereText(where) + " がありません" +
                                       EndOfDataNote() + ")");
        const std::size_t start = pos_;
        std::size_t end = start;
        while (end < data_.size() && !IsBlank(data_[end]))
            ++end;
        if (NumberEnd(start) != end)
            ThrowBadText(start, end, where, TResultsFault::NotANumber, "数値ではありません");
        const double value = ReadCDouble(data_.substr(start, end - start));
        if (std::isinf(value))
            ThrowBadText(start, end, where, TResultsFault::OutOfRange, "範囲外の数値です");
        pos_ = end;
        return value;
    }

    // The line of the 1A byte that ended the data; 0 when none did.
    std::size_t EndOfDataLine() const
    {
        return data_.size() == bytes_.size() ? 0 : PositionOf(bytes_, data_.size()).line;
    }

    // The note for a text that ran short because a 1A byte ended its data.
    std::string EndOfDataNote() const
    {
        if (EndOfDataLine() == 0)
            return {};
        return "; データは " + std::to_string(EndOfDataLine()) + " 行目のバイト 1A で終わっています";
    }

    // The parts of a fault at `where` (no place in the text).
    TResultsFaultParts Parts(TResultsFault kind, TFieldPosition where = {}) const
    {
        TResultsFaultParts parts;
        parts.Kind = kind;
        parts.FileName = fileName_;
        parts.Row = where.row;
        parts.Field = where.field;
        parts.EndOfDataLine = EndOfDataLine();
        return parts;
    }

private:
    // The end of the longest number that starts at `start`, or `start` itself
    // when there is none (a sign or an "e" without digits).
    std::size_t NumberEnd(std::size_t start) const
    {
        std::size_t i = start;
        if (i < data_.size() && (data_[i] == '+' || data_[i] == '-'))
            ++i;
        int digits = 0;
        bool seenPoint = false;
        for (; i < data_.size(); ++i) {
            if (IsDigit(data_[i]))
                ++digits;
            else if (data_[i] == '.' && !seenPoint)
                seenPoint = true;
            else
                break;
        }
        if (digits == 0)
            return start;
        if (i < data_.size() && (data_[i] == 'e' || data_[i] == 'E')) {
            std::size_t j = i + 1;
            if (j < data_.size() && (data_[j] == '+' || data_[j] == '-'))
                ++j;
            const std::size_t exponentStart = j;
            while (j < data_.size() && IsDigit(data_[j]))
                ++j;
            if (j > exponentStart)
                i = j;
        }
        return i;
    }

    [[noreturn]] void ThrowBadText(std::size_t start, std::size_t end, TFieldPosition where, TResultsFault kind,
                                   std::string_view problem) const
    {
        TResultsFaultParts parts = Parts(kind, where);
        const TTextPosition position = PositionOf(data_, start);
        parts.Line = position.line;
        parts.Column = position.column;
        parts.Text = QuotedText(data_.substr(start, end - start));
        throw ResultsReadError(parts, FilePrefix(fileName_) + PositionText(position) + "の '" + parts.Text + "' は" +
                                          std::string(problem) + " (" + WhereText(where) + ")");
    }

    const std::string& fileName_;
    std::string_view bytes_; // the whole text, 1A and what follows it included
    std::string_view data_;  // the bytes before the first 1A
    std::size_t pos_ = 0;
};

// The file's bytes up to its end or its first 1A byte, past which nothing is
// data, read as ReadFile reads them; its failures worded for the user.
std::string ReadFileBytes(const std::string& fileName)
{
    try {
        return ReadFile(fileName, MaxResultsFileSize, EndOfDataByte);
    } catch (const FileReadError& e) {
        TResultsFaultParts parts;
        parts.FileName = fileName;
        switch (e.Failure()) {
        case TFileReadFailure::Open:
            parts.Kind = TResultsFault::CannotOpen;
            throw ResultsReadError(parts, "ファイル '" + EscapedForMessage(fileName) + "' を開けません",
                                   e.ErrorNumber());
        case TFileReadFailure::TooLarge:
            parts.Kind = TResultsFault::TooLarge;
            throw ResultsReadError(parts, FilePrefix(fileName) + "ファイルが大きすぎます (上限 " +
                                              std::to_string(MaxResultsFileSize) + " バイト)");
        case TFileReadFailure::Read:
        case TFileReadFailure::Folder: break;
        }
        parts.Kind = TResultsFault::CannotRead;
        throw ResultsReadError(parts, FileSubject(fileName), e.ErrorNumber());
    }
}

} // namespace

std::vector<TResultRow> ReadResultRows(std::string_view bytes, const std::string& fileName, int rowCount)
{
    TNumberReader reader(fileName, bytes);
    if (reader.Empty())
        throw ResultsReadError(reader.Parts(TResultsFault::Empty),
                               FilePrefix(fileName) + "ファイルが空です" +
                                   (bytes.empty() ? std::string() : " (" + reader.EndOfDataNote().substr(2) + ")"));
    reader.SkipFirstLine();
    std::vector<TResultRow> rows(static_cast<std::size_t>(rowCount));
    for (int i = 0; i < rowCount; ++i)
        for (int field = 0; field < FieldsPerRow; ++field)
            rows[static_cast<std::size_t>(i)].*RowFields[field] = reader.Read({i + 1, field});
    return rows;
}

void ReadResultsText(std::string_view bytes, const std::string& fileName, TResultRow& currentRow, TResultTable& table)
{
    // Everything is read before anything is stored, so that a failure leaves
    // the caller's table and row as they were.
    const std::vector<TResultRow> rows = ReadResultRows(bytes, fileName, TResultTable::RowCount);
    for (const int i : TResultTable::RowNumbers())
        table.SetRow(i, rows[static_cast<std::size_t>(i - TResultTable::FirstRow)]);
    currentRow = rows.back();
}

void LoadResultsFile(const std::string& fileName, TResultRow& currentRow, TResultTable& table)
{
    ReadResultsText(ReadFileBytes(fileName), fileName, currentRow, table);
}

} // namespace sc
