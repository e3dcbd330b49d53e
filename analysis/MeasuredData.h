// SPDX-License-Identifier: GPL-3.0-or-later
// Measured carrier densities against temperature, as a lab writes them: one
// point a line (T in K, density in cm^-3, optionally its absolute standard
// uncertainty), '#' comments, an optional header line, fields separated by
// commas, tabs or blanks; and which density a header line names.
#pragma once

#include "base/Errors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Which density the measurement gives.
enum class TCarrier { Electrons, Holes };

// One measured point.
struct TMeasuredPoint {
    double T = 0.0;                    // K, above 0
    double Density = 0.0;              // cm^-3, above 0
    std::optional<double> Uncertainty; // cm^-3, above 0, when the file gives one
    int Line = 0;                      // line number in the file (1-based)
};

// A measured-data file that cannot be read or is malformed; what() names the
// file, and for malformed text the line and the field.
class MeasuredDataError : public UserVisibleError {
public:
    using UserVisibleError::UserVisibleError;
};

// Parses the text of a measured-data file (fileName only names it in
// messages). Either every point has an uncertainty or none has. Throws
// MeasuredDataError at the first bad line; returns at least one point.
std::vector<TMeasuredPoint> ParseMeasuredText(std::string_view bytes, const std::string& fileName);

// Reads and parses fileName. Throws MeasuredDataError (including a file that
// cannot be read).
std::vector<TMeasuredPoint> LoadMeasuredFile(const std::string& fileName);

// A measured-data file's points and its header line.
struct TMeasuredSeries {
    std::vector<TMeasuredPoint> Points;
    std::string Header; // the header line as written, comment and blanks around it dropped; "" without one
};

// ParseMeasuredText, keeping the header line too.
TMeasuredSeries ParseMeasuredSeries(std::string_view bytes, const std::string& fileName);

// LoadMeasuredFile, keeping the header line too.
TMeasuredSeries LoadMeasuredSeries(const std::string& fileName);

// The density a header line names: electrons for a word "n" or one beginning
// with "electron" or "電子", holes for "p", "hole..." or "正孔..." (the
// letters lower-case, the words in any case); none when it names neither or
// both. Words are split at every ASCII character but letters and digits
// ("T_K,n_cm3" holds the word "n").
std::optional<TCarrier> CarrierNamedIn(std::string_view header);

} // namespace sc
