// Reading a results text: text-mode bytes (CR dropped, 1A ends the data),
// the first line skipped, then 991 x 5 numbers in any white-space layout.

#include "ResultsFile.h"

#include "Errors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

namespace sc {

namespace {

constexpr char EndOfDataByte = '\x1A';
constexpr char DroppedByte = '\r';
constexpr int FieldsPerRow = 5;
constexpr double TResultRow::*RowFields[FieldsPerRow] = {&TResultRow::T, &TResultRow::Ef, &TResultRow::n,
                                                         &TResultRow::p, &TResultRow::Eg};
constexpr std::size_t MaxQuotedLength = 20;    // bytes of a bad text repeated in the message
constexpr std::size_t ShortNumberLength = 63; // longer numbers go through the heap
constexpr std::size_t ReadChunkSize = 1 << 16;
constexpr std::size_t MaxFileSize = 256u << 20; // a results file is about 100 kB

// Where a number was wanted: row 1..991 and field 0..4 (T, Ef, n, p, Eg).
struct FieldPosition {
    int row;
    int field;
};

std::string FilePrefix(const std::string& fileName)
{
    return "ファイル '" + fileName + "' を読み込めません: ";
}

std::string WhereText(FieldPosition where)
{
    return "データ " + std::to_string(where.row) + " 行目の " + std::string(ResultsColumnNames[where.field]);
}

// The bad text as far as the next white space, with bytes that are not
// printable ASCII written as \xNN so that the message stays valid text.
std::string QuotedText(std::string_view text)
{
    std::string quoted;
    for (std::size_t i = 0; i < text.size() && i < MaxQuotedLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c > 0x20 && c < 0x7F) {
            quoted += static_cast<char>(c);
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        }
    }
    if (text.size() > MaxQuotedLength)
        quoted += "...";
    return quoted;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// What reading a text file in text mode yields: the bytes before the first
// 1A, without any CR.
std::string TextModeData(std::string_view bytes)
{
    const std::size_t end = bytes.find(EndOfDataByte);
    if (end != std::string_view::npos)
        bytes = bytes.substr(0, end);
    std::string data;
    data.reserve(bytes.size());
    for (char c : bytes)
        if (c != DroppedByte)
            data += c;
    return data;
}

// The whole data, read one number at a time.
class NumberReader {
public:
    NumberReader(const std::string& fileName, std::string_view data) : fileName_(fileName), data_(data) {}

    // Skips the first line, line end included, whatever its length.
    void SkipFirstLine()
    {
        const std::size_t lineEnd = data_.find('\n');
        pos_ = lineEnd == std::string_view::npos ? data_.size() : lineEnd + 1;
    }

    // Reads the number wanted at `where`: blanks, optional sign, digits with
    // at most one point, optional exponent with at least one digit. Throws
    // FileError when the data have ended or the text there is no number.
    double Read(FieldPosition where)
    {
        while (pos_ < data_.size() && IsBlank(data_[pos_]))
            ++pos_;
        if (pos_ == data_.size())
            throw FileError(FilePrefix(fileName_) + "数値が足りません (" + WhereText(where) + " がありません)");
        const std::size_t start = pos_;
        const std::size_t end = NumberEnd(start);
        if (end == start)
            ThrowBadText(start, where, "数値ではありません");
        const double value = Convert(data_.substr(start, end - start));
        if (std::isinf(value))
            ThrowBadText(start, where, "範囲外の数値です");
        pos_ = end;
        return value;
    }

private:
    // The end of the number that starts at `start`, or `start` itself when
    // the text there is not a whole number (a sign or an "e" without digits).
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
            ++i;
            if (i < data_.size() && (data_[i] == '+' || data_[i] == '-'))
                ++i;
            const std::size_t exponentStart = i;
            while (i < data_.size() && IsDigit(data_[i]))
                ++i;
            if (i == exponentStart)
                return start;
        }
        return i;
    }

    [[noreturn]] void ThrowBadText(std::size_t start, FieldPosition where, std::string_view problem) const
    {
        std::size_t end = start;
        while (end < data_.size() && !IsBlank(data_[end]))
            ++end;
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(data_.begin(), data_.begin() + start, '\n'));
        throw FileError(FilePrefix(fileName_) + std::to_string(line) + " 行目の '" +
                        QuotedText(data_.substr(start, end - start)) + "' は" + std::string(problem) + " (" +
                        WhereText(where) + ")");
    }

    // The value of a checked number text, with "." as the decimal point
    // whatever the process locale.
    static double Convert(std::string_view text)
    {
        char shortText[ShortNumberLength + 1];
        if (text.size() <= ShortNumberLength) {
            std::memcpy(shortText, text.data(), text.size());
            shortText[text.size()] = '\0';
            return strtod_l(shortText, nullptr, CLocale());
        }
        return strtod_l(std::string(text).c_str(), nullptr, CLocale());
    }

    // Numbers are always read with "." as the decimal point.
    static locale_t CLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
        return c;
    }

    const std::string& fileName_;
    std::string_view data_;
    std::size_t pos_ = 0;
};

// Closes a descriptor on every path.
class ReadDescriptor {
public:
    explicit ReadDescriptor(int fd) : fd_(fd) {}
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    ~ReadDescriptor() { close(fd_); }
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The file's bytes up to its end or its first 1A byte, past which nothing is
// data.
std::string ReadFileBytes(const std::string& fileName)
{
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw FileError("ファイル '" + fileName + "' を開けません: " + std::strerror(errno));
    const ReadDescriptor file(fd);
    std::string bytes;
    char chunk[ReadChunkSize];
    for (;;) {
        const ssize_t got = read(file.Fd(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw FileError(FilePrefix(fileName) + std::strerror(errno));
        if (got == 0)
            return bytes;
        const std::string_view piece(chunk, static_cast<std::size_t>(got));
        bytes += piece;
        if (piece.find(EndOfDataByte) != std::string_view::npos)
            return bytes;
        if (bytes.size() > MaxFileSize)
            throw FileError(FilePrefix(fileName) + "ファイルが大きすぎます");
    }
}

} // namespace

void ReadResultsText(std::string_view bytes, const std::string& fileName, TResultRow& currentRow,
                     TResultTable& table)
{
    const std::string data = TextModeData(bytes);
    if (data.empty())
        throw FileError(FilePrefix(fileName) + "ファイルが空です");
    NumberReader reader(fileName, data);
    reader.SkipFirstLine();
    // Everything goes to a table of our own first, so that a failure leaves
    // the caller's table and row as they were.
    TResultTable loaded;
    TResultRow row;
    for (int i = TResultTable::FirstRow; i <= TResultTable::RowCount; ++i) {
        for (int field = 0; field < FieldsPerRow; ++field)
            row.*RowFields[field] = reader.Read({i, field});
        loaded.SetRow(i, row);
    }
    table = loaded;
    currentRow = row;
}

void LoadResultsFile(const std::string& fileName, TResultRow& currentRow, TResultTable& table)
{
    ReadResultsText(ReadFileBytes(fileName), fileName, currentRow, table);
}

} // namespace sc
