// Angles and the geometry of the shot types: the headings of the bullets each shot fires in
// its first frame, and its bad settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pattern_fixture.h"

namespace {

using engine::LogLevel;
using engine::Vector3;
using pattern_testing::PatternFixture;
using pattern_testing::SameAngles;

// Checks the directions in which the shot types send their first bullets, along with the angle
// helpers, the paint text parser and the warnings for settings that cannot fire. A test builds a
// shot through the fixture, sets its public fields, calls Shot() and mostly reads the live bullets
// before stepping a frame, so that only what leaves at once is compared. Angles are in degrees,
// with 0 pointing up and positive angles turning counter-clockwise. Tests that fire again first
// switch off the earlier bullets, which Headings() and Live() would otherwise still count.
class ZepGeometryTest : public PatternFixture {
protected:
    engine::Transform* Target(Vector3 at) {
        engine::GameObject* o = MakeObject("target");
        o->transform()->SetPosition(at);
        return o->transform();
    }
};

TEST_F(ZepGeometryTest, AngleHelpers) {
    engine::Transform* origin = Target({});
    struct Case {
        Vector3 to;
        float z;
    };
    // The raw value matters, not just the direction: a target on the left must give -270, although
    // 90 points the same way.
    for (const Case& c : {Case{{1, 0, 0}, -90}, Case{{0, 1, 0}, 0}, Case{{-1, 0, 0}, -270}, Case{{0, -1, 0}, -180}}) {
        EXPECT_FLOAT_EQ(ZepUtil::GetZangleFromTwoPosition(origin, Target(c.to)), c.z) << c.to.x << "," << c.to.y;
        EXPECT_FLOAT_EQ(ZepUtil::GetYangleFromTwoPosition(origin, Target({c.to.x, 0, c.to.y})), c.z);
    }
    EXPECT_EQ(ZepUtil::GetZangleFromTwoPosition(origin, nullptr), 0.0f);
    EXPECT_EQ(ZepUtil::GetAngleFromTwoPosition(origin, Target({0, 0, 1}), ZepUtil::AXIS::X_AND_Z), 0.0f);

    // Both ends of the range can come out: 360 stays as it is, while -720 is raised by whole turns
    // and ends at 0.
    for (auto [in, out] : {std::pair{-90.0f, 270.0f}, {450.0f, 90.0f}, {360.0f, 360.0f}, {-720.0f, 0.0f}, {10.0f, 10.0f}}) {
        EXPECT_FLOAT_EQ(ZepUtil::Get360Angle(in), out) << in;
    }
    // Way 0 takes the centre, odd ways go above it and even ways below, one step further for each
    // pair: way 3 is 180 + 2 * 10 = 200, way 4 is 180 - 2 * 10 = 160.
    const float shifted[] = {180, 190, 170, 200, 160};
    for (int way = 0; way < 5; ++way) EXPECT_FLOAT_EQ(ZepUtil::GetShiftedAngle(way, 180, 10), shifted[way]) << way;
}

TEST_F(ZepGeometryTest, EachShotFiresItsFirstFrameAtItsAngles) {
    struct Case {
        std::string name;
        std::function<ZepBaseShot*()> make;
        std::vector<float> angles;
    };
    const std::vector<Case> cases = {
        {"n-way 5", [&] { auto* s = MakeShot<ZepNwayShot>(); s->BulletNum = 5; return s; }, {180, 190, 170, 200, 160}},
        {"n-way 4",
         [&] {
             auto* s = MakeShot<ZepNwayShot>();
             s->BulletNum = 4;
             // An even fan leaves the centre free. It is built around 180 - 10 / 2 = 175, and
             // shifts of 0, +10, -10 and +20 give the four angles.
             s->WayNum = 4;
             return s;
         },
         {175, 185, 165, 195}},
        {"circle", [&] { auto* s = MakeShot<ZepCircleShot>(); s->BulletNum = 4; return s; }, {0, 90, 180, 270}},
        {"hole circle",
         [&] {
             auto* s = MakeShot<ZepHoleCircleShot>();
             s->BulletNum = 8;
             s->HoleCenterAngle = -90;
             // Eight bullets stand 45 degrees apart. A hole of 100 around 270 reaches from 220 to
             // 320 and swallows 225, 270 and 315.
             s->HoleSize = 100;
             return s;
         },
         {0, 45, 90, 135, 180}},
        {"spiral multi",
         [&] {
             auto* s = MakeShot<ZepSpiralMultiShot>();
             s->BulletNum = 6;
             s->SpiralWayNum = 3;
             s->StartAngle = 10;
             s->ShiftAngle = 5;
             // Without this delay both rounds of three leave in the first frame. The ways are 360
             // / 3 = 120 apart, and the second round starts 5 further on.
             s->BetweenDelay = 0;
             return s;
         },
         {10, 130, 250, 15, 135, 255}},
        {"paint, odd width", [&] {
             auto* s = MakeShot<ZepPaintShot>();
             s->PaintDataText.SetPath("Pindle/Paint/Skull");  // last line "  * * *  "
             // The middle one of the nine columns lies at 180. The stars in columns 2, 4 and 6,
             // counted from 0, are two steps apart, so 8 degrees.
             s->BetweenAngle = 4;
             return s;
         },
         {172, 180, 188}},
        {"paint, even width, \\r\\n", [&] {
             auto* s = MakeShot<ZepPaintShot>();
             s->PaintDataText.SetPath("Pindle/Paint/Heart");  // last line "   **   ", one step past centred
             // Columns 3 and 4, counted from 0, land on 180 - 6 = 174 and 180 - 2 = 178.
             s->BetweenAngle = 4;
             return s;
         },
         {174, 178}},
    };
    for (const Case& c : cases) {
        ZepBaseShot* shot = c.make();
        shot->Shot();
        EXPECT_TRUE(SameAngles(Headings(), c.angles)) << c.name;
        for (ZepBullet* b : Live()) b->gameObject()->SetActive(false);
        engine::Destroy(shot->gameObject());
        Step();
    }
    EXPECT_EQ(Lines(LogLevel::Warning).size(), 0u);
}

TEST_F(ZepGeometryTest, TheHoleCircleStoresItsCentreInTheFullTurn) {
    auto* s = MakeShot<ZepHoleCircleShot>();
    s->HoleCenterAngle = -90;
    s->Shot();
    // Shot() writes the normalised angle back into the public field, so the setting itself changes
    // on firing.
    EXPECT_FLOAT_EQ(s->HoleCenterAngle, 270.0f);
}

TEST_F(ZepGeometryTest, SpreadFansSlowDownAndWrapBackAboveZero) {
    auto* s = MakeShot<ZepSpreadNwayShot>();
    s->BulletNum = 8;
    s->WayNum = 2;
    s->BulletSpeed = 2.0f;
    s->DiffSpeed = 1.5f;  // 2, 0.5, then -1 and -1 again: each brought back to 0.5
    s->Shot();
    const std::vector<ZepBullet*> live = Live();
    ASSERT_EQ(live.size(), 8u);
    // Speeds are read from distances: just after the launch the bullets have moved for the same
    // time. The first one's known speed of 2 sets the scale, and it must have moved or the
    // division below fails.
    const float first = live[0]->transform()->position().magnitude();
    ASSERT_GT(first, 0.0f);
    const float speeds[] = {2, 2, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    for (std::size_t i = 0; i < live.size(); ++i) {
        EXPECT_NEAR(live[i]->transform()->position().magnitude() / first * 2.0f, speeds[i], 1e-4f) << i;
    }
}

TEST_F(ZepGeometryTest, MyWaveBulletLeansTwentyDegreesAndAlternatesItsSideAcrossShots) {
    auto* s = MakeShot<ZepMyWaveBullet>();
    s->target.TargetIsPlayerContain = false;
    s->target.TargetTransform = Target({0, -5, 0});  // aim -180
    s->BulletNum = 1;
    s->NumBulletPerShot = 6;
    s->DelayOnShot = 0;
    s->Shot();
    // The lean gives -180 + 20 = -160, and the sweep adds 0, 1, 2, 3, -4 and 0 to it.
    EXPECT_TRUE(SameAngles(Headings(), {-160, -159, -158, -157, -164, -160}));
    for (ZepBullet* b : Live()) b->gameObject()->SetActive(false);
    Step();
    s->Shot();  // _turn 2: the other side; _num goes on from 6
    const std::vector<float> second = Headings();
    ASSERT_EQ(second.size(), 6u);
    EXPECT_TRUE(SameAngles({second[0]}, {-200}));
    EXPECT_EQ(s->_turn, 2);
    EXPECT_EQ(s->_num, 12);
}

TEST_F(ZepGeometryTest, XaoXot2FiresWithinItsCone) {
    auto* s = MakeShot<ZepMyWaveXaoXot2>();
    s->BulletNum = 60;
    s->RandomDelayMax = 0;
    s->Shot();
    const std::vector<float> headings = Headings();
    ASSERT_EQ(headings.size(), 60u);
    for (float h : headings) {
        EXPECT_GE(h, 165.0f - 1e-3f);
        EXPECT_LE(h, 195.0f + 1e-3f);
    }
    // The bounds alone would also accept sixty bullets at one angle; this demands that they use
    // most of the 30 degree cone.
    EXPECT_GT(*std::max_element(headings.begin(), headings.end()) - *std::min_element(headings.begin(), headings.end()), 20.0f);
}

TEST_F(ZepGeometryTest, PaintTextSplitsAtEveryLineEndAndDropsComments) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        Lines lines;
    };
    // "\r\n" counts as one line end and a lone "\r" as another. An empty row between painted rows
    // is kept, since it is part of the picture, but text with nothing except blank or comment
    // lines gives no rows.
    for (const Case& c : {Case{"*\n**\n", {"*", "**"}}, Case{"*\r\n# c\r\n**", {"*", "**"}},
                          Case{"*\r\r**", {"*", "", "**"}}, Case{"* *\n\n*\n", {"* *", "", "*"}}, Case{"", {}},
                          Case{"# a\n#b\r\n", {}}, Case{"\n \n\t\n", {}}}) {
        EXPECT_EQ(ZepPaintShot::ParsePaintData(c.text), c.lines) << c.text;
    }
}

TEST_F(ZepGeometryTest, BadSettingsWarnWordForWordAndFireNothing) {
    struct Case {
        std::string warning;
        std::function<ZepBaseShot*()> make;
    };
    const std::vector<Case> cases = {
        {"Cannot shot because BulletNum or BulletSpeed or WayNum is not set.",
         [&] { auto* s = MakeShot<ZepNwayShot>(); s->WayNum = 0; return s; }},
        {"Cannot shot because BulletNum or BulletSpeed is not set.",
         [&] { auto* s = MakeShot<ZepLinearShot>(); s->BulletSpeed = 0; return s; }},
        {"Cannot shot because BulletNum or BulletSpeed is not set.",  // the sweep would divide by zero
         [&] { auto* s = MakeShot<ZepMyWaveBullet>(); s->NumBulletBeforeTurn = 0; return s; }},
        {"Cannot shot because BulletNum or RandomSpeedMin or RandomSpeedMax is not set.",
         [&] { auto* s = MakeShot<ZepMyWaveXaoXot2>(); s->RandomSpeedMax = 0; return s; }},
        {"Cannot shot because TargetTransform is not set.",
         [&] { auto* s = MakeShot<ZepNwayLockOnShot>(); s->target.TargetTagName = "Nobody"; return s; }},
        {"Cannot shot because BulletSpeed or PaintDataText is not set.", [&] { return MakeShot<ZepPaintShot>(); }},
        {"Cannot load paint data because PaintDataText file is empty.",
         [&] { auto* s = MakeShot<ZepPaintShot>(); s->PaintDataText.SetPath("Test/Paint/Empty"); return s; }},
        {"Cannot generate a bullet because BulletPrefab is not set.",
         [&] { auto* s = MakeShot<ZepCircleShot>(); s->BulletPrefab = nullptr; return s; }},
    };
    for (const Case& c : cases) {
        engine::Console::ClearLines();
        ZepBaseShot* shot = c.make();
        shot->Shot();
        Step();
        // The whole list is compared, so a second warning fails as well as a wrong one.
        EXPECT_EQ(Lines(LogLevel::Warning), std::vector<std::string>{c.warning}) << c.warning;
        EXPECT_TRUE(Live().empty()) << c.warning;
        EXPECT_FALSE(shot->Shooting) << c.warning;
    }
}

TEST_F(ZepGeometryTest, AControllerGoesOnPastAShotThatCannotFire) {
    auto* ctrl = MakeWith<ZepShotCtrl>("ctrl");
    ctrl->StartOnAwake = false;
    auto* empty = ctrl->gameObject()->AddComponent<ZepPaintShot>();
    empty->PaintDataText.SetPath("Test/Paint/Empty");
    auto* fan = ctrl->gameObject()->AddComponent<ZepNwayShot>();
    fan->BulletPrefab = bulletTemplate;
    fan->BulletNum = 5;
    ctrl->ShotList = {{empty, 0.1f}, {fan, 0.1f}};
    ctrl->StartShotRoutine();
    // Ten frames are about 0.167 s: past the 0.1 s of the first entry, so the fan has had its
    // turn.
    Step(10);
    EXPECT_EQ(Live().size(), 5u);
}

TEST_F(ZepGeometryTest, AnEvenSpreadOfFewerThanFourBulletsGivesEachItsOwnQuarter) {
    auto* s = MakeShot<ZepRandomShot>();
    s->BulletNum = 3;
    s->RandomRangeSize = 40;  // quarters of 10 degrees from 160
    s->RandomDelayMax = 0;
    s->EvenlyDistribute = true;
    s->Shot();
    std::vector<float> headings = Headings();
    ASSERT_EQ(headings.size(), 3u);
    std::sort(headings.begin(), headings.end());
    // Sorted, the bullets must lie in 160 to 170, 170 to 180 and 180 to 190; the last quarter
    // stays empty.
    for (int q = 0; q < 3; ++q) {
        EXPECT_GE(headings[q], 160.0f + 10.0f * q - 1e-3f) << q;
        EXPECT_LE(headings[q], 170.0f + 10.0f * q + 1e-3f) << q;
    }
}

}  // namespace
