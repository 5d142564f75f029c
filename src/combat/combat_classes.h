#pragma once
// Makes the combat classes that content names (components, data assets, strategies) known to
// content loading.
void RegisterCombatClasses();
