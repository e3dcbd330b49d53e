// SPDX-License-Identifier: GPL-3.0-or-later
// The carrier-sweep program: runs a sweep or reads a results file, tells the
// user on standard error what the window would show beside the table, and
// writes the table to a file or standard output.
#pragma once

#include "cli/CommandLine.h"
#include "engine/CarrierModel.h"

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

// Carries out a parsed sweep or --open (not a help request).
void ExecuteCommand(const TCommandLine& command);

// The whole program on argv; returns the exit status (0 or 1).
int RunCarrierSweep(int argc, const char* const* argv);

} // namespace sc
