#pragma once
// A data asset declared in a header that no source of its library includes.
#include "engine/scene/scene.h"

class DeclaredInHeader : public engine::DataAsset {
    ENGINE_DATA_ASSET(DeclaredInHeader, engine::DataAsset)
};
