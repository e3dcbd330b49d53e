// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/MeasuredData.h"

#include "base/FileRead.h"
#include "engine/CarrierModel.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>

namespace sc {

namespace {

constexpr std::size_t MaxQuotedLength = 24; // bytes of a bad field repeated in a message
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr char CommentStart = '#';
constexpr std::size_t MinFields = 2;
constexpr std::size_t MaxFields = 3;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The field as far as MaxQuotedLength, bytes outside printable ASCII as \xNN.
std::string ShownField(std::string_view text)
{
    std::string quoted;
    for (std::size_t i = 0; i < text.size() && i < MaxQuotedLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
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

// Fields split on commas when the line has one (blanks around them dropped),
// otherwise on runs of blanks and tabs.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    if (line.find(',') != std::string_view::npos) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(Trimmed(line.substr(start, comma == std::string_view::npos ? line.npos : comma - start)));
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
        return fields;
    }
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A decimal number filling the whole field ("1e16", "+3.5", "-2", also
// "nan", "inf" and "1e999"): a header's fields are none of these.
bool IsNumberText(std::string_view field)
{
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return !field.empty() && (ec == std::errc() || ec == std::errc::result_out_of_range) &&
           end == field.data() + field.size();
}

// A finite number filling the whole field.
std::optional<double> ParseNumber(std::string_view field)
{
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsHeader(const std::vector<std::string_view>& fields)
{
    return std::none_of(fields.begin(), fields.end(), IsNumberText);
}

// Well past the closing of the gap; above it T² could leave the double range.
constexpr double HottestTried = 1e4; // K

// Whether the model can evaluate T: the band gap closes near 3000 K.
bool BandGapOpenAt(double T) { return T < HottestTried && EvaluateBandModel(T, TDopingParams{}).Eg > 0.0; }

TMeasuredDataFault FaultOf(TMeasuredFault kind, const std::string& fileName)
{
    TMeasuredDataFault fault;
    fault.Kind = kind;
    fault.FileName = fileName;
    return fault;
}

class TLineReader {
public:
    TLineReader(const std::string& fileName, int line) : fileName_(fileName), line_(line) {}

    [[noreturn]] void Fail(TMeasuredDataFault fault) const
    {
        fault.Line = line_;
        throw MeasuredDataError(std::move(fault));
    }

    [[noreturn]] void FailField(TMeasuredFault kind, std::size_t index, std::string_view field) const
    {
        TMeasuredDataFault fault = FaultOf(field.empty() ? TMeasuredFault::EmptyField : kind, fileName_);
        fault.Field = static_cast<TMeasuredField>(index);
        fault.Text = ShownField(field);
        Fail(std::move(fault));
    }

    // The value of field index, which must be a number above 0.
    double PositiveField(std::size_t index, std::string_view field) const
    {
        const std::optional<double> value = ParseNumber(field);
        if (!value)
            FailField(IsNumberText(field) ? TMeasuredFault::NotFinite : TMeasuredFault::NotANumber, index, field);
        if (!(*value > 0.0))
            FailField(TMeasuredFault::NotAboveZero, index, field);
        return *value;
    }

    TMeasuredPoint Point(const std::vector<std::string_view>& fields) const
    {
        if (fields.size() < MinFields || fields.size() > MaxFields) {
            TMeasuredDataFault fault = FaultOf(TMeasuredFault::FieldCount, fileName_);
            fault.FieldCount = fields.size();
            Fail(std::move(fault));
        }
        TMeasuredPoint point;
        point.Line = line_;
        point.T = PositiveField(0, fields[0]);
        if (point.T < LowestMeasuredTemperature)
            FailField(TMeasuredFault::BelowModelRange, 0, fields[0]);
        if (!BandGapOpenAt(point.T))
            FailField(TMeasuredFault::BeyondModelRange, 0, fields[0]);
        point.Density = PositiveField(1, fields[1]);
        if (fields.size() == MaxFields)
            point.Uncertainty = PositiveField(2, fields[2]);
        return point;
    }

private:
    const std::string& fileName_;
    int line_;
};

TMeasuredFault ReadFault(TFileReadFailure failure)
{
    switch (failure) {
    case TFileReadFailure::Open: return TMeasuredFault::CannotOpen;
    case TFileReadFailure::TooLarge: return TMeasuredFault::TooLarge;
    case TFileReadFailure::Read:
    case TFileReadFailure::Folder: break;
    }
    return TMeasuredFault::CannotRead;
}

// The words of a header line that name a density: a letter alone (as
// written), or a word beginning with a name (any case of ASCII letters).
constexpr std::string_view ElectronLetter = "n";
constexpr std::string_view HoleLetter = "p";
constexpr std::string_view ElectronWords[] = {"electron", "\xE9\x9B\xBB\xE5\xAD\x90"}; // 電子
constexpr std::string_view HoleWords[] = {"hole", "\xE6\xAD\xA3\xE5\xAD\x94"};         // 正孔

// Any ASCII byte but a letter or a digit ends a word; the bytes of UTF-8
// sequences belong to words.
bool IsWordSeparator(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && !std::isalnum(u);
}

bool StartsWithIgnoringCase(std::string_view word, std::string_view prefix)
{
    return word.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), word.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool NamesCarrier(std::string_view word, std::string_view letter, std::span<const std::string_view> names)
{
    return word == letter || std::any_of(names.begin(), names.end(),
                                         [&](std::string_view name) { return StartsWithIgnoringCase(word, name); });
}

} // namespace

TMeasuredSeries ParseMeasuredSeries(std::string_view bytes, const std::string& fileName)
{
    if (bytes.starts_with(Utf8ByteOrderMark))
        bytes.remove_prefix(Utf8ByteOrderMark.size());
    TMeasuredSeries series;
    std::vector<TMeasuredPoint>& points = series.Points;
    bool headerAllowed = true;
    int lineNumber = 0;
    while (!bytes.empty()) {
        ++lineNumber;
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = Trimmed(line.substr(0, line.find(CommentStart)));
        if (line.empty())
            continue;
        const std::vector<std::string_view> fields = SplitFields(line);
        const TLineReader reader(fileName, lineNumber);
        // One header line may come before the data: none of its fields is a number.
        if (headerAllowed && IsHeader(fields)) {
            headerAllowed = false;
            series.Header = line;
            continue;
        }
        headerAllowed = false;
        TMeasuredPoint point = reader.Point(fields);
        if (!points.empty() && point.Uncertainty.has_value() != points.front().Uncertainty.has_value()) {
            TMeasuredDataFault fault = FaultOf(
                point.Uncertainty ? TMeasuredFault::UncertaintyAdded : TMeasuredFault::UncertaintyMissing, fileName);
            fault.OtherLine = points.front().Line;
            reader.Fail(std::move(fault));
        }
        points.push_back(point);
    }
    if (points.empty())
        throw MeasuredDataError(FaultOf(TMeasuredFault::NoPoints, fileName));
    return series;
}

std::vector<TMeasuredPoint> ParseMeasuredText(std::string_view bytes, const std::string& fileName)
{
    return ParseMeasuredSeries(bytes, fileName).Points;
}

TMeasuredSeries LoadMeasuredSeries(const std::string& fileName)
{
    std::string bytes;
    try {
        bytes = ReadFile(fileName, MaxMeasuredFileSize);
    } catch (const FileReadError& e) {
        TMeasuredDataFault fault = FaultOf(ReadFault(e.Failure()), fileName);
        fault.ErrorNumber = e.ErrorNumber();
        throw MeasuredDataError(std::move(fault));
    }
    return ParseMeasuredSeries(bytes, fileName);
}

std::vector<TMeasuredPoint> LoadMeasuredFile(const std::string& fileName)
{
    return LoadMeasuredSeries(fileName).Points;
}

std::optional<TCarrier> CarrierNamedIn(std::string_view header)
{
    bool electrons = false, holes = false;
    std::size_t i = 0;
    while (i < header.size()) {
        while (i < header.size() && IsWordSeparator(header[i]))
            ++i;
        const std::size_t start = i;
        while (i < header.size() && !IsWordSeparator(header[i]))
            ++i;
        const std::string_view word = header.substr(start, i - start);
        electrons = electrons || NamesCarrier(word, ElectronLetter, ElectronWords);
        holes = holes || NamesCarrier(word, HoleLetter, HoleWords);
    }
    if (electrons == holes)
        return std::nullopt;
    return electrons ? TCarrier::Electrons : TCarrier::Holes;
}

} // namespace sc
