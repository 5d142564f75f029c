/*
 * Loads object templates and data assets by path, copies them, and compares the copies with the
 * prototype they came from. Resources::Load hands out the same prototype again for a repeated
 * path; Instantiate or a scene then yields separate objects. References between parts of a
 * template must lead into the copy, while references to other templates and to data assets stay
 * shared. The last tests load broken, mistyped or absent resources and read the Console to see
 * what was logged. Expected values mirror the content of the loaded resources, so the two have to
 * change together.
 */
#include "scene_test_types.h"

using namespace scenetest;

namespace {

class TemplateTest : public SceneTest {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
    // scene having loaded.
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_NE(LoadScene("Empty"), nullptr);
    }
};

}  // namespace

TEST_F(TemplateTest, CopiesCarryFieldsRecordsListsStrategyAndTheirOwnInternalReferences) {
    GameObject* prototype = LoadTemplate("Test/Templates/Enemy");
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(prototype->name(), "Enemy");  // defaults to the last path segment
    EXPECT_EQ(Resources::Load<GameObject>("Test/Templates/Enemy"), prototype);

    // Two copies are made so that pointers can be compared: different ones in a and b mean the
    // part was copied, equal ones mean it is shared.
    GameObject* a = Instantiate(prototype);
    GameObject* b = Instantiate(prototype);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->tag(), "Enemy");
    EXPECT_EQ(a->layer(), 8);
    EXPECT_TRUE(Vector3::Distance(a->transform()->localPosition(), Vector3(1, 2, 0)) < 1e-5f);
    EXPECT_NEAR(a->transform()->localEulerAngles().z, 90.0f, 1e-3f);
    EXPECT_TRUE(Vector3::Distance(a->transform()->localScale(), Vector3(2, 2, 2)) < 1e-5f);

    Enemy* ea = a->GetComponent<Enemy>();
    Enemy* eb = b->GetComponent<Enemy>();
    ASSERT_NE(ea, nullptr);
    EXPECT_EQ(ea->stats.hp, 30);
    EXPECT_FLOAT_EQ(ea->stats.speed, 2.5f);
    EXPECT_EQ(ea->stats.drops, (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(ea->stats.offset.y, -1.0f);
    ASSERT_EQ(ea->waves.size(), 2u);
    EXPECT_EQ(ea->waves[0].hp, 1);
    EXPECT_FLOAT_EQ(ea->waves[0].speed, 1.5f);  // absent fields keep the class default
    EXPECT_EQ(ea->waves[1].drops, std::vector<int>{7});
    EXPECT_EQ(ea->mode, Mode::Dive);
    EXPECT_FLOAT_EQ(ea->tint.g, 128.0f / 255.0f);

    // The cast yields null unless the field holds this concrete strategy, which also gives access
    // to its own field, amplitude.
    auto* sine = dynamic_cast<SineMove*>(ea->move.get());
    ASSERT_NE(sine, nullptr);
    EXPECT_FLOAT_EQ(sine->amplitude, 3.0f);
    EXPECT_NE(ea->move.get(), eb->move.get());  // strategy objects are copied by value

    // References inside the template point into each copy, not into the prototype.
    ASSERT_TRUE(ea->gun);
    EXPECT_EQ(ea->gun->gameObject()->transform()->parent(), a->transform());
    EXPECT_FLOAT_EQ(ea->gun->rate, 4.0f);
    EXPECT_NE(ea->gun.get(), eb->gun.get());
    EXPECT_FALSE(ea->gun->gameObject()->activeSelf());  // "active": false inside the tree
    ASSERT_TRUE(ea->muzzle);
    // The path is looked up from the copy's root, so a muzzle still pointing at the prototype's
    // child would fail here.
    EXPECT_EQ(ea->muzzle.get(), a->transform()->Find("Body/Muzzle")->gameObject());
    EXPECT_EQ(ea->self.get(), a);
    // A template naming its own path gets its own prototype, shared by the copies.
    EXPECT_EQ(ea->spawn.get(), prototype);
    EXPECT_EQ(eb->spawn.get(), prototype);
    // A reference to another template is kept by the copies, not copied.
    Enemy* turret = Resources::Load<Enemy>("Test/Templates/Turret");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(ea->escort.get(), turret);
    EXPECT_EQ(eb->escort.get(), turret);
}

// Overrides change single values and leave their neighbours alone: hp goes from the template's 30
// to 99 and the gun's rate from 4 to 8, while drops in the same record keeps 1, 2, 3.
TEST_F(TemplateTest, SceneInstanceTakesOverridesAndReferencesToOtherSceneObjects) {
    ASSERT_TRUE(SceneManager::LoadScene("Battle"));
    GameObject* player = GameObject::Find("Player");
    GameObject* enemy = GameObject::Find("Enemy1");
    ASSERT_NE(player, nullptr);
    ASSERT_NE(enemy, nullptr);
    Enemy* e = enemy->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    // The player belongs to the scene and not to the template, so this link has to come from the
    // scene's own data.
    EXPECT_EQ(e->target.get(), player->transform());
    EXPECT_EQ(e->stats.hp, 99);
    EXPECT_EQ(e->stats.drops, (std::vector<int>{1, 2, 3}));  // the rest of the record stays
    EXPECT_FLOAT_EQ(e->gun->rate, 8.0f);
    EXPECT_EQ(e->gun->gameObject()->transform()->parent(), enemy->transform());
    EXPECT_TRUE(Vector3::Distance(enemy->transform()->localPosition(), Vector3(3, 3, 0)) < 1e-5f);
    // The prototype itself is untouched by the overrides.
    EXPECT_EQ(Resources::Load<Enemy>("Test/Templates/Enemy")->stats.hp, 30);
}

TEST_F(TemplateTest, DataAssetIsOneInstancePerPathSharedByEveryTemplate) {
    Enemy* enemy = Instantiate(Resources::Load<Enemy>("Test/Templates/Enemy"));
    Enemy* turret = Instantiate(Resources::Load<Enemy>("Test/Templates/Turret"));
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(turret, nullptr);
    ASSERT_TRUE(enemy->db);
    EXPECT_EQ(enemy->db->hp, 12);
    EXPECT_EQ(enemy->db->name(), "Grunt");
    // Same address in copies of two different templates: Instantiate keeps the reference to a data
    // asset and does not clone the asset.
    EXPECT_EQ(enemy->db.get(), turret->db.get());
    EXPECT_EQ(enemy->db->prefab.get(), Resources::Load<GameObject>("Test/Templates/Turret"));

    // A write through one copy reaches every holder of the asset: the other copy, a direct load by
    // path and the Turret prototype all read 77 instead of 12.
    enemy->db->hp = 77;
    EXPECT_EQ(turret->db->hp, 77);
    std::shared_ptr<EnemyDb> direct = Resources::Load<EnemyDb>("Test/Data/Grunt");
    EXPECT_EQ(direct->hp, 77);
    EXPECT_EQ(Resources::Load<GameObject>("Test/Templates/Turret")->GetComponent<Enemy>()->db->hp,
              77);
}

TEST_F(TemplateTest, MalformedFileIsReportedWithPlaceWhileOthersStillLoad) {
    EXPECT_EQ(Resources::Load<GameObject>("Test/Templates/Broken"), nullptr);
    // Path, place and what is wrong, on one line.
    ASSERT_EQ(Console::Count(LogLevel::Error,
                             "Test/Templates/Broken.json: line 4, column 1: syntax error"),
              1u);
    EXPECT_NE(Resources::Load<GameObject>("Test/Templates/Enemy"), nullptr);
}

// A bad field costs that field alone. The template still loads, hp stays at 10, and the strategy
// and the gun reference stay empty, with one error logged for each.
TEST_F(TemplateTest, BadFieldsAreReportedByPointerAndKeepTheirDefaults) {
    Enemy* e = Resources::Load<Enemy>("Test/Templates/BadFields");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->stats.hp, 10);
    EXPECT_FLOAT_EQ(e->stats.speed, 4.0f);
    EXPECT_EQ(e->move, nullptr);
    EXPECT_FALSE(e->gun);
    const std::string file = "Test/Templates/BadFields.json ";
    // Places are JSON pointers with indices from 0. The bad type at component 0 does not stop the
    // loader from going on to component 1.
    EXPECT_EQ(Console::Count(LogLevel::Error, file + "/components/0/type"), 1u);
    EXPECT_EQ(
        Console::Count(LogLevel::Error,
                       file + "/components/1/fields/stats/hp: expected an integer, got string"),
        1u);
    EXPECT_EQ(
        Console::Count(LogLevel::Error, file + "/components/1/fields/move/$type: unknown class"),
        1u);
    EXPECT_EQ(Console::Count(LogLevel::Error, file + "/components/1/fields/gun"), 1u);
}

TEST_F(TemplateTest, MissingOrMistypedResourceIsNoneWithOneLogLine) {
    struct Case {
        const char* what;
        // Wrapped in a function so that the load runs inside the loop, after the Console was
        // cleared, and not while the table is being built. It also lets each row ask for a
        // different resource type.
        std::function<bool()> loadIsNone;
        const char* logged;
    };
    const Case cases[] = {
        {"template", [] { return Resources::Load<GameObject>("Test/Templates/Nope") == nullptr; },
         "Test/Templates/Nope"},
        {"component", [] { return Resources::Load<Gun>("Test/Templates/Turret") == nullptr; },
         "Test/Templates/Turret"},
        {"data asset", [] { return Resources::Load<EnemyDb>("Test/Data/Nope") == nullptr; },
         "Test/Data/Nope"},
        {"asset type", [] { return Resources::Load<OtherDb>("Test/Data/Grunt") == nullptr; },
         "Test/Data/Grunt"},
        {"kind", [] { return Resources::Load<EnemyDb>("Test/Templates/Turret") == nullptr; },
         "Test/Templates/Turret"},
        {"escape", [] { return Resources::Load<GameObject>("../Outside") == nullptr; },
         "../Outside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without clearing, the count of one line would include what the previous cases logged.
        Console::ClearLines();
        EXPECT_TRUE(c.loadIsNone());
        ASSERT_EQ(Console::Lines().size(), 1u);
        EXPECT_NE(Console::Lines()[0].text.find(c.logged), std::string::npos)
            << Console::Lines()[0].text;
    }
}
