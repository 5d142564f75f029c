// Inapp is a plain header-only record (see inapp.h); this unit checks that the header
// stands alone.
#include "store/inapp.h"
