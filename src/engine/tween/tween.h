#pragma once
// Public header of the tween module: tweens of values, transforms, colours, text and paths,
// sequences, shakes and punches, and the tween components used in templates. See core.h
// for the clock model and the lifetime of tweens and handles.
#include "engine/tween/ease.h"        // ease kinds and the ease functions
#include "engine/tween/core.h"        // handles, sequences, Update, calls by target, defaults
#include "engine/tween/values.h"      // getter/setter tweens of numbers, vectors, colours, text
#include "engine/tween/path.h"        // path geometry and path tweens
#include "engine/tween/shake.h"       // shakes and punches
#include "engine/tween/shortcuts.h"   // transforms and ColorTarget, component registration
#include "engine/tween/components.h"  // TweenPath (named scene paths), TweenAnimation
