#pragma once
// The math part of the base module: float helpers, vectors, rotations, colours.
#include "engine/base/color.h"       // Color (float RGBA), Color32 (bytes), HSV
#include "engine/base/mathf.h"       // Mathf: constants, clamping, angles, damping, Perlin noise
#include "engine/base/quaternion.h"  // Quaternion: Euler angles, slerp, look and from-to rotations
#include "engine/base/vector.h"      // Vector2, Vector3, Vector4, Vector2Int
