#pragma once
// Public header of the scene module: content by resource path, JSON reading and writing
// through the field visitor, object templates, data assets, scene files and the scene manager.
#include "engine/scene/resources.h"
