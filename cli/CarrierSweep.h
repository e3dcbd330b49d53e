// SPDX-License-Identifier: GPL-3.0-or-later
// The carrier-sweep program: runs a sweep or reads a results file, tells the
// user on standard error what the window would show beside the table, and
// writes the table to a file or standard output.
#pragma once

#include "analysis/GeneralSweep.h"
#include "base/SafeFileWrite.h"
#include "cli/CommandLine.h"
#include "engine/CarrierModel.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace sc {

// Prints each report it receives as "exp: OVERFLOW error" on standard error.
class TStderrOverflowReporter : public TExpOverflowSink {
public:
    void ExpOverflowed() override;
};

// True for "-" and for a name of the file that standard output already is
// (/dev/stdout, or the file a ">>" appends to): such a target is written
// through the open descriptor, so that its offset and append mode hold.
bool IsStandardOutput(const std::string& fileName);

// Writes all of bytes to standard output. Throws FileError on a failed write.
void WriteStandardOutput(std::string_view bytes);

// The size of the pieces in which a streamed CSV is written (bytes).
inline constexpr std::size_t CsvChunkBytes = 1 << 20;

// The CSV of the general model's sweep of params under choice, passed to
// sink in pieces of at least chunkBytes (the last one shorter) as the rows
// are solved; each row goes to observe first. Holds one piece, never the
// sweep. Throws what StreamGeneralSweep and sink throw.
void WriteGeneralSweepCsv(const TDopingParams& params, const TModelChoice& choice, const TSolvedRowSink& observe,
                          const TByteSink& sink, std::size_t chunkBytes = CsvChunkBytes);

// Carries out a parsed sweep or --open (not a help request).
void ExecuteCommand(const TCommandLine& command);

// The whole program on argv; returns the exit status (0 or 1).
int RunCarrierSweep(int argc, const char* const* argv);

} // namespace sc
