#pragma once
// Cached wait objects for routines. A wait holds only its configuration (the engine keeps
// each routine's own start time), so one cached wait may be awaited by many routines.
#include "engine/time/time.h"

class Yielders {
public:
    // The wait for exactly `seconds` (scaled time); made on the first request for that exact
    // value and kept for the whole process. The reference stays valid.
    static const engine::WaitForSeconds& Get(float seconds);
    static const engine::WaitForEndOfFrame& EndOfFrame();
    static const engine::WaitForFixedUpdate& FixedUpdate();
};
