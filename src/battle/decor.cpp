/*
 * Moves scenery sprites down the view and adds the current land's decoration. A DecorMove
 * alternates between two states: it slides while its renderer is visible, and once it is not, the
 * next Update calls PutToTop. DecorManager works once, following the land's name to its data and
 * from there to a prefab.
 */
#include "battle/decor.h"

#include <string>

#include "core/context.h"
#include "core/game_utils.h"
#include "engine/base/base.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"

namespace {

engine::Vector2 ViewportToWorld(const engine::Camera& camera, engine::Vector2 viewport) {
    const engine::Vector3 world = camera.ViewportToWorldPoint({viewport.x, viewport.y, 0.0f});
    return {world.x, world.y};
}

}  // namespace

void DecorMove::Awake() {
    _renderer = GetComponent<engine::SpriteRenderer>();
    if (const engine::Camera* camera = engine::Camera::main()) {
        // Read once, so the corners stay those of the view at creation. Without a main camera they
        // keep their initial values.
        _min = ViewportToWorld(*camera, GameUtils::VIEW_PORT_LEFT_BOTTOM_SHIP_AREA);
        _max = ViewportToWorld(*camera, GameUtils::VIEW_PORT_RIGHT_TOP);
    }
}

void DecorMove::Update() {
    if (!_isOnScreen) {
        PutToTop();
        return;
    }
    if (_renderer && _renderer->isVisible()) {
        // With Speed 2, a time scale of 0.5 gives a step of 1 unit down, and a time scale of 0
        // gives none.
        move_.Step(transform(), engine::Vector3(0.0f, -Speed * engine::Time::timeScale(), 0.0f));
    } else {
        _isOnScreen = false;
    }
}

void DecorMove::PutToTop() {
    _isOnScreen = true;
    if (_isFirst) {
        _isFirst = false;
        return;
    }
    // With a view from -3 to 3 across and a top at 5, a sprite of half size 0.5 by 1 lands at x
    // between -2.5 and 2.5 and y = 6, its lower edge on the view's top. Without a renderer the
    // half size counts as zero.
    const engine::Vector3 half = _renderer ? _renderer->bounds().extents : engine::Vector3::zero();
    const float edge = isInBound ? half.x : 0.0f;
    const float x = engine::Random::Range(_min.x + edge, _max.x - edge);
    transform()->SetPosition({x, _max.y + half.y, 0.0f});
}

void DecorManager::Start() {
    const std::string& land = Context::CurrentLand;
    if (land.empty()) return;
    engine::Debug::Log("hoolee" + land);
    _landData = engine::Resources::Load<LandData>(land);
    if (!_landData) {
        engine::Debug::LogError("DecorManager: no LandData \"" + land + "\": the land's decoration is skipped");
        return;
    }
    // An empty name means the land has no decoration, so it passes silently; a name that fails to
    // load is logged as an error.
    if (_landData->decorPrefab.empty()) return;
    engine::GameObject* prefab = engine::Resources::Load<engine::GameObject>(_landData->decorPrefab);
    if (!prefab) {
        engine::Debug::LogError("DecorManager: no decorPrefab \"" + _landData->decorPrefab + "\" for land \"" + land +
                                "\": the land's decoration is skipped");
        return;
    }
    engine::GameObject* decor = engine::Instantiate(prefab);
    decor->transform()->SetParent(transform(), true);
}
