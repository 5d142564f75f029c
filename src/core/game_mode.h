#pragma once
// The mode the next battle runs in. The battle controller names it GameplayController::GameMode
// (a member alias of this type), so the static context can hold it without depending on the
// battle.
enum class GameplayGameMode : int { MISSION = 0, ENDLESS = 1, ONLINE = 2 };
