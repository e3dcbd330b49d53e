// SPDX-License-Identifier: GPL-3.0-or-later
// Measured carrier densities against temperature, as a lab writes them: one
// point a line (T in K, density in cm^-3, optionally its absolute standard
// uncertainty), '#' comments, an optional header line, fields separated by
// commas, tabs or blanks.
#pragma once

#include "base/Errors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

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

} // namespace sc
