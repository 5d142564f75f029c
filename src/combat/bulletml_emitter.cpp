/*
 * Ties playback to the enabled state; the manager found on enabling is remembered, so disabling
 * stops the emitter on that same one, if it still exists.
 */
#include "combat/bulletml_emitter.h"

#include "combat/bulletml_manager.h"

void BulletMLEmitter::OnEnable() {
    _manager = BulletMLManager::Find();
    if (BulletMLManager* manager = _manager.get()) manager->StartEmitter(this);
}

void BulletMLEmitter::OnDisable() {
    if (BulletMLManager* manager = _manager.get()) manager->StopEmitter(this);
}

void BulletMLEmitter::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("file", file);
    v("rank", rank);
    v("bulletPrefab", bulletPrefab);
}
