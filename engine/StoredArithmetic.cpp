#include "engine/StoredArithmetic.h"

#include "engine/Errors.h"

namespace sc {

void ThrowStoredOverflow()
{
    throw FloatOverflowError();
}

} // namespace sc
