/*
 * Supplies small types that between them hold numbers, nested records, lists, strategies, object
 * references and assets, so that fixture files can exercise each of these. Each type with fields
 * names them in VisitFields, and those names are the keys used in the files. Probe reports its
 * lifecycle through Journal and peersSeenAtDestroy, which all tests in the process share, so a
 * test that reads them clears them first. SceneTest prepares the console and content root, and a
 * fixture derived from it calls its SetUp before adding its own.
 */
#pragma once
// Components, records, strategies and data assets the scene tests load from their fixtures
// (fixtures/content), and the fixture that registers them and points the content root there.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "support/engine_fixture.h"

namespace scenetest {

using namespace engine;

enum class Mode { Hold, Dive, Loop };

}  // namespace scenetest

// An engine template cannot be specialised inside scenetest, so that namespace is closed above and
// reopened below. The specialisation must come before any code that uses EnumText for Mode.
template <>
struct engine::EnumText<scenetest::Mode> {
    // These texts are what stands in the files, and their order is the order in which the error
    // for an unknown value lists them: "one of Hold, Dive, Loop".
    static constexpr engine::EnumEntry<scenetest::Mode> entries[] = {
        {scenetest::Mode::Hold, "Hold"},
        {scenetest::Mode::Dive, "Dive"},
        {scenetest::Mode::Loop, "Loop"}};
};

namespace scenetest {

// Tests build this with designated initialisers such as Stats{.hp = 3, .drops = {1, 2}}, so it
// must stay an aggregate, without constructors, and hp must stay declared before drops.
struct Stats {
    int hp = 10;
    float speed = 1.5f;
    std::vector<int> drops;
    Vector2 offset;
    void VisitFields(FieldVisitor& v) {
        v("hp", hp);
        v("speed", speed);
        v("drops", drops);
        v("offset", offset);
    }
};

class IMove : public Strategy {
public:
    virtual float Amount() const = 0;
};

class LinearMove : public IMove {
    ENGINE_STRATEGY(LinearMove, IMove)
    float speed = 1.0f;
    float Amount() const override { return speed; }
    void VisitFields(FieldVisitor& v) override { v("speed", speed); }
};

class SineMove : public IMove {
    ENGINE_STRATEGY(SineMove, IMove)
    float amplitude = 1.0f;
    float frequency = 1.0f;
    float Amount() const override { return amplitude * frequency; }
    void VisitFields(FieldVisitor& v) override {
        v("amplitude", amplitude);
        v("frequency", frequency);
    }
};

class EnemyDb : public DataAsset {
    ENGINE_DATA_ASSET(EnemyDb, DataAsset)
    int hp = 1;
    std::string label;
    Ref<GameObject> prefab;
    void VisitFields(FieldVisitor& v) override {
        v("hp", hp);
        v("label", label);
        v("prefab", prefab);
    }
};

class OtherDb : public DataAsset {
    ENGINE_DATA_ASSET(OtherDb, DataAsset)
};

class Gun : public Behaviour {
    ENGINE_BEHAVIOUR(Gun, Behaviour)
    float rate = 1.0f;
    void VisitFields(FieldVisitor& v) override {
        // Visits the fields of the base class first; without this call they would be neither read
        // nor written for a Gun.
        Behaviour::VisitFields(v);
        v("rate", rate);
    }
};

class Enemy : public Behaviour {
    ENGINE_BEHAVIOUR(Enemy, Behaviour)
    Stats stats;
    std::vector<Stats> waves;
    // IMove is abstract, so the text has to name the concrete class under "$type", and a reader
    // creates that class before filling its fields.
    std::shared_ptr<IMove> move;
    Ref<Gun> gun;
    Ref<GameObject> muzzle;
    Ref<GameObject> self;
    Ref<Transform> target;
    Ref<Enemy> escort;  // a template's component, named by the template's path
    AssetRef<EnemyDb> db;
    AssetRef<GameObject> spawn;  // a template, here its own: pools spawn copies of themselves
    Mode mode = Mode::Hold;
    Color tint = Color(1, 1, 1, 1);
    void VisitFields(FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("stats", stats);
        v("waves", waves);
        v("move", move);
        v("gun", gun);
        v("muzzle", muzzle);
        v("self", self);
        v("target", target);
        v("escort", escort);
        v("db", db);
        v("spawn", spawn);
        v("mode", mode);
        v("tint", tint);
    }
};

// Records its lifecycle steps in one process-wide journal, as "Step:ObjectName".
inline std::vector<std::string>& Journal() {
    // A static inside an inline function is one object for the whole program, so all test files
    // that include this header write to the same list.
    static std::vector<std::string> journal;
    return journal;
}

class Probe : public Behaviour {
    ENGINE_BEHAVIOUR(Probe, Behaviour)
    Ref<GameObject> peer;
    // When true, Awake moves the object out of its scene, so it outlives the next scene change.
    bool persist = false;
    // Whether `peer` could still be read when OnDestroy ran.
    inline static std::vector<std::string> peersSeenAtDestroy;

    void VisitFields(FieldVisitor& v) override {
        Behaviour::VisitFields(v);
        v("peer", peer);
        v("persist", persist);
    }
    void Awake() override {
        Journal().push_back("Awake:" + name());
        if (persist) DontDestroyOnLoad(gameObject());
    }
    void OnEnable() override { Journal().push_back("OnEnable:" + name()); }
    void Start() override { Journal().push_back("Start:" + name()); }
    void Update() override { Journal().push_back("Update:" + name()); }
    void OnDisable() override { Journal().push_back("OnDisable:" + name()); }
    void OnDestroy() override {
        Journal().push_back("OnDestroy:" + name());
        // A reference to a destroyed object tests false, so an entry appears only while the peer
        // still exists. Two probes that name each other both report only if neither object is gone
        // before both have run OnDestroy.
        if (peer) peersSeenAtDestroy.push_back(name() + " saw " + peer->name());
    }
};

class SceneTest : public engine::testing::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Resources::SetContentRoot(std::filesystem::path(SCENE_FIXTURES_DIR) / "content");
        // Done last, so that lines logged during the set-up do not count in tests that expect an
        // empty console.
        Console::ClearLines();
    }
};

}  // namespace scenetest
