#include "StoredArithmetic.h"

#include "Errors.h"

namespace sc {

void ThrowStoredOverflow()
{
    throw FloatOverflowError();
}

} // namespace sc
