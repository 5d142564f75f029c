#pragma once
// Public header of the scene module: content by resource path, JSON reading and writing
// through the field visitor, object templates, data assets, scene files and the scene manager.
#include "engine/scene/data_asset.h"     // DataAsset, ENGINE_DATA_ASSET
#include "engine/scene/description.h"    // ReadDescription: JSON content descriptions with located errors
#include "engine/scene/json.h"           // FromJson / ToJson for records at run time
#include "engine/scene/resources.h"      // Resources::Load<T>, AssetRef<T>, text and XML assets
#include "engine/scene/scene_manager.h"  // SceneManager: LoadScene, LoadSceneAsync, sceneLoaded
