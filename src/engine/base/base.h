#pragma once
// Public header of the base module: math, colours, curves, randomness, C#-compatible
// dates, numbers and text, codecs and the log console.
#include "engine/base/log.h"
