#pragma once
// Makes the battle classes that content names (components, data assets, strategies) known
// to content loading.
void RegisterBattleClasses();
