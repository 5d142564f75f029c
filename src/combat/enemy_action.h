/*
 * A value record with in-class defaults, so a freshly built entry is fully defined before anything
 * is loaded into it: strings and lists start empty, and the enums start on named values. The
 * EnumText specialisations that follow it pair each enumerator with its text, and those tables
 * have to be kept in step with the enums by hand.
 */
#pragma once
// One entry of the loaded boss's action list: what ends it, how the boss moves, what it
// attacks with, the banner text and the animation it shows. Data only; the boss plays it.
#include <string>
#include <vector>

#include "combat/boss_shot_controller.h"
#include "core/kivo.h"
#include "engine/object/object.h"
#include "engine/tween/tween.h"

struct EnemyAction {
    // The numbers are written out, so reordering the enumerators does not change their values. A
    // new one needs its own number and a row in the matching EnumText table below; the compiler
    // does not check that the row exists.
    enum class NextType : int { ByHP = 0, ByTime = 1 };
    enum class ShowUIType : int { ShowUI = 0, HideUI = 1, Nothing = 2 };
    enum class MoveType : int { ByPathName = 0, ByDrawn = 1, ByChasePlayer = 2 };

    std::string Desc;
    NextType actionNextType = NextType::ByHP;
    float HpPercentToNext = 100.0f;  // percent
    float TimeToNext = 1000.0f;      // seconds
    MoveType _moveType = MoveType::ByPathName;
    std::string MovePathName;
    bool showMovePath = true;
    std::vector<engine::Vector3> movePath;
    bool isClosedPath = false;
    float delay = 0.0f;  // seconds
    int loopValue = 0;
    engine::tween::LoopType loopType = engine::tween::LoopType::Restart;
    float duration = 0.0f;  // seconds
    engine::tween::Ease easeType = engine::tween::Ease::Unset;
    engine::tween::PathType pathType = engine::tween::PathType::Linear;
    engine::tween::PathMode pathMode = engine::tween::PathMode::Ignore;
    bool canTakeDam = true;
    std::vector<engine::Ref<engine::GameObject>> AttackObject;
    std::vector<BossAttackConfig> AttackControllerObjects;
    // The default is Nothing, which is 2, so a field cleared to 0 would mean ShowUI instead.
    ShowUIType showGameText = ShowUIType::Nothing;
    std::string Text2Show;
    float hideTime = -1.0f;  // seconds
    float AnimDelay = 0.0f;  // seconds
    int AnimIndex = 0;
    float AnimSpeed = 1.0f;
    Kivo::ValueObject chase_speed;
    Kivo::ValueObject chase_timePause;
    std::vector<engine::Ref<engine::GameObject>> chase_actives;
    std::vector<engine::Ref<engine::GameObject>> chase_disActives;
    engine::Ref<engine::GameObject> chase_bounce;

    void VisitFields(engine::FieldVisitor& v);
};

template <>
struct engine::EnumText<EnemyAction::NextType> {
    // A static constexpr member is implicitly inline, so this header can be included in many
    // source files without duplicate definitions.
    static constexpr engine::EnumEntry<EnemyAction::NextType> entries[] = {
        {EnemyAction::NextType::ByHP, "ByHP"}, {EnemyAction::NextType::ByTime, "ByTime"}};
};

template <>
struct engine::EnumText<EnemyAction::ShowUIType> {
    static constexpr engine::EnumEntry<EnemyAction::ShowUIType> entries[] = {
        {EnemyAction::ShowUIType::ShowUI, "ShowUI"},
        {EnemyAction::ShowUIType::HideUI, "HideUI"},
        {EnemyAction::ShowUIType::Nothing, "Nothing"}};
};

template <>
struct engine::EnumText<EnemyAction::MoveType> {
    static constexpr engine::EnumEntry<EnemyAction::MoveType> entries[] = {
        {EnemyAction::MoveType::ByPathName, "ByPathName"},
        {EnemyAction::MoveType::ByDrawn, "ByDrawn"},
        {EnemyAction::MoveType::ByChasePlayer, "ByChasePlayer"}};
};
