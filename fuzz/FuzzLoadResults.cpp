// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzing the results reader on tables of one to three rows: any bytes
// either load every row, each value what an independent scanner (the
// standard library's from_chars) makes of its token, or raise FileError with
// exactly the message an independent walk over the text predicts: the row
// and field, and for a bad token its line, column and quoted text.

#include "base/Errors.h"
#include "resultsfile/ResultsReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using sc::TResultRow;

constexpr int FieldsPerRow = 5;
constexpr int MaxRows = 3;
constexpr std::size_t QuoteLimit = 20;
const char* const FieldNames[FieldsPerRow] = {"T", "Ef", "n", "p", "Eg"};
const std::string FileName = "fuzz.txt";
const std::string Prefix = "ファイル '" + FileName + "' を読み込めません: ";

[[noreturn]] void Fail(const char* what, const std::string& detail = "")
{
    std::fprintf(stderr, "fuzz_load_results: %s\n%s\n", what, detail.c_str());
    std::abort();
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

struct TToken {
    std::size_t offset;
    std::string_view text;
};

// What the reader must make of one token.
struct TExpected {
    enum { Value, NotANumber, OutOfRange } kind;
    double value = 0;
};

// The number grammar through from_chars: an optional sign, then text that
// begins with a digit or a point and that from_chars reads to its end.
TExpected Scan(std::string_view token)
{
    std::string_view body = token;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.empty() || !(body[0] == '.' || (body[0] >= '0' && body[0] <= '9')))
        return {TExpected::NotANumber};
    if (body[0] == '.' && (body.size() == 1 || body[1] < '0' || body[1] > '9'))
        return {TExpected::NotANumber}; // "." and ".e5" have no digit
    double value = 0;
    const std::from_chars_result r =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (r.ptr != body.data() + body.size())
        return {TExpected::NotANumber};
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and on underflow
        // alike; the C library tells which (infinity, or zero or a subnormal).
        value = std::strtod(std::string(body).c_str(), nullptr);
        if (std::isinf(value))
            return {TExpected::OutOfRange};
    }
    return {TExpected::Value, negative ? -value : value};
}

// Line and column (from 1) of offset: a line starts after an LF, after a CR
// not followed by LF, and after the LF of a CR LF.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        if ((text[i] == '\n' || text[i] == '\r') && !crlf) {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, offset - lineStart + 1};
}

std::string Quoted(std::string_view token)
{
    if (token.size() <= QuoteLimit)
        return sc::EscapedForMessage(token);
    std::size_t cut = QuoteLimit;
    while (cut > QuoteLimit - 3 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80)
        --cut;
    return sc::EscapedForMessage(token.substr(0, cut)) + "...";
}

std::string Where(std::size_t k)
{
    return "データ " + std::to_string(k / FieldsPerRow + 1) + " 行目の " + FieldNames[k % FieldsPerRow];
}

// The rows the reader must return, or the message it must raise.
struct TOutcome {
    std::vector<TResultRow> rows;
    std::optional<std::string> message;
};

TOutcome Predict(std::string_view bytes, int rowCount)
{
    const std::size_t end = std::min(bytes.find('\x1A'), bytes.size());
    const std::string_view data = bytes.substr(0, end);
    const std::string endNote = end < bytes.size() ? "データは " + std::to_string(LineAndColumn(bytes, end).first) +
                                                         " 行目のバイト 1A で終わっています"
                                                   : "";
    if (data.empty())
        return {{}, Prefix + "ファイルが空です" + (endNote.empty() ? "" : " (" + endNote + ")")};

    std::size_t pos = data.find_first_of("\r\n");
    pos = pos == std::string_view::npos ? data.size() : pos + (data.substr(pos, 2) == "\r\n" ? 2 : 1);
    std::vector<TToken> tokens;
    while (pos < data.size() && tokens.size() < static_cast<std::size_t>(rowCount * FieldsPerRow)) {
        if (IsSpace(data[pos])) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        while (pos < data.size() && !IsSpace(data[pos]))
            ++pos;
        tokens.push_back({start, data.substr(start, pos - start)});
    }

    TOutcome outcome;
    outcome.rows.resize(static_cast<std::size_t>(rowCount));
    for (std::size_t k = 0; k < static_cast<std::size_t>(rowCount * FieldsPerRow); ++k) {
        if (k >= tokens.size())
            return {{},
                    Prefix + "数値が足りません (" + Where(k) + " がありません" +
                        (endNote.empty() ? "" : "; " + endNote) + ")"};
        const TExpected e = Scan(tokens[k].text);
        if (e.kind != TExpected::Value) {
            const auto [line, column] = LineAndColumn(data, tokens[k].offset);
            return {{},
                    Prefix + std::to_string(line) + " 行目 " + std::to_string(column) + " 列目の '" +
                        Quoted(tokens[k].text) + "' は" +
                        (e.kind == TExpected::NotANumber ? "数値ではありません" : "範囲外の数値です") + " (" +
                        Where(k) + ")"};
        }
        double TResultRow::*const fields[FieldsPerRow] = {&TResultRow::T, &TResultRow::Ef, &TResultRow::n,
                                                          &TResultRow::p, &TResultRow::Eg};
        outcome.rows[k / FieldsPerRow].*fields[k % FieldsPerRow] = e.value;
    }
    return outcome;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the table's length; the rest is the file.
    const int rowCount = 1 + data[0] % MaxRows;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const TOutcome expected = Predict(bytes, rowCount);
    try {
        const std::vector<TResultRow> rows = sc::ReadResultRows(bytes, FileName, rowCount);
        if (expected.message)
            Fail("loaded a text that must be refused with", *expected.message);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const TResultRow& got = rows[i];
            const TResultRow& want = expected.rows[i];
            if (!SameBits(got.T, want.T) || !SameBits(got.Ef, want.Ef) || !SameBits(got.n, want.n) ||
                !SameBits(got.p, want.p) || !SameBits(got.Eg, want.Eg))
                Fail("a loaded value differs from the scanner's", "row " + std::to_string(i + 1));
        }
    } catch (const sc::FileError& e) {
        if (!expected.message)
            Fail("refused a text that reads", e.what());
        if (*expected.message != e.what())
            Fail("the message differs", std::string(e.what()) + "\nexpected\n" + *expected.message);
    }
    return 0;
}
