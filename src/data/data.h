#pragma once
// The data layer: typed preferences, the progress and account stores, land saves, the ship
// catalogue and consumables, and the content database.
#include "data/account_store.h"
#include "data/content_database.h"
#include "data/dovrelx.h"
#include "data/progress_store.h"
#include "data/save_game.h"
#include "data/save_game_system.h"
#include "data/ship_catalogue.h"
