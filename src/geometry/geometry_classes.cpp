/*
 * Registers three component types with the engine, then the directional-mapping shader, without
 * which SaveToPNGWithDirectionalMapping logs an error and writes no file.
 */
#include "geometry/geometry_classes.h"

#include "engine/object/object.h"
#include "geometry/cubemap.h"
#include "geometry/viewport.h"

void RegisterGeometryClasses() {
    engine::RegisterComponent<Odlumex::Components::NameSingleton>();
    engine::RegisterComponent<Odlumex::Components::PinToViewport>();
    engine::RegisterComponent<Odlumex::Components::ScaleToViewport>();
    Odlumex::Extensions::CubemapExtensions::RegisterDirectionalMappingShader();
}
