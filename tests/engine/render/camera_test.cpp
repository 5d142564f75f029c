// Conversions between world, viewport and screen points, aspect, and the main camera.
#include "render_fixture.h"

namespace engine {
namespace {

using testing::RenderFixture;

::testing::AssertionResult Close(Vector3 a, Vector3 b) {
    // The tolerance applies to x, y and z separately, and absorbs rounding from the matrix work. A
    // NaN fails, since a comparison with it is false.
    if (std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f &&
        std::fabs(a.z - b.z) < 1e-3f) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a.ToString() << " != " << b.ToString();
}

class RenderCameraTest : public RenderFixture {};

TEST_F(RenderCameraTest, ConversionsOfAnOffsetCamera) {
    Camera* camera = MakeMainCamera();
    camera->transform()->SetPosition({2, 3, -10});  // view x -3..7, y -2..8 on a 100 x 100 screen
    // The view is 10 units across 100 pixels, so 10 pixels to a unit. The result's z is the
    // distance in front of the camera: 0 - (-10) = 10.
    EXPECT_TRUE(Close(camera->WorldToScreenPoint({2, 3, 0}), {50, 50, 10}));
    EXPECT_TRUE(Close(camera->WorldToScreenPoint({-3, -2, 5}), {0, 0, 15}));
    EXPECT_TRUE(Close(camera->WorldToViewportPoint({7, 8, 0}), {1, 1, 10}));
    EXPECT_TRUE(Close(camera->ScreenToWorldPoint({0, 0, 10}), {-3, -2, 0}));
    // A z of 0 is the camera's own plane, so the point comes back at world z -10.
    EXPECT_TRUE(Close(camera->ScreenToWorldPoint({100, 50, 0}), {7, 3, -10}));
    EXPECT_TRUE(Close(camera->ViewportToWorldPoint({0.5f, 0.5f, 0}), {2, 3, -10}));
    EXPECT_TRUE(Close(camera->ScreenToViewportPoint({25, 75, 3}), {0.25f, 0.75f, 3}));
    EXPECT_TRUE(Close(camera->ViewportToScreenPoint({0.25f, 0.75f, 3}), {25, 75, 3}));
    // The round trip must also hold for points outside the view, such as y = -7.
    for (Vector3 p : {Vector3(1.25f, -7, 2), Vector3(100, 40, -3), Vector3(0, 0, 0)}) {
        EXPECT_TRUE(Close(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p));
        EXPECT_TRUE(Close(camera->ViewportToWorldPoint(camera->WorldToViewportPoint(p)), p));
    }
    const Rect view = camera->WorldViewRect();
    EXPECT_FLOAT_EQ(view.xMin(), -3);
    EXPECT_FLOAT_EQ(view.yMax(), 8);
}

TEST_F(RenderCameraTest, AspectComesFromTheTargetUnlessSet) {
    Camera* camera = MakeMainCamera();
    EXPECT_FLOAT_EQ(camera->aspect(), 1.0f);
    camera->SetTargetTexture(std::make_shared<RenderTexture>(200, 100));
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
    EXPECT_EQ(camera->pixelWidth(), 200);
    // The height stays at 10 units and the width follows the aspect, so the top right corner is 5
    // * 2 = 10 across and 5 up.
    EXPECT_TRUE(Close(camera->ViewportToWorldPoint({1, 1, 10}), {10, 5, 0}));
    camera->SetAspect(0.5f);
    // A set aspect overrides the target's: 5 * 0.5 = 2.5 across, with the height unchanged.
    EXPECT_TRUE(Close(camera->ViewportToWorldPoint({1, 1, 10}), {2.5f, 5, 0}));
    camera->ResetAspect();
    EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
}

TEST_F(RenderCameraTest, RotatedCameraTurnsTheView) {
    Camera* camera = MakeMainCamera();
    camera->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
    // The camera's right now points up the world's y axis.
    EXPECT_TRUE(Close(camera->WorldToViewportPoint({0, 5, 0}), {1, 0.5f, 10}));
    // The camera's up now points along the world's negative x axis, so the top middle of the view
    // is 5 units that way.
    EXPECT_TRUE(Close(camera->ViewportToWorldPoint({0.5f, 1, 10}), {-5, 0, 0}));
}

TEST_F(RenderCameraTest, MainCameraIsTheFirstLiveOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* other = MakeWith<Camera>("Other");
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeMainCamera();
    Camera* second = MakeMainCamera();
    EXPECT_EQ(Camera::main(), first);
    // Disabling the component and deactivating its object, as done to the second camera below,
    // both take a camera out of the choice.
    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    second->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    other->SetDepth(-1);
    // A negative depth does not hide a camera; the tagged two are absent because they are not
    // live.
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});
}

}  // namespace
}  // namespace engine
