// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StoredArithmetic.h"

#include "engine/Errors.h"

namespace sc {

void ThrowStoredOverflow() { throw FloatOverflowError(); }

} // namespace sc
