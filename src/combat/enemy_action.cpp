/*
 * Passes the fields of an enemy action to a visitor one by one, each paired with a name, so that
 * the visitor can handle them without knowing the class.
 */
#include "combat/enemy_action.h"

void EnemyAction::VisitFields(engine::FieldVisitor& v) {
    v("Desc", Desc);
    v("actionNextType", actionNextType);
    v("HpPercentToNext", HpPercentToNext);
    v("TimeToNext", TimeToNext);
    // The name keeps the member's leading underscore. These strings are independent of the
    // members, so renaming a member leaves its visited name as it was.
    v("_moveType", _moveType);
    v("MovePathName", MovePathName);
    v("showMovePath", showMovePath);
    v("movePath", movePath);
    v("isClosedPath", isClosedPath);
    v("delay", delay);
    v("loopValue", loopValue);
    v("loopType", loopType);
    v("duration", duration);
    v("easeType", easeType);
    v("pathType", pathType);
    v("pathMode", pathMode);
    v("canTakeDam", canTakeDam);
    v("AttackObject", AttackObject);
    v("AttackControllerObjects", AttackControllerObjects);
    v("showGameText", showGameText);
    v("Text2Show", Text2Show);
    v("hideTime", hideTime);
    v("AnimDelay", AnimDelay);
    v("AnimIndex", AnimIndex);
    v("AnimSpeed", AnimSpeed);
    v("chase_speed", chase_speed);
    v("chase_timePause", chase_timePause);
    v("chase_actives", chase_actives);
    v("chase_disActives", chase_disActives);
    v("chase_bounce", chase_bounce);
}
