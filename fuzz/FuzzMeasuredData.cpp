// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzing the measured-data reader: any bytes either give points that all
// satisfy the reader's promises (T and density finite and above 0, the
// uncertainty on every point or on none, line numbers rising) or raise
// MeasuredDataError whose message names the file.
#include "analysis/MeasuredData.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::string FileName = "fuzz.txt";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<sc::TMeasuredPoint> points = sc::ParseMeasuredText(bytes, FileName);
        Check(!points.empty());
        int previousLine = 0;
        for (const sc::TMeasuredPoint& p : points) {
            Check(std::isfinite(p.T) && p.T > 0.0);
            Check(std::isfinite(p.Density) && p.Density > 0.0);
            Check(p.Uncertainty.has_value() == points.front().Uncertainty.has_value());
            Check(!p.Uncertainty || (std::isfinite(*p.Uncertainty) && *p.Uncertainty > 0.0));
            Check(p.Line > previousLine);
            previousLine = p.Line;
        }
    } catch (const sc::MeasuredDataError& e) {
        Check(std::string_view(e.what()).starts_with(FileName + ": "));
    }
    return 0;
}
