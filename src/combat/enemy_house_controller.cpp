/*
 * Start prepares the paths and the grid, then numbers and switches on the child groups. Each group
 * reports the end of its fly-in through OnAEnemyMoveEnd, and the last report triggers SetEndMove,
 * which runs Dance and then FallOut. Both work by slot number: the same index selects a position
 * in houseInfor and an enemy in the enemies list, and HeldEnemy decides whether that enemy may
 * still be moved. Dances built as sequences are also kept in _selist, so that OnDestroy can stop
 * them.
 */
#include "combat/enemy_house_controller.h"

#include <algorithm>
#include <cmath>

#include "battle/gameplay_controller.h"
#include "core/kivo.h"

namespace tween = engine::tween;
using engine::Vector3;

namespace {

// The view the enemies stay inside when they dance at random, width by height in world units:
// the battle camera's.
constexpr engine::Vector2 kSceneSize{5.4f, 9.6f};

// The grid text without the blanks of the regular-expression class \s.
std::string WithoutBlanks(std::string_view text) {
    // The text is walked one decoded character at a time and each kept character is copied with
    // all its bytes, so multi-byte characters are never split.
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const engine::DecodedChar c = engine::DecodeUtf8(text, i);
        if (!engine::IsRegexSpace(c.codePoint)) out.append(text.substr(i, c.length));
        i += c.length;
    }
    return out;
}

// Loops forever, there and back: a relative move of -0.5 sinks half a unit and rises again without
// end.
tween::Tween Yoyo(tween::Tween t) { return t.SetLoops(-1, tween::LoopType::Yoyo); }

}  // namespace

void EnemyHouseController::Start() {
    engine::Transform* t = transform();
    // Groups are counted in a pass of their own because each one is given the final total before
    // it is switched on.
    totalEnemyMove = 0;
    for (int i = 0; i < t->childCount(); ++i) {
        if (t->GetChild(i)->gameObject()->GetComponent<EnemyMoveController>()) ++totalEnemyMove;
    }
    if (!mapRoot) {
        if (GameplayController* battle = GameplayController::Instance.get()) mapRoot = battle->mapRoot;
    }
    if (!mapRoot) engine::Debug::LogError("MAP ROOT FAIL");
    // The fly-out points are mirrored and shifted once, in place of the authored ones. A second
    // run would undo the flips and add the offset again.
    if (FallOutMode == FallOutMode::ByPath) {
        for (FlyoutInfor& flyOut : flyOuts) {
            PathData& path = flyOut.pathData;
            path.pathArray = PointList(PathUtil::GetListPoint(*path.pathArray, path.flipX, path.flipY, path.offet));
        }
    }
    // The grid is parsed before any child is activated, so the listed groups already have their
    // slots and their link to this formation when they start.
    if (StandData) GetDataFromHouseFile();
    // A child without a group would never end, and the container would wait for it for good:
    // it is removed, and it does not count among the groups the dance waits for.
    const int children = t->childCount();
    int index = 0;
    for (int i = 0; i < children; ++i) {
        engine::GameObject* child = t->GetChild(i)->gameObject();
        EnemyMoveController* group = child->GetComponent<EnemyMoveController>();
        if (!group) {
            engine::Debug::LogError(gameObject()->name() + ": child " + child->name() +
                                    " carries no enemy group and is removed");
            engine::Destroy(child);
            continue;
        }
        // Numbering starts at 1 and skips removed children: group, plain child, group gives 1 and
        // 2, both with a total of 2.
        group->_spawnIndex = ++index;
        group->_spawnIndexTotal = totalEnemyMove;
        child->SetActive(true);
    }
}

void EnemyHouseController::OnDestroy() {
    for (tween::Sequence& sequence : _selist) sequence.Kill();
    _selist.clear();
}

void EnemyHouseController::GetDataFromHouseFile() {
    // Without a grid or an origin nothing is changed, and houseInfor stays the record it was.
    if (!StandData || !mapRoot) return;
    const Vector3 origin = mapRoot->position();
    houseInfor = std::make_shared<HouseInfor>();
    data = WithoutBlanks(engine::Trim(StandData->text()));
    const std::vector<std::string> rows = engine::Split(data, U'.');
    h = static_cast<float>(rows.size());
    indexTemp = -1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const std::vector<std::string> cells = engine::Split(rows[r], U',');
        w = static_cast<float>(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string& cell = cells[c];
            // A hole uses up a column but no slot: "1,0,1" gives slots 0 and 1 at 0.75 and -0.75
            // from the root, with a gap between them.
            if (cell.empty() || cell == "0") continue;
            ++indexTemp;
            // A cell that is no number is a content fault; the slot stays, without an id.
            std::optional<std::int32_t> id = engine::ParseInt32(cell, engine::CultureInfo::InvariantCulture());
            if (!id) {
                engine::Debug::LogError(StandData->resourcePath() + ": cell \"" + cell + "\" of row " +
                                        std::to_string(r + 1) + " is no enemy id");
            }
            // For "1,1,1.0,2,0." h is 3. The first row sits at y +0.25 with its slots at x +0.75,
            // 0 and -0.75; slot 3, in the second row, is at x 0 and y -0.25, all relative to the
            // root.
            houseInfor->pos.push_back({origin.x + ((w + 1.0f) * 0.5f - static_cast<float>(c + 1)) * 0.75f,
                                       origin.y - (static_cast<float>(r + 1) - h * 0.5f) * 0.5f, origin.z});
            // The three lists grow together, even for an unreadable cell, which gets id 0, so one
            // slot number is valid in all of them.
            houseInfor->checker.push_back(false);
            houseInfor->enemisInfor.push_back(id.value_or(0));
        }
    }
    enemies.assign(houseInfor->pos.size(), nullptr);
    for (const engine::Ref<EnemyMoveController>& group : enemyMove) {
        if (!group) {
            engine::Debug::LogWarning("WARNING: Move on enemyMove null");
            continue;
        }
        group->houseInfor = houseInfor;
        group->myEnemyHouse = this;
    }
}

void EnemyHouseController::OnAEnemyMoveEnd(int phase) {
    if (phase != static_cast<int>(EnemyMoveController::EnemyMovePhase::StartPhase)) return;
    // With three groups the first two reports return here and the third goes on. The counter is
    // cleared first, so a later round would count from zero.
    if (++enemyMoveCount < totalEnemyMove) return;
    enemyMoveCount = 0;
    SetEndMove();
}

// Dance takes each enemy's current position as its resting point, so it has to run before FallOut
// sets any of them moving.
void EnemyHouseController::SetEndMove() {
    Dance();
    FallOut();
}

// Returns null for an index out of range, so callers may pass authored slot numbers unchecked. The
// last two tests reject an enemy object that is still active but now belongs to another slot or
// another formation.
BaseEnemy* EnemyHouseController::HeldEnemy(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(enemies.size())) return nullptr;
    BaseEnemy* enemy = enemies[static_cast<std::size_t>(slot)].get();
    if (!enemy || !enemy->gameObject()->activeInHierarchy() || enemy->inHouseIndex != slot) return nullptr;
    const EnemyMoveController* group = enemy->myMoveParent.get();
    return group && group->myEnemyHouse.get() == this ? enemy : nullptr;
}

Vector3 EnemyHouseController::RootPosition() const { return mapRoot ? mapRoot->position() : Vector3::zero(); }

// The handle is stored twice: the enemy gets it as its own sequence, and the formation keeps it
// for OnDestroy. The enemy must not be null.
void EnemyHouseController::KeepSequence(BaseEnemy* enemy, tween::Sequence sequence) {
    enemy->SetMySequence(sequence);
    _selist.push_back(sequence);
}

void EnemyHouseController::Dance() {
    const int n = static_cast<int>(enemies.size());
    const Vector3 root = RootPosition();
    // The cap is written back to the field. A timeMove of 5 becomes 3, so the durations drawn
    // below run from 3 to 6 seconds.
    if (MoveOnHouseRule == MoveOnHouseRule::RANDOM) timeMove = std::min(timeMove, 3.0f);
    if (MoveOnHouseRule == MoveOnHouseRule::SWITCH || MoveOnHouseRule == MoveOnHouseRule::RANDOMSWITCH) {
        if (MoveOnHouseRule == MoveOnHouseRule::RANDOMSWITCH) engine::Debug::Log("RANDOM SWITCH");
        // A slot without its enemy, never filled or its enemy gone, offers the zero vector.
        std::vector<Vector3> positions(static_cast<std::size_t>(n), Vector3::zero());
        // All positions are gathered before any enemy starts to move, since the targets are the
        // other enemies' places.
        for (int i = 0; i < n; ++i) {
            if (BaseEnemy* enemy = HeldEnemy(i)) positions[static_cast<std::size_t>(i)] = enemy->transform()->position();
        }
        if (MoveOnHouseRule == MoveOnHouseRule::SWITCH) {
            // With four slots, 0 trades places with 3 and 1 with 2; in an odd count the middle one
            // stays where it is.
            std::reverse(positions.begin(), positions.end());
        } else {
            Kivo::Shuffle(positions);
        }
        DanceSwitch(std::move(positions));
        return;
    }
    for (int i = 0; i < n; ++i) {
        BaseEnemy* enemy = HeldEnemy(i);
        if (!enemy) continue;
        engine::Transform* t = enemy->transform();
        const Vector3 p = t->position();
        switch (MoveOnHouseRule) {
            // The two switching rules have already returned above and are listed only so that the
            // switch names every rule.
            case MoveOnHouseRule::NOTMOVE:
            case MoveOnHouseRule::SWITCH:
            case MoveOnHouseRule::RANDOMSWITCH: break;
            case MoveOnHouseRule::STAYANDJUMP:
            case MoveOnHouseRule::WAVEJUMP: {
                tween::Tween jump = Yoyo(tween::MoveY(t, -0.5f, timeMove).SetRelative().SetEase(MoveOnHouseEase));
                // The delay grows with the slot number, which makes the wave: slot 0 starts at
                // once and slot 5 after 1 second.
                if (MoveOnHouseRule == MoveOnHouseRule::WAVEJUMP) jump.SetDelay(static_cast<float>(i) * 0.2f);
                break;
            }
            case MoveOnHouseRule::TWOPARTX:
                // The formation parts at world x = 0; an enemy exactly on that line goes left.
                Yoyo(tween::MoveX(t, p.x > 0.0f ? 0.5f : -0.5f, timeMove).SetRelative().SetEase(MoveOnHouseEase));
                break;
            case MoveOnHouseRule::TWOPARTY:
                Yoyo(tween::MoveY(t, p.y > root.y ? 0.5f : -0.5f, timeMove).SetRelative().SetEase(MoveOnHouseEase));
                break;
            case MoveOnHouseRule::RANDOM: {
                const float a = engine::Random::Range(-1.0f, 1.0f);
                const float b = engine::Random::Range(-1.0f, 1.0f);
                const float duration = engine::Random::Range(timeMove, 2.0f * timeMove);
                // The target stays 0.1 inside the view, within 2.6 across and 4.7 up or down. From
                // x = 2.4 a draw of 0.8 would reach 3.2 and is held at 2.6.
                const Vector3 target{std::clamp(p.x + a, -kSceneSize.x / 2 + 0.1f, kSceneSize.x / 2 - 0.1f),
                                     std::clamp(p.y + b, -kSceneSize.y / 2 + 0.1f, kSceneSize.y / 2 - 0.1f), p.z};
                Yoyo(tween::Move(t, target, duration).SetEase(MoveOnHouseEase));
                break;
            }
            case MoveOnHouseRule::AROUND: {
                tween::Sequence s = tween::NewSequence();
                // Enemies further from x = 0 wait longer, one second per unit. Each then traces a
                // rectangle through its mirror image about the root: with the root at the origin,
                // (1, 2) goes to (-1, 2), (-1, -2), (1, -2) and back.
                s.AppendInterval(std::abs(p.x));
                s.Append(tween::MoveX(t, 2.0f * root.x - p.x, 1.0f));
                s.Append(tween::MoveY(t, 2.0f * root.y - p.y, 1.0f));
                s.Append(tween::MoveX(t, p.x, 1.0f));
                s.Append(tween::MoveY(t, p.y, 1.0f));
                s.SetLoops(-1, tween::LoopType::Yoyo);
                KeepSequence(enemy, s);
                break;
            }
            case MoveOnHouseRule::MOVEX: {
                const float d = MoveOn_StartOffset.x != 0.0f ? MoveOn_StartOffset.x : 0.5f;
                tween::Sequence s = tween::NewSequence();
                s.Append(tween::MoveX(t, p.x + d, timeMove));
                // This leg crosses from +d to -d, twice the distance of the first one, so it gets
                // twice the time.
                s.Append(tween::MoveX(t, p.x - d, 2.0f * timeMove));
                s.Append(tween::MoveX(t, p.x - 0.05f, timeMove));
                s.SetEase(MoveOnHouseEase).SetLoops(-1, tween::LoopType::Restart);
                KeepSequence(enemy, s);
                break;
            }
            case MoveOnHouseRule::MOVEXY: {
                // A zero offset means "not set" and picks the default diagonal. The path passes
                // through p between the two ends and finishes there, so each restart begins where
                // the last loop stopped.
                const Vector3 start = MoveOn_StartOffset != Vector3::zero() ? MoveOn_StartOffset : Vector3{1, 1, 0};
                const Vector3 end = MoveOn_EndOffset != Vector3::zero() ? MoveOn_EndOffset : Vector3{-1, -1, 0};
                tween::Sequence s = tween::NewSequence();
                s.Append(tween::Move(t, p + start, timeMove));
                s.Append(tween::Move(t, p, timeMove));
                s.Append(tween::Move(t, p + end, timeMove));
                s.Append(tween::Move(t, p, timeMove));
                s.SetEase(MoveOnHouseEase).SetLoops(-1, tween::LoopType::Restart);
                KeepSequence(enemy, s);
                break;
            }
        }
    }
}

// Targets are indexed by slot. Slots without a held enemy are passed over, so their entries go
// unused.
void EnemyHouseController::DanceSwitch(std::vector<Vector3> targets) {
    for (int i = 0; i < static_cast<int>(targets.size()); ++i) {
        if (BaseEnemy* enemy = HeldEnemy(i)) {
            Yoyo(tween::Move(enemy->transform(), targets[static_cast<std::size_t>(i)], timeMove).SetEase(MoveOnHouseEase));
        }
    }
}

void EnemyHouseController::FallOut() {
    const int n = static_cast<int>(enemies.size());
    if (FallOutMode == FallOutMode::ChasePlayer) {
        for (const ChaseInfor& chase : flyOutsChase) {
            // A chase entry whose slot is empty or out of range is skipped without a message.
            if (BaseEnemy* enemy = HeldEnemy(chase.EnemyIndex)) enemy->ChasePlayer(chase.DelayTime, chase.TimeMove, chaseEase);
        }
        return;
    }
    for (FlyoutInfor& flyOut : flyOuts) {
        if (flyOut.pathData.pathArray->empty()) continue;
        for (int slot : flyOut.startPosID) {
            if (slot < 0 || slot >= n) continue;
            BaseEnemy* enemy = HeldEnemy(slot);
            engine::Debug::Log("e name= " + (enemy ? enemy->gameObject()->name() : std::string("Null")));
            if (!enemy) continue;
            // The speed is set before the flight is started, so that the flight can use it.
            enemy->speedMove = flyOut.speedMove;
            // The path is passed by the address of the element inside flyOuts, so that list must
            // not be resized while a flight may still read it. Flights carry EndPhase, which
            // OnAEnemyMoveEnd ignores, so they cannot trigger a second dance.
            enemy->MoveByPath(PathRef(this, &flyOut.pathData), flyOut.pathData.delay, nullptr,
                              EnemyMoveController::EnemyMovePhase::EndPhase, true, false);
        }
    }
}

void EnemyHouseController::VisitFields(engine::FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("mapRoot", mapRoot);
    v("StandData", StandData);
    v("houseVisible", houseVisible);
    v("pathVisible", pathVisible);
    // Three of these names start with an underscore that the members lack. The text is the field's
    // name for the visitor, so renaming a member must leave it unchanged. Run-time state such as
    // houseInfor, enemies and the counters is not visited.
    v("_MoveOnHouseRule", MoveOnHouseRule);
    v("timeMove", timeMove);
    v("_MoveOnHouseEase", MoveOnHouseEase);
    v("MoveOn_StartOffset", MoveOn_StartOffset);
    v("MoveOn_EndOffset", MoveOn_EndOffset);
    v("canTakeDamOnFlyIn", canTakeDamOnFlyIn);
    v("enemyMove", enemyMove);
    v("_FallOutMode", FallOutMode);
    v("flyOuts", flyOuts);
    v("chaseEase", chaseEase);
    v("flyOutsChase", flyOutsChase);
    v("AutoFillData", AutoFillData);
}
