#pragma once
// The base of every behaviour of the bullet-pattern engine: the object's renderer and 2D
// body, looked up on first use and remembered (the transform the engine already holds). The
// engine has no 3D bodies, so there is no 3D body to cache.
#include "engine/object/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

class ZepBehaviour : public engine::Behaviour {
    ENGINE_BEHAVIOUR(ZepBehaviour, engine::Behaviour)
public:
    engine::Renderer* renderer() {
        if (!_renderer) _renderer = GetComponent<engine::Renderer>();
        return _renderer.get();
    }
    engine::Rigidbody2D* rigidbody2D() {
        if (!_rigidbody2D) _rigidbody2D = GetComponent<engine::Rigidbody2D>();
        return _rigidbody2D.get();
    }

protected:
    ZepBehaviour() = default;
    // A copy looks its own parts up again.
    ZepBehaviour(const ZepBehaviour& other) : engine::Behaviour(other) {}

private:
    engine::Ref<engine::Renderer> _renderer;
    engine::Ref<engine::Rigidbody2D> _rigidbody2D;
};
