/*
 * Fires every set shot of a list in one frame, and passes spent bullets on to destruction or to
 * SimplePool, as ZepObjectPool holds no objects itself.
 */
#include "combat/zep_shot.h"

#include "core/simple_pool.h"
#include "engine/base/base.h"

void ZepShotCtrl::ShotAll() {
    if (_ShotList.empty()) {
        engine::Debug::LogWarning("Cannot shot because ShotList is not set.");
        return;
    }
    for (const ShotInfo& info : _ShotList) {
        // An entry whose reference is empty is skipped without a warning.
        if (ZepBaseShot* shot = info._ShotObj.get()) shot->Shot();
    }
}

ZepObjectPool& ZepObjectPool::Instance() {
    static ZepObjectPool pool;
    return pool;
}

void ZepObjectPool::ReleaseBulletObject(engine::GameObject* object, bool destroy) {
    if (object == nullptr) return;
    if (destroy) {
        engine::Object::Destroy(object);
    } else {
        SimplePool::Despawn(object);
    }
}
