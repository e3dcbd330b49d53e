// SPDX-License-Identifier: GPL-3.0-or-later
// Entry point of the command-line front end.
#include "cli/CarrierSweep.h"

int main(int argc, char** argv) { return sc::RunCarrierSweep(argc, argv); }
