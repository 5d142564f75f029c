#pragma once
// Orthographic cameras and the screen.
//
// A camera looks along its transform's forward axis (+z unrotated) from its position; the
// view is 2 * orthographicSize world units high and aspect times that wide. Screen points
// are pixels with the origin at the bottom-left of the camera's target (the screen, or its
// render texture); viewport points run from (0, 0) to (1, 1) over the same area. In every
// conversion z is the depth: the distance from the camera along its forward axis.
#include <memory>
#include <vector>

#include "engine/base/base.h"
#include "engine/object/object.h"
#include "engine/render/texture.h"

namespace engine {

// The size of the screen the backend draws to, in pixels (540 x 960 until a backend says).
namespace Screen {
int width();
int height();
namespace detail {
void SetSize(int width, int height);
}
}  // namespace Screen

enum class CameraClearFlags : std::uint8_t {
    SolidColor,  // fill with backgroundColor first
    Depth,       // draw over what earlier cameras drew
    Nothing,
};
template <>
struct EnumText<CameraClearFlags> {
    static constexpr EnumEntry<CameraClearFlags> entries[] = {
        {CameraClearFlags::SolidColor, "SolidColor"},
        {CameraClearFlags::Depth, "Depth"},
        {CameraClearFlags::Nothing, "Nothing"}};
};

class Camera : public Behaviour {
    ENGINE_BEHAVIOUR(Camera, Behaviour)

public:
    Camera();
    Camera(const Camera& other);
    ~Camera() override;

    // Half the view height in world units.
    float orthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float size) { orthographicSize_ = size; }
    bool orthographic() const { return true; }
    // Width over height: the target's unless set explicitly.
    float aspect() const;
    void SetAspect(float aspect) { aspectOverride_ = aspect; }
    void ResetAspect() { aspectOverride_ = 0.0f; }
    // Cameras draw in increasing depth, later ones over earlier ones.
    float depth() const { return depth_; }
    void SetDepth(float depth) { depth_ = depth; }
    // Bit per object layer; renderers on other layers are not drawn by this camera.
    int cullingMask() const { return cullingMask_; }
    void SetCullingMask(int mask) { cullingMask_ = mask; }
    Color backgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color color) { backgroundColor_ = color; }
    CameraClearFlags clearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags flags) { clearFlags_ = flags; }
    // Null: the camera draws to the screen.
    const RenderTexturePtr& targetTexture() const { return targetTexture_; }
    void SetTargetTexture(RenderTexturePtr texture) { targetTexture_ = std::move(texture); }

    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // The world-space box the camera sees (the bounding box of its view when rotated), as
    // min and max corners in x and y.
    Rect WorldViewRect() const;

    // The first enabled, active camera tagged "MainCamera" (in creation order), or null.
    static Camera* main();
    // Enabled, active cameras in drawing order (depth, then creation order).
    static std::vector<Camera*> allCameras();
    static int allCamerasCount() { return static_cast<int>(allCameras().size()); }

    void VisitFields(FieldVisitor& v) override;

    // Creation order, for stable ordering.
    std::uint64_t serial() const { return serial_; }
    // The world-to-camera transform without scale.
    AffineMatrix worldToCameraMatrix() const;

private:
    float orthographicSize_ = 5.0f;
    float aspectOverride_ = 0.0f;
    float depth_ = 0.0f;
    int cullingMask_ = -1;
    Color backgroundColor_ = Color(0.0f, 0.0f, 0.0f, 1.0f);
    CameraClearFlags clearFlags_ = CameraClearFlags::SolidColor;
    RenderTexturePtr targetTexture_;
    std::uint64_t serial_ = 0;
};

namespace detail {
// Every camera that exists (live or not), in creation order.
const std::vector<Camera*>& AllCameraObjects();
}  // namespace detail

}  // namespace engine
