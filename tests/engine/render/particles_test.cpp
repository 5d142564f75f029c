// Particle systems on the manual clock: emission, lifetimes, the over-lifetime modules,
// playback states, Simulate with and without restart and with children, reading and writing
// particles, simulation spaces, and particles drawn into a frame.
#include "engine/scene/scene.h"
#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

class ParticleSystemTest : public RenderFixture {
protected:
    // A frame length that adds up exactly in binary, for counts that land on cycle ends.
    static constexpr double kExact = 1.0 / 64.0;

    // A system that emits nothing by itself: particles fly straight up at 1 unit/s for 1 s.
    ParticleSystem* MakeQuiet(std::string name = "fx", GameObject* parent = nullptr) {
        GameObject* go = MakeObject(std::move(name), parent);
        go->SetActive(false);
        ParticleSystem* ps = go->AddComponent<ParticleSystem>();
        ps->main().playOnAwake = false;
        ps->main().startLifetime = 1.0f;
        ps->main().startSpeed = 1.0f;
        ps->emission().rateOverTime = 0.0f;
        ps->shape().enabled = false;
        go->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleSystemTest, EmittedParticlesMoveAgeAndDie) {
    ParticleSystem* ps = MakeQuiet();
    ps->transform()->SetPosition({2, 0, 0});
    ps->Emit(3);  // works on a stopped system
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_TRUE(ps->IsAlive());
    Step(30);  // 0.5 s
    std::vector<Particle> p = ps->GetParticles();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].position.y, 0.5f, 1e-3f);  // local space: relative to the system
    EXPECT_NEAR(p[0].remainingLifetime, 0.5f, 1e-3f);
    EXPECT_NEAR(p[0].NormalizedAge(), 0.5f, 1e-3f);
    Step(31);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, RateAndBurstsEmitOverTheCycle) {
    ParticleSystem* ps = MakeQuiet();
    ps->main().startLifetime = 10.0f;
    ps->main().duration = 1.0f;
    ps->main().loop = true;
    ps->emission().rateOverTime = 16.0f;
    ps->emission().bursts.push_back({0.0f, 5.0f, 1, 0.01f, 1.0f});
    ps->emission().bursts.push_back({0.5f, 2.0f, 3, 0.125f, 1.0f});  // three repeats
    ps->Play();
    Step(1, kExact);
    EXPECT_EQ(ps->particleCount(), 5);  // the burst at 0; the rate owes a quarter particle
    Step(63, kExact);                   // one whole cycle
    EXPECT_EQ(ps->particleCount(), 5 + 16 + 6);
    Step(64, kExact);  // a loop replays the bursts
    EXPECT_EQ(ps->particleCount(), 2 * (5 + 16 + 6));

    ps->main().maxParticles = 70;
    Step(64, kExact);
    EXPECT_EQ(ps->particleCount(), 70);
}

TEST_F(ParticleSystemTest, ParticlesBornWithinAStepAreAgedByTheirShareOfIt) {
    ParticleSystem* ps = MakeQuiet();
    ps->emission().rateOverTime = 10.0f;  // one every 0.1 s
    ps->Play();
    ps->Simulate(0.5f, true, false, /*fixedTimeStep=*/false);  // one single step
    std::vector<Particle> p = ps->GetParticles();
    ASSERT_EQ(p.size(), 5u);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const float age = 0.5f - 0.1f * float(i + 1);
        EXPECT_NEAR(p[i].position.y, age, 1e-4f) << i;
        EXPECT_NEAR(p[i].remainingLifetime, 1.0f - age, 1e-4f) << i;
    }
}

TEST_F(ParticleSystemTest, OverLifetimeModulesChangeColourSizeAndVelocity) {
    ParticleSystem* ps = MakeQuiet();
    Gradient g;
    const GradientColorKey colors[] = {{Color::red(), 0.0f}, {Color::blue(), 1.0f}};
    const GradientAlphaKey alphas[] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    g.SetKeys(colors, alphas);
    ps->colorOverLifetime().enabled = true;
    ps->colorOverLifetime().color = g;
    ps->sizeOverLifetime().enabled = true;
    ps->sizeOverLifetime().size = MinMaxCurve(2.0f, AnimationCurve::Linear(0, 1, 1, 0));
    ps->velocityOverLifetime().enabled = true;
    ps->velocityOverLifetime().x = 2.0f;
    ps->main().startColor = Color(1, 1, 1, 1);
    ps->main().startSize = 0.5f;
    ps->Emit(1);
    Step(30);
    const Particle p = ps->GetParticles().at(0);
    const Color32 c = p.GetCurrentColor(*ps);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_NEAR(c.b, 128, 2);
    EXPECT_NEAR(c.a, 128, 2);
    EXPECT_NEAR(p.GetCurrentSize(*ps), 0.5f, 1e-3f);  // 0.5 x (2 x 0.5)
    EXPECT_NEAR(p.position.x, 1.0f, 1e-3f);           // the added velocity, not stored
    EXPECT_EQ(p.velocity, Vector3(0, 1, 0));

    // Gravity pulls down the world's -y.
    ps->main().gravityModifier = 1.0f;
    ps->velocityOverLifetime().enabled = false;
    ps->Clear();
    ps->Emit(1);
    Step(30);
    EXPECT_NEAR(ps->GetParticles()[0].velocity.y, 1.0f - 9.81f * 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, PlayPauseStopAndTheEndOfACycle) {
    ParticleSystem* ps = MakeQuiet();
    ps->main().duration = 0.5f;
    ps->main().loop = false;
    ps->emission().rateOverTime = 10.0f;
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    Step(16, kExact);
    const int count = ps->particleCount();
    EXPECT_GT(count, 0);

    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    const Vector3 before = ps->GetParticles()[0].position;
    Step(10);
    EXPECT_EQ(ps->GetParticles()[0].position, before);
    EXPECT_EQ(ps->particleCount(), count);

    ps->Play();  // resumes where it was
    EXPECT_EQ(ps->time(), 0.25f);
    Step(16, kExact);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());  // its one cycle is over
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_TRUE(StepUntil([&] { return ps->particleCount() == 0; }));
    EXPECT_TRUE(ps->isStopped());  // ends by itself once the last particle is gone

    // Stopping lets the particles live out; stopping with clear removes them.
    ps->main().loop = true;
    ps->Play();
    Step(10);
    ps->Stop();
    const int alive = ps->particleCount();
    EXPECT_GT(alive, 0);
    EXPECT_TRUE(ps->IsAlive());
    Step(5);
    EXPECT_EQ(ps->particleCount(), alive);  // no new ones
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, TimeScaleZeroFreezesUnlessUnscaled) {
    ParticleSystem* ps = MakeQuiet();
    ParticleSystem* ui = MakeQuiet("ui fx");
    ui->main().useUnscaledTime = true;
    ps->Emit(1);
    ui->Emit(1);
    Time::SetTimeScale(0.0f);
    Step(30);
    EXPECT_NEAR(ps->GetParticles()[0].position.y, 0.0f, 1e-6f);
    EXPECT_NEAR(ui->GetParticles()[0].position.y, 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, SimulateWithAndWithoutRestartAndWithChildren) {
    ParticleSystem* parent = MakeQuiet("parent");
    ParticleSystem* child = MakeQuiet("child", parent->gameObject());
    for (ParticleSystem* ps : {parent, child}) {
        ps->emission().rateOverTime = 10.0f;
        ps->main().startLifetime = 5.0f;
    }
    Time::SetTimeScale(0.0f);  // as behind a pause panel: only Simulate moves them

    parent->Simulate(0.55f);  // children too, from the start, then paused
    EXPECT_NEAR(parent->time(), 0.55f, 1e-4f);
    EXPECT_NEAR(child->time(), 0.55f, 1e-4f);
    EXPECT_TRUE(parent->isPaused());
    EXPECT_TRUE(child->isPaused());
    EXPECT_EQ(child->particleCount(), 5);

    parent->Simulate(0.2f, true, /*restart=*/false);  // goes on
    EXPECT_NEAR(child->time(), 0.75f, 1e-4f);
    EXPECT_EQ(child->particleCount(), 7);
    const float highest = child->GetParticles()[0].position.y;
    EXPECT_NEAR(highest, 0.65f, 1e-3f);  // the first particle, born at 0.1 s

    parent->Simulate(0.0f, true, /*restart=*/true);  // back to the first frame
    EXPECT_EQ(parent->time(), 0.0f);
    EXPECT_EQ(child->particleCount(), 0);

    parent->Simulate(0.35f, /*withChildren=*/false);
    EXPECT_EQ(parent->particleCount(), 3);
    EXPECT_EQ(child->particleCount(), 0);

    // A start delay holds emission back, in Simulate as in play.
    child->main().startDelay = 0.2f;
    child->Simulate(0.35f);
    EXPECT_EQ(child->particleCount(), 1);

    // Play with children starts both; Stop with children stops both.
    Time::SetTimeScale(1.0f);
    parent->Stop();
    EXPECT_TRUE(child->isStopped());
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    parent->Stop(false);
    EXPECT_TRUE(child->isPlaying());
}

TEST_F(ParticleSystemTest, EmitParamsAndGetSetParticlesRoundTrip) {
    ParticleSystem* ps = MakeQuiet();
    ps->main().maxParticles = 4;
    EmitParams params;
    params.position = Vector3(1, 2, 0);
    params.velocity = Vector3(-1, 0, 0);
    params.startSize = 0.25f;
    params.startLifetime = 3.0f;
    params.startColor = Color32(255, 255, 0, 255);
    params.rotation = 45.0f;
    ps->Emit(params, 2);
    ps->Emit(5);  // only two more fit
    ASSERT_EQ(ps->particleCount(), 4);

    std::vector<Particle> buffer(ps->main().maxParticles);
    ASSERT_EQ(ps->GetParticles(buffer), 4);
    EXPECT_EQ(buffer[0].position, Vector3(1, 2, 0));
    EXPECT_EQ(buffer[0].velocity, Vector3(-1, 0, 0));
    EXPECT_EQ(buffer[0].startSize, 0.25f);
    EXPECT_EQ(buffer[0].startLifetime, 3.0f);
    EXPECT_EQ(buffer[0].remainingLifetime, 3.0f);
    EXPECT_EQ(buffer[0].startColor, Color32(255, 255, 0, 255));
    EXPECT_EQ(buffer[0].rotation, 45.0f);
    EXPECT_EQ(buffer[2].startLifetime, 1.0f);  // from the main module

    // A seeker's pattern: read, move, write back.
    for (Particle& p : buffer) p.position = p.position + Vector3(0, 10, 0);
    buffer[3].remainingLifetime = 0.0f;  // dies at the next step
    ps->SetParticles(buffer, 4);
    std::vector<Particle> back = ps->GetParticles();
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[0].position, Vector3(1, 12, 0));
    Step();
    EXPECT_EQ(ps->particleCount(), 3);

    std::vector<Particle> small(2);
    EXPECT_EQ(ps->GetParticles(small), 2);
    std::vector<Particle> many(9, back[0]);
    ps->SetParticles(many);
    EXPECT_EQ(ps->particleCount(), 4);  // capped at maxParticles
}

TEST_F(ParticleSystemTest, LocalParticlesFollowTheSystemWorldOnesStayBehind) {
    ParticleSystem* local = MakeQuiet("local");
    ParticleSystem* world = MakeQuiet("world");
    world->main().simulationSpace = ParticleSystemSimulationSpace::World;
    for (ParticleSystem* ps : {local, world}) {
        ps->transform()->SetPosition({1, 0, 0});
        ps->main().startSize = 0.5f;
        ps->Emit(1);
        ps->transform()->SetPosition({3, 0, 0});
    }
    EXPECT_EQ(world->GetParticles()[0].position, Vector3(1, 0, 0));  // stored in world space
    EXPECT_NEAR(local->bounds().center.x, 3.0f, 1e-4f);
    EXPECT_NEAR(world->bounds().center.x, 1.0f, 1e-4f);
    EXPECT_GT(world->bounds().size().x, 0.5f);  // covers the quad, rotated or not
}

// The bounds hold every particle's quad turned any way: half its diagonal round its centre,
// with the size the over-lifetime module gives and the system's scale.
TEST_F(ParticleSystemTest, BoundsCoverEachParticleAtItsCurrentSize) {
    for (const bool sized : {false, true}) {
        ParticleSystem* ps = MakeQuiet(sized ? "sized" : "plain");
        ps->transform()->SetPosition({1, 2, 0});
        ps->transform()->SetLocalScale({2, 2, 1});
        ps->sizeOverLifetime().enabled = sized;
        ps->sizeOverLifetime().size = 0.5f;
        std::vector<Particle> two(2);
        two[0].position = Vector3(-1, 0, 0);
        two[0].startSize = 0.5f;
        two[1].position = Vector3(2, 3, 0);
        two[1].startSize = 1.0f;
        for (Particle& p : two) p.remainingLifetime = p.startLifetime = 1.0f;
        ps->SetParticles(two);
        const float k = (sized ? 0.5f : 1.0f) * 2.0f * 0.7072f;  // size factor, scale, half diagonal
        const Bounds b = ps->bounds();
        EXPECT_NEAR(b.min().x, 1 + 2 * -1 - 0.5f * k, 1e-4f) << sized;
        EXPECT_NEAR(b.min().y, 2 + 2 * 0 - 0.5f * k, 1e-4f) << sized;
        EXPECT_NEAR(b.max().x, 1 + 2 * 2 + 1.0f * k, 1e-4f) << sized;
        EXPECT_NEAR(b.max().y, 2 + 2 * 3 + 1.0f * k, 1e-4f) << sized;
    }
}

TEST_F(ParticleSystemTest, SwitchingOffClearsAndPlayOnAwakeRestarts) {
    ParticleSystem* ps = MakeQuiet();
    ps->main().playOnAwake = true;
    ps->emission().rateOverTime = 10.0f;
    ps->Play();
    Step(30);
    EXPECT_GT(ps->particleCount(), 0);
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    Step(5);
    ps->gameObject()->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->time(), 0.0f);

    // Copies (pooled effects) start with their own state.
    ParticleSystem* copy = Instantiate(ps);
    EXPECT_EQ(copy->particleCount(), 0);
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(copy->emission().rateOverTime.constant, 10.0f);
}

TEST_F(ParticleSystemTest, FinishedSystemsPlayAgainAndStepInMakingOrder) {
    auto make = [&](const char* name) {
        ParticleSystem* ps = MakeQuiet(name);
        ps->main().loop = false;
        ps->main().duration = 0.1f;
        ps->main().startSpeed = MinMaxCurve(1.0f, 3.0f);
        ps->emission().rateOverTime = 300.0f;
        return ps;
    };
    ParticleSystem* a = make("a");
    ParticleSystem* b = make("b");
    const RandomSource::State start = Random::state();
    a->Play();
    b->Play();
    Step(1);
    const std::vector<Particle> firstA = a->GetParticles(), firstB = b->GetParticles();
    ASSERT_FALSE(firstA.empty());
    Step(80);  // both cycles over and every particle dead
    ASSERT_TRUE(a->isStopped() && b->isStopped());
    ASSERT_EQ(a->particleCount() + b->particleCount(), 0);

    // Played again in the other order, they still draw as the first run did: a first.
    Random::SetState(start);
    b->Play();
    a->Play();
    Step(1);
    const std::vector<Particle> againA = a->GetParticles(), againB = b->GetParticles();
    ASSERT_EQ(againA.size(), firstA.size());
    ASSERT_EQ(againB.size(), firstB.size());
    for (std::size_t i = 0; i < firstA.size(); ++i) EXPECT_EQ(againA[i].velocity.y, firstA[i].velocity.y) << i;
    for (std::size_t i = 0; i < firstB.size(); ++i) EXPECT_EQ(againB[i].velocity.y, firstB[i].velocity.y) << i;

    // A finished system given particles by hand moves and ages them.
    Step(80);
    Particle p;
    p.velocity = {0, 1, 0};
    p.startLifetime = p.remainingLifetime = 0.5f;
    const Particle one[] = {p};
    a->SetParticles(one);
    Step(15);
    ASSERT_EQ(a->particleCount(), 1);
    EXPECT_NEAR(a->GetParticles()[0].position.y, 0.25f, 1e-3f);
    Step(16);
    EXPECT_EQ(a->particleCount(), 0);
}

TEST_F(ParticleSystemTest, ModulesLoadFromContentFields) {
    ParticleSystem* ps = MakeQuiet();
    std::string error;
    ASSERT_TRUE(FromJson(R"({
        "main": {"duration": 2, "loop": false, "startSize": {"mode": "TwoConstants",
                 "constantMin": 0.1, "constantMax": 0.3}, "simulationSpace": "World",
                 "startColor": {"color": [1, 0, 0, 1]}, "maxParticles": 50},
        "emission": {"rateOverTime": {"constant": 4},
                     "bursts": [{"time": 0.5, "count": {"constant": 12}}]},
        "shape": {"shapeType": "Circle", "radius": 2},
        "colorOverLifetime": {"enabled": true}
    })",
                         *ps, &error))
        << error;
    EXPECT_EQ(ps->main().duration, 2.0f);
    EXPECT_FALSE(ps->main().loop);
    EXPECT_EQ(ps->main().startSize.mode, ParticleSystemCurveMode::TwoConstants);
    EXPECT_EQ(ps->main().startSize.constantMax, 0.3f);
    EXPECT_EQ(ps->main().simulationSpace, ParticleSystemSimulationSpace::World);
    EXPECT_EQ(ps->main().startColor.color, Color::red());
    EXPECT_EQ(ps->main().maxParticles, 50);
    EXPECT_EQ(ps->emission().rateOverTime.constant, 4.0f);
    ASSERT_EQ(ps->emission().bursts.size(), 1u);
    EXPECT_EQ(ps->emission().bursts[0].count.constant, 12.0f);
    EXPECT_EQ(ps->shape().shapeType, ParticleSystemShapeType::Circle);
    EXPECT_TRUE(ps->colorOverLifetime().enabled);
}

TEST_F(ParticleSystemTest, ParticlesAreDrawnWithTheirColourWhereTheyAre) {
    MakeMainCamera(Color(0, 0, 0, 1));
    ParticleSystem* ps = MakeQuiet();
    ps->transform()->SetPosition({-2, 0, 0});
    ps->main().startSpeed = 0.0f;
    auto white = std::make_shared<Texture2D>(4, 4);
    white->SetPixels(std::vector<Color>(16, Color::white()));
    white->Apply();
    ps->SetSprite(Sprite::Create(white, Rect(0, 0, 4, 4)));
    EmitParams params;
    params.startSize = 2.0f;
    params.position = Vector3(0, 0, 0);
    params.startColor = Color32(0, 255, 0, 255);
    ps->Emit(params, 1);
    params.position = Vector3(4, 0, 0);  // (2, 0) in the world
    params.startColor = Color32(255, 0, 0, 255);
    ps->Emit(params, 1);
    Step();
    // One unit is 10 pixels; the origin is at pixel 50.
    EXPECT_EQ(Pixel(30, 50), Color32(0, 255, 0, 255));
    EXPECT_EQ(Pixel(70, 50), Color32(255, 0, 0, 255));
    EXPECT_EQ(Pixel(50, 50), Color32(0, 0, 0, 255));
    EXPECT_TRUE(ps->isVisible());

    ps->Clear();
    Step();
    EXPECT_EQ(Pixel(30, 50), Color32(0, 0, 0, 255));
    EXPECT_FALSE(ps->isVisible());  // nothing to draw is never seen
}

}  // namespace
}  // namespace engine
