#pragma once
// BulletML files and the runners that play them, with the interpreter kept out of sight
// (bulletml_runner.cpp is the one file that sees it). A file is loaded and checked once; a
// runner plays the top actions of a file (an emitter's) or the actions of one fired bullet,
// one turn per call.
//
// Units: a turn is 1/60 s of scaled time. Directions are BulletML's, degrees clockwise from
// up (our rotation about z is the negated angle). Speeds are BulletML units per turn; one
// BulletML unit is kBulletMLUnit world units, so a file written for a 480-unit-tall screen
// fills our 9.6-unit-tall view. BulletML's accelerated components are x right, y down.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/base.h"

inline constexpr float kBulletMLUnit = 0.02f;
inline constexpr double kBulletMLTurnSeconds = 1.0 / 60.0;

// The flight of one bullet, or of an emitter, in BulletML's terms.
struct BulletMLBody {
    engine::Vector2 position;  // world units
    double direction = 0.0;    // degrees clockwise from up
    double speed = 0.0;        // BulletML units per turn, along direction
    double speedX = 0.0;       // accelerated component, BulletML units per turn, right
    double speedY = 0.0;       // accelerated component, BulletML units per turn, down

    // One turn of flight.
    void Move();
    // The rotation about z that points a sprite's up along direction.
    float RotationZ() const { return static_cast<float>(-direction); }
};

// A BulletML file, parsed and checked.
class BulletMLScript {
public:
    // Refused: more steps than this in one turn without a wait (a repeat of a repeat counts
    // their product), since the interpreter would run them all inside one frame.
    static constexpr double kMaxStepsPerTurn = 10000.0;

    // `file` parsed and checked: every ref resolves, no chain of actionRefs comes back to
    // itself before a wait, no turn runs more than kMaxStepsPerTurn steps. None, with
    // `error` saying why, when the file is missing, broken or refused.
    static std::shared_ptr<const BulletMLScript> Load(const std::filesystem::path& file, std::string& error);
    ~BulletMLScript();

    const std::string& path() const;

    struct Impl;

private:
    explicit BulletMLScript(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    friend class BulletMLActions;
};

class BulletMLActions;

// What runners ask of the world they fire into.
class BulletMLHost {
public:
    virtual ~BulletMLHost() = default;
    // The point "aim" directions of a bullet at `from` point at.
    virtual engine::Vector2 AimPoint(engine::Vector2 from) = 0;
    // A new bullet with `start`'s flight; `actions` plays its own actions (none for a bullet
    // without any). A host that cannot fire drops them.
    virtual void Fire(const BulletMLBody& start, std::unique_ptr<BulletMLActions> actions) = 0;
};

// The running actions of an emitter or of one bullet.
class BulletMLActions {
public:
    // The top actions of `script` from their beginning, with `rank` ($rank, 0 to 1).
    static std::unique_ptr<BulletMLActions> Top(std::shared_ptr<const BulletMLScript> script, double rank);
    ~BulletMLActions();

    // Plays one turn for `body`, whose direction, speed and accelerated components it may
    // change (the caller moves it). False once every action has ended, or after an error
    // (logged with the file's path); `$rand` draws from the engine's seeded source.
    bool Run(BulletMLBody& body, BulletMLHost& host);
    // A vanish action ran: the bullet is to go.
    bool vanished() const { return vanished_; }

    class Impl;

private:
    explicit BulletMLActions(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    bool vanished_ = false;
    bool ended_ = false;
};
