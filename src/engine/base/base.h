#pragma once
// Public header of the base module.
#include "engine/base/log.h"       // the log console
#include "engine/base/math.h"      // vectors, quaternion, colours, rect, bounds, curves, noise, random
#include "engine/base/datetime.h"  // C#-compatible dates, durations, time zones, the wall clock
#include "engine/base/codec.h"     // Base64, SHA-256, URL form encoding
#include "engine/base/format.h"    // C#-compatible number and text formatting and parsing
#include "engine/base/markup.h"    // rich-text colour mark-up ("<color=yellow>")
#include "engine/base/prefetch.h"  // cache-line hints for passes over the heap
