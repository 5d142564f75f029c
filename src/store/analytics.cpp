// The analytics hooks are inline and empty (see analytics.h); this unit checks that the
// header stands alone.
#include "store/analytics.h"
