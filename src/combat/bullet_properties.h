#pragma once
// Where and how the projectile weapons place each projectile of a shot.
#include "combat/projectiles.h"
#include "engine/base/base.h"
#include "engine/render/render.h"
#include "engine/scene/scene.h"

// One projectile of a straight shot or a salvo. A data asset, so several weapons may share
// one record by path.
class BulletProperties : public engine::DataAsset {
    ENGINE_DATA_ASSET(BulletProperties, engine::DataAsset)
public:
    int startAngle = 0;               // degrees about the screen normal, counter-clockwise
    engine::Vector3 offsetPosition;   // added to the owner's position
    engine::SpriteRef bulletSprite;   // none: the weapon's default sprite
    engine::AssetRef<engine::ParticleSystem> killEffect;  // none: the weapon's default

    void VisitFields(engine::FieldVisitor& v) override {
        v("startAngle", startAngle);
        v("offsetPosition", offsetPosition);
        v("bulletSprite", bulletSprite);
        v("killEffect", killEffect);
    }
};

// One fan of a fan cannon's shot.
struct FolkBulletProperties {
    float angle = 0.0f;   // degrees between neighbouring projectiles
    float offset = 0.0f;  // sideways spacing
    int count = 0;
    engine::SpriteRef bulletSprite;
    engine::AssetRef<engine::ParticleSystem> killEffect;

    void VisitFields(engine::FieldVisitor& v) {
        v("angle", angle);
        v("offset", offset);
        v("count", count);
        v("bulletSprite", bulletSprite);
        v("killEffect", killEffect);
    }
};

// One ring of a seeker cannon's shot.
struct SwampBulletProperties {
    float offsetAngle = 0.0f;  // degrees added to the ring
    float linerTime = 0.25f;   // seconds of straight flight before the turn
    int count = 0;
    engine::SpriteRef bulletSprite;
    engine::AssetRef<engine::ParticleSystem> killEffect;

    void VisitFields(engine::FieldVisitor& v) {
        v("offsetAngle", offsetAngle);
        v("linerTime", linerTime);
        v("count", count);
        v("bulletSprite", bulletSprite);
        v("killEffect", killEffect);
    }
};
