#pragma once
// The enemy side in one include: enemies, their groups and paths, bullets, the scene
// containers, the wave-script pieces and the captive-ship enemy.
#include "combat/base_bullet.h"
#include "combat/base_enemy.h"
#include "combat/boss_container.h"
#include "combat/bullet_container.h"
#include "combat/enemies_contain.h"
#include "combat/enemy_drag_ship.h"
#include "combat/enemy_move_controller.h"
#include "combat/paths.h"
#include "combat/wave_spawn_manager.h"
