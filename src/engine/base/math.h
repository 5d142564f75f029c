#pragma once
// The math part of the base module: float helpers, vectors, rotations, colours, rectangles
// and boxes, curves and gradients, random sources.
#include "engine/base/bounds.h"      // Bounds: axis-aligned 3D box by centre and extents
#include "engine/base/color.h"       // Color (float RGBA), Color32 (bytes), HSV
#include "engine/base/curve.h"       // AnimationCurve, Keyframe, WrapMode
#include "engine/base/gradient.h"    // Gradient with colour and alpha keys
#include "engine/base/mathf.h"       // Mathf: constants, clamping, angles, damping, Perlin noise
#include "engine/base/quaternion.h"  // Quaternion: Euler angles, slerp, look and from-to rotations
#include "engine/base/random.h"      // Random (shared), RandomSource, SystemRandom (C#-exact)
#include "engine/base/rect.h"        // Rect: 2D rectangle by corner and size
#include "engine/base/vector.h"      // Vector2, Vector3, Vector4, Vector2Int
