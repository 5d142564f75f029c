/*
 * Keeps a list of the existing cameras and converts points between world, viewport and screen
 * space for an orthographic view. Constructors add to the list and the destructor removes, so its
 * raw pointers stay valid; main and allCameras filter it through Live. Screen and world
 * conversions meet in viewport space, where the view spans 0 to 1 on each axis. Pixel sizes come
 * from the target texture if there is one, otherwise from the shared screen size.
 */
#include "engine/render/camera.h"

#include <algorithm>

namespace engine {

namespace {
int g_screenWidth = 540;
int g_screenHeight = 960;
std::uint64_t g_cameraSerial = 0;

// Built on first use, so a camera constructed during static initialisation still finds it ready.
std::vector<Camera*>& CameraList() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// The game object is tested first because the last term dereferences it. Cameras in the Prototypes
// scene are listed but do not count as live.
bool Live(const Camera* c) {
    return c->gameObject() != nullptr && !c->IsDestroyed() && c->isActiveAndEnabled() &&
           c->gameObject()->scene() != Scene::Prototypes();
}
}  // namespace

namespace Screen {
int width() {
    return g_screenWidth;
}
int height() {
    return g_screenHeight;
}
// The minimum of 1 keeps divisions by the screen size from dividing by zero.
void detail::SetSize(int width, int height) {
    g_screenWidth = std::max(1, width);
    g_screenHeight = std::max(1, height);
}
}  // namespace Screen

const std::vector<Camera*>& detail::AllCameraObjects() {
    return CameraList();
}

Camera::Camera() : serial_(++g_cameraSerial) {
    CameraList().push_back(this);
}

// A copy needs its own serial and list entry. Members are copied by hand, so a new setting has to
// be added here too.
Camera::Camera(const Camera& other)
    : Behaviour(other),
      orthographicSize_(other.orthographicSize_),
      aspectOverride_(other.aspectOverride_),
      depth_(other.depth_),
      cullingMask_(other.cullingMask_),
      backgroundColor_(other.backgroundColor_),
      clearFlags_(other.clearFlags_),
      targetTexture_(other.targetTexture_),
      serial_(++g_cameraSerial) {
    CameraList().push_back(this);
}

Camera::~Camera() {
    auto& list = CameraList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int Camera::pixelWidth() const {
    return targetTexture_ ? targetTexture_->width() : Screen::width();
}
int Camera::pixelHeight() const {
    return targetTexture_ ? targetTexture_->height() : Screen::height();
}

// Only a positive override counts; otherwise 540 by 960 pixels gives 0.5625.
float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    return float(pixelWidth()) / float(pixelHeight());
}

AffineMatrix Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    if (t == nullptr) return AffineMatrix{};
    // Uses unit scale in place of the transform's own, so scaling the object does not zoom the
    // view.
    return AffineMatrix::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 c = worldToCameraMatrix().MultiplyPoint(world);
    // The orthographic size is half the view's height: at size 5, a point 2.5 above the camera
    // gets y = 2.5 / 10 + 0.5 = 0.75.
    const float halfH = orthographicSize_;
    const float halfW = orthographicSize_ * aspect();
    if (halfH == 0.0f || halfW == 0.0f) return {0.5f, 0.5f, c.z};
    return {c.x / (2.0f * halfW) + 0.5f, c.y / (2.0f * halfH) + 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const float halfH = orthographicSize_;
    const float halfW = orthographicSize_ * aspect();
    const Vector3 c((viewport.x - 0.5f) * 2.0f * halfW, (viewport.y - 0.5f) * 2.0f * halfH,
                    viewport.z);
    const Transform* t = transform();
    if (t == nullptr) return c;
    return AffineMatrix::TRS(t->position(), t->rotation(), Vector3::one()).MultiplyPoint(c);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    return {screen.x / float(pixelWidth()), screen.y / float(pixelHeight()), screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * float(pixelWidth()), viewport.y * float(pixelHeight()), viewport.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Bounding box of the four view corners, so it is larger than the view itself when the camera is
// rolled.
Rect Camera::WorldViewRect() const {
    Vector2 lo(0, 0), hi(0, 0);
    bool first = true;
    for (float vx : {0.0f, 1.0f}) {
        for (float vy : {0.0f, 1.0f}) {
            const Vector3 w = ViewportToWorldPoint({vx, vy, 0.0f});
            // Seeding from the first corner keeps the world origin out of the box.
            if (first) {
                lo = hi = Vector2(w.x, w.y);
                first = false;
            } else {
                lo = Vector2(std::min(lo.x, w.x), std::min(lo.y, w.y));
                hi = Vector2(std::max(hi.x, w.x), std::max(hi.y, w.y));
            }
        }
    }
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

Camera* Camera::main() {
    for (Camera* c : CameraList()) {
        if (Live(c) && c->gameObject()->CompareTag("MainCamera")) return c;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : CameraList()) {
        if (Live(c)) out.push_back(c);
    }
    // Lower depth comes first, and the stable sort keeps construction order among equals.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth_ < b->depth_; });
    return out;
}

void Camera::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("orthographicSize", orthographicSize_);
    // Visits the override, not the computed ratio.
    v("aspect", aspectOverride_);
    v("depth", depth_);
    v("cullingMask", cullingMask_);
    v("backgroundColor", backgroundColor_);
    v("clearFlags", clearFlags_);
}

}  // namespace engine
