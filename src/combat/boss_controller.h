#pragma once
// The timeline boss as far as the wave containers it drops use it: the drop point of their
// groups and the report that a container is empty. Its timeline comes with its own work.
#include "combat/enemies.h"

struct BossShotEdit {
    enum class BossShotType : int { DropBullet = 0, DropEnemies = 1, DropLazeShot = 2, DropCustomAttack = 3, nullvalue = 4 };
};

template <>
struct engine::EnumText<BossShotEdit::BossShotType> {
    using T = BossShotEdit::BossShotType;
    static constexpr engine::EnumEntry<T> entries[] = {{T::DropBullet, "DropBullet"},
                                                       {T::DropEnemies, "DropEnemies"},
                                                       {T::DropLazeShot, "DropLazeShot"},
                                                       {T::DropCustomAttack, "DropCustomAttack"},
                                                       {T::nullvalue, "nullvalue"}};
};

class BossController : public BaseEnemy {
    ENGINE_BEHAVIOUR(BossController, BaseEnemy)
public:
    // Where dropped groups enter: the editor's point, else the boss itself.
    engine::Transform* DropPos() {
        if (!dropPos_) dropPos_ = transform();
        return dropPos_.get();
    }
    // A part that carries out the current timeline entry reports its end; the timeline that
    // moves on from it comes with the boss's own work.
    virtual void EndCurrentShot(BossShotEdit::BossShotType) {}

    void VisitFields(engine::FieldVisitor& v) override {
        BaseEnemy::VisitFields(v);
        v("_DropPos", dropPos_);
    }

private:
    engine::Ref<engine::Transform> dropPos_;
};
