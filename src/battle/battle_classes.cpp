/*
 * Registers battle classes with the engine, grouped by kind: components, a data asset and
 * strategies. Content refers to these classes by name, so the function has to run before content
 * that uses them is loaded.
 */
#include "battle/battle_classes.h"

#include "battle/character.h"
#include "battle/containers.h"
#include "battle/damage.h"
#include "battle/game_scene.h"
#include "battle/gameplay_controller.h"
#include "battle/input_manager.h"
#include "battle/layer_collisions.h"
#include "battle/player.h"
#include "battle/text_show_up.h"
#include "battle/wingman.h"

void RegisterBattleClasses() {
    engine::RegisterComponent<GameplayController>();
    engine::RegisterComponent<ItemGameManager>();
    engine::RegisterComponent<GameScene>();
    engine::RegisterComponent<TextShowUpController>();
    engine::RegisterComponent<PlayerContainer>();
    engine::RegisterComponent<MainCharacterController>();
    engine::RegisterComponent<SecondShipController>();
    engine::RegisterComponent<MainShipController>();
    engine::RegisterComponent<InputManager>();
    engine::RegisterComponent<TrackingCamera>();
    engine::RegisterComponent<BaseCharacter>();
    engine::RegisterComponent<DamageLink>();
    engine::RegisterComponent<LayerCollisions>();
    engine::RegisterComponent<ItemContain>();
    engine::RegisterComponent<EffectContainer>();
    // Each class takes the call that fits its kind: ScoreMerit derives from DataAsset, not
    // Behaviour, so it is registered apart from the components above.
    engine::RegisterDataAsset<ScoreMerit>();
    engine::RegisterStrategy<NoDamage>();
    engine::RegisterStrategy<OneTimeDamage>();
    engine::RegisterStrategy<AreaDamage>();
}
