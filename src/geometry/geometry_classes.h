#pragma once
// Registers the geometry library's component classes by name, so content files can name them
// in a program whose code never mentions them, and its directional-mapping shader. Safe to
// call more than once.
void RegisterGeometryClasses();
