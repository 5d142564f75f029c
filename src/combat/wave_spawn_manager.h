#pragma once
// The wave-script pieces a level template carries, as far as the battle's start-up needs
// them: the event kinds of a wave event and the script's item upgrade rule.
#include <vector>

#include "engine/object/object.h"

class WaveEvent : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveEvent, engine::Behaviour)
public:
    enum class BossType : int { MINIBOSS = 0, BIGBOSS = 1 };
};

template <>
struct engine::EnumText<WaveEvent::BossType> {
    static constexpr engine::EnumEntry<WaveEvent::BossType> entries[] = {
        {WaveEvent::BossType::MINIBOSS, "MINIBOSS"}, {WaveEvent::BossType::BIGBOSS, "BIGBOSS"}};
};

// The wave script of a level template; for now it holds only the item upgrade rule (kills
// between two weapon-upgrade drops, one entry per zone).
class WaveSpawnManager : public engine::Behaviour {
    ENGINE_BEHAVIOUR(WaveSpawnManager, engine::Behaviour)
public:
    std::vector<int> Item_Upgrade_Rule;

    void VisitFields(engine::FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("Item_Upgrade_Rule", Item_Upgrade_Rule);
    }
};
