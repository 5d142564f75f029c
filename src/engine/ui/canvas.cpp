/*
 * Places root canvases on the screen or in the world and turns the graphics under them into
 * batches for the renderer. Each pass starts from the list of enabled canvases, which OnEnable and
 * OnDisable maintain, and narrows it to live roots. Placement sets scale and size first, then
 * layout runs, then drawing walks the tree, collecting graphics with their group alpha and clip
 * rectangle. Meshes are clipped in canvas space, moved to world space and appended to pooled batch
 * components. Nested canvases are walked as part of their root and get no batches of their own.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

namespace engine {

namespace {

// Number of canvases awakened so far. It is raised before use, so serials start at 1 and a later
// canvas has a higher one.
std::uint64_t g_canvasSerial = 0;

// The triangles one run of graphics sharing a texture and material hands to the render
// module. The canvas keeps a pool of these on its own object and fills them each frame.
class CanvasBatch : public Renderer {
    ENGINE_BEHAVIOUR(CanvasBatch, Renderer)

public:
    CanvasBatch() = default;
    CanvasBatch(const CanvasBatch&) = default;

    DrawGeometry geometry;
    TexturePtr texture;
    Bounds worldBounds;
    // Set while the batch holds geometry of the current frame. Batches left over from a frame with
    // more runs stay in the pool with this false, and BuildGeometry then reports nothing to draw.
    bool used = false;

    Bounds bounds() const override { return worldBounds; }
    bool BuildGeometry(DrawGeometry& out) const override {
        if (!used || geometry.indices.empty()) return false;
        // Hands out a plain pointer; the batch's own TexturePtr keeps the texture alive until the
        // next Draw resets it.
        out.texture = texture.get();
        out.vertices = geometry.vertices;
        out.indices = geometry.indices;
        return true;
    }
    // Never "visible": the canvas's behaviours get no visibility messages from the UI.
    bool hasContent() const override { return false; }
};

// An overlay canvas ignores its worldCamera and uses the main camera. The result can be null when
// there is no main camera, so callers have to test it.
Camera* CameraFor(const Canvas& c) {
    if (Camera* cam = c.worldCamera.get()) {
        if (c.renderMode != RenderMode::ScreenSpaceOverlay) return cam;
    }
    return Camera::main();
}

// Canvases switched on, so the per-frame passes never search the scene for them.
std::vector<Canvas*>& EnabledCanvases() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// The enabled list may hold canvases that must not be laid out or drawn, such as those in the
// prototype scene, so every pass filters through this test.
bool IsLiveCanvas(const Canvas* c) {
    const GameObject* go = c->gameObject();
    return go != nullptr && !c->IsDestroyed() && c->isActiveAndEnabled() &&
           go->scene() != Scene::Prototypes();
}

// Sutherland-Hodgman against one edge of an axis-aligned rectangle.
struct ClipVertex {
    Vector2 p;
    Vector2 uv;
    Vector2 local;  // 0..1 over the graphic's rectangle
    Color color;
};
using Polygon = std::vector<ClipVertex>;

// Position, texture coordinates, rectangle position and colour all move by the same t, so a vertex
// made by a cut continues the triangle's gradients without a visible jump.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    return {Vector2(a.p.x + (b.p.x - a.p.x) * t, a.p.y + (b.p.y - a.p.y) * t),
            Vector2(a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t),
            Vector2(a.local.x + (b.local.x - a.local.x) * t, a.local.y + (b.local.y - a.local.y) * t),
            Color::LerpUnclamped(a.color, b.color, t)};
}

// Keeps the part of the polygon on one side of a line; axis is 0 for x and 1 for y. da and db are
// signed distances, zero or more meaning inside. Example with bound 10 and keepGreater: a.x = 4
// and b.x = 14 give da = -6 and db = 4, so t = -6 / -10 = 0.6 and the new vertex lies at x = 10.
// The division cannot be by zero, because it happens only when one distance is negative and the
// other is not.
void ClipEdge(const Polygon& in, Polygon& out, int axis, float bound, bool keepGreater) {
    out.clear();
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ClipVertex& a = in[i];
        const ClipVertex& b = in[(i + 1) % n];
        const float da = keepGreater ? a.p[axis] - bound : bound - a.p[axis];
        const float db = keepGreater ? b.p[axis] - bound : bound - b.p[axis];
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) out.push_back(Lerp(a, b, da / (da - db)));
    }
}

// The passes swap source and target, so their number must stay even for the result to end up in
// poly. Each edge can add one vertex to a convex shape, so a triangle leaves with at most 7, or
// with none when it lies wholly outside.
void ClipToRect(Polygon& poly, const Rect& r) {
    Polygon tmp;
    ClipEdge(poly, tmp, 0, r.xMin(), true);
    ClipEdge(tmp, poly, 0, r.xMax(), false);
    ClipEdge(poly, tmp, 1, r.yMin(), true);
    ClipEdge(tmp, poly, 1, r.yMax(), false);
}

}  // namespace

// Builds a root canvas's batches for this frame.
struct CanvasDrawing {
    static void Draw(Canvas& canvas) {
        std::vector<CanvasBatch*> pool = canvas.GetComponents<CanvasBatch>();
        // Emptying the whole pool before anything else means that a canvas which returns early, or
        // needs fewer batches than last frame, leaves no old triangles behind.
        for (CanvasBatch* b : pool) {
            b->used = false;
            b->geometry.Clear();
            b->texture.reset();
        }
        std::vector<ui::detail::GraphicEntry> entries;
        ui::detail::CollectGraphics(&canvas, entries);
        RectTransform* crt = canvas.rectTransform();
        if (crt == nullptr) return;
        const AffineMatrix toWorld = crt->localToWorldMatrix();
        MeshContext context;
        context.pixelScale = ui::detail::PixelScale(&canvas);
        const int layer = canvas.drawLayerID();
        const int order = canvas.drawOrder();

        std::size_t used = 0;
        CanvasBatch* current = nullptr;
        const Texture* currentTexture = nullptr;
        const Material* currentMaterial = nullptr;
        UIMesh mesh;
        Polygon poly;
        Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
        // Stores the bounds gathered for the current batch and resets them for the next one. It
        // has to run before `current` changes and once more after the loop, or a batch would keep
        // the bounds of an earlier frame.
        auto finish = [&] {
            if (current == nullptr) return;
            current->worldBounds.SetMinMax(lo, hi);
            lo = Vector3(1e30f, 1e30f, 1e30f);
            hi = Vector3(-1e30f, -1e30f, -1e30f);
        };
        for (const ui::detail::GraphicEntry& e : entries) {
            mesh.Clear();
            // Invisible and empty graphics are skipped before the batch test, so they do not split
            // a run of graphics that share a texture.
            if (e.alpha <= 0.0f) continue;
            if (!e.graphic->PopulateMesh(mesh, context) || mesh.indices.empty()) continue;
            const MaterialPtr& material =
                e.graphic->material() ? e.graphic->material() : Materials::Default();
            // Only neighbours in hierarchy order are merged. Textures A, B, A make three batches;
            // joining the two A runs would draw the last graphic below the middle one. The null
            // test on `current` covers a first graphic without a texture, which would otherwise
            // look like a match.
            if (current == nullptr || currentTexture != mesh.texture.get() ||
                currentMaterial != material.get()) {
                finish();
                // The pool grows only when every batch is taken. The new component stays on the
                // canvas object, so GetComponents finds it again next frame.
                if (used == pool.size()) {
                    pool.push_back(canvas.gameObject()->AddComponent<CanvasBatch>());
                }
                current = pool[used++];
                current->used = true;
                current->texture = mesh.texture;
                current->SetSharedMaterial(material);
                current->SetSortingLayerID(layer);
                current->SetSortingOrder(order);
                currentTexture = mesh.texture.get();
                currentMaterial = material.get();
            }
            // Vertices go through canvas space instead of straight to the world, because the clip
            // rectangles from Collect are expressed there.
            const AffineMatrix toCanvas = ui::detail::GraphicToCanvas(&canvas, e.graphic);
            Color mul = e.graphic->tintColor();
            mul.a *= e.alpha;
            // Effects that sweep across a shape read positions over the graphic's rectangle,
            // not its texture coordinates, which for an atlas sprite cover a small part of a
            // page.
            const Rect box = e.graphic->rectTransform() ? e.graphic->rectTransform()->rect() : Rect();
            // Maps a point in the graphic's rectangle to 0..1: with box.x = -50 and width 100, x =
            // 25 gives 0.75. A side of zero length answers 0 instead of dividing by zero.
            auto over = [&box](Vector2 p) {
                return Vector2(box.width != 0 ? (p.x - box.x) / box.width : 0.0f,
                               box.height != 0 ? (p.y - box.y) / box.height : 0.0f);
            };
            DrawGeometry& g = current->geometry;
            for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
                poly.clear();
                for (int k = 0; k < 3; ++k) {
                    const UIVertex& v = mesh.vertices[mesh.indices[t + k]];
                    const Vector3 p =
                        toCanvas.MultiplyPoint(Vector3(v.position.x, v.position.y, 0));
                    poly.push_back({Vector2(p.x, p.y), v.uv, over(v.position), v.color * mul});
                }
                if (e.hasClip) {
                    ClipToRect(poly, e.clip);
                    if (poly.size() < 3) continue;
                }
                // Indices count from the start of the batch, which may already hold other
                // graphics, so the offset is taken before this polygon's vertices are added.
                const auto base = static_cast<std::uint32_t>(g.vertices.size());
                for (const ClipVertex& cv : poly) {
                    DrawVertex dv;
                    dv.position = toWorld.MultiplyPoint(Vector3(cv.p.x, cv.p.y, 0));
                    dv.uv = cv.uv;
                    dv.color = cv.color;
                    dv.local = cv.local;
                    lo = Vector3::Min(lo, dv.position);
                    hi = Vector3::Max(hi, dv.position);
                    g.vertices.push_back(dv);
                }
                // A clipped triangle is still convex, so a fan from its first vertex fills it.
                // Four vertices with base 8 give the triangles 8, 9, 10 and 8, 10, 11.
                for (std::uint32_t k = 1; k + 1 < poly.size(); ++k) {
                    g.indices.push_back(base);
                    g.indices.push_back(base + k);
                    g.indices.push_back(base + k + 1);
                }
            }
        }
        finish();
    }
};

// ---- Canvas

void Canvas::Awake() {
    serial_ = ++g_canvasSerial;
    // Without a RectTransform, UpdatePlacement and Draw both return early and the canvas would
    // never show.
    if (rectTransform() == nullptr) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    std::vector<Canvas*>& v = EnabledCanvases();
    // The search keeps a canvas from being listed twice, which would lay it out and draw it twice
    // a frame.
    if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

void Canvas::OnDisable() {
    std::vector<Canvas*>& v = EnabledCanvases();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Canvas::SetSortingLayerName(std::string_view name) {
    const int id = SortingLayer::NameToID(name);
    if (id < 0) {
        Debug::LogWarning("Canvas '" + this->name() + "': unknown sorting layer '" +
                          std::string(name) + "'");
        return;
    }
    sortingLayerID_ = id;
}

RectTransform* Canvas::rectTransform() const {
    return gameObject() ? dynamic_cast<RectTransform*>(gameObject()->transform()) : nullptr;
}

bool Canvas::isRootCanvas() const {
    const Transform* p = transform() ? transform()->parent() : nullptr;
    return p == nullptr || p->gameObject()->GetComponentInParent<Canvas>() == nullptr;
}

// Walks to the top without stopping at the first canvas found, so the outermost active one wins. A
// canvas with none above it answers itself.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform() ? transform()->parent() : nullptr; t != nullptr;
         t = t->parent()) {
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) {
            if (c->isActiveAndEnabled()) root = c;
        }
    }
    return root;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    return CameraFor(*root);
}

// An overlay takes the last layer name as the top layer and leaves sortingLayerID_ untouched, so
// the chosen layer applies again when the render mode changes.
int Canvas::drawLayerID() const {
    if (renderMode == RenderMode::ScreenSpaceOverlay) {
        const std::vector<std::string> names = SortingLayer::Names();
        return names.empty() ? 0 : SortingLayer::NameToID(names.back());
    }
    return sortingLayerID_;
}

int Canvas::drawOrder() const {
    // Overlays go above every order a renderer of the top layer is likely to use.
    return renderMode == RenderMode::ScreenSpaceOverlay ? 1000000 + sortingOrder : sortingOrder;
}

// Sizes a screen space root in canvas units and scales it so that it fills the view. Example: a
// 1080x1920 view with a 540x960 reference gives s = 2 and a size of 540x960. World space canvases
// keep their transform and only have their scale factor set to 1.
void Canvas::UpdatePlacement() {
    RectTransform* rt = rectTransform();
    if (rt == nullptr) return;
    if (renderMode == RenderMode::WorldSpace) {
        scaleFactor_ = 1.0f;
        return;
    }
    Camera* cam = CameraFor(*this);
    const float w = float(cam ? cam->pixelWidth() : Screen::width());
    const float h = float(cam ? cam->pixelHeight() : Screen::height());
    // A view without area, such as a minimised window, would give a zero or infinite scale, so the
    // last placement is kept.
    if (w <= 0 || h <= 0) return;
    float s = scaleFactorSetting;
    if (scaleMode == CanvasScaleMode::ScaleWithScreenSize && referenceResolution.x > 0 &&
        referenceResolution.y > 0) {
        // Blending logarithms treats doubling and halving as equal steps. For 1080x2400 against
        // 540x960 the ratios are 2 and 2.5: a match of 0 gives s = 2, a match of 1 gives s = 2.5,
        // and 0.5 gives their geometric mean, about 2.24.
        const float lw = std::log2(w / referenceResolution.x);
        const float lh = std::log2(h / referenceResolution.y);
        s = std::exp2(lw + (lh - lw) * Mathf::Clamp01(matchWidthOrHeight));
    }
    // Written as a negated comparison so that NaN is caught too. The divisions by s below need a
    // positive, finite value.
    if (!(s > 0.0f) || !std::isfinite(s)) s = 1.0f;
    scaleFactor_ = s;
    const Vector2 size(w / s, h / s);
    // Each setter is called only when its value differs, so a canvas that has not moved does not
    // touch its transform every frame.
    if (!rt->anchorMin().Equals(Vector2::zero())) rt->SetAnchorMin(Vector2::zero());
    if (!rt->anchorMax().Equals(Vector2::zero())) rt->SetAnchorMax(Vector2::zero());
    if (!rt->pivot().Equals(Vector2(0.5f, 0.5f))) rt->SetPivot(Vector2(0.5f, 0.5f));
    if (!rt->sizeDelta().Equals(size)) rt->SetSizeDelta(size);
    Vector3 position;
    Quaternion rotation;
    float scale = s;
    if (cam != nullptr) {
        Transform* ct = cam->transform();
        rotation = ct->rotation();
        position = ct->position() + ct->forward() * planeDistance;
        // An orthographic view is twice orthographicSize high in world units, so this converts
        // pixels to world units. With size 5, h = 1920 and s = 2 the scale is about 0.0104, and
        // 960 canvas units cover exactly 10 world units.
        scale = s * (2.0f * cam->orthographicSize() / h);
    } else {
        // With no camera, one world unit is one pixel and the centred pivot goes to the middle of
        // the screen.
        position = Vector3(w * 0.5f, h * 0.5f, 0.0f);
    }
    if (!rt->position().Equals(position) || !(rt->rotation() == rotation)) {
        rt->SetPositionAndRotation(position, rotation);
    }
    const Vector3 ls(scale, scale, scale);
    if (!rt->localScale().Equals(ls)) rt->SetLocalScale(ls);
}

std::vector<Canvas*> Canvas::RootCanvasesTopmostFirst() {
    std::vector<Canvas*> roots;
    for (Canvas* c : EnabledCanvases()) {
        if (IsLiveCanvas(c) && c->isRootCanvas()) roots.push_back(c);
    }
    // Layers are compared by their sorting value, not by id. The later serial wins a full tie, so
    // the order does not depend on when canvases were enabled.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        const int la = SortingLayer::GetLayerValueFromID(a->drawLayerID());
        const int lb = SortingLayer::GetLayerValueFromID(b->drawLayerID());
        if (la != lb) return la > lb;
        if (a->drawOrder() != b->drawOrder()) return a->drawOrder() > b->drawOrder();
        return a->serial() > b->serial();
    });
    return roots;
}

void Canvas::ForceUpdateCanvases() {
    // The loop runs over a copy of the list, so canvases switched on or off during layout do not
    // disturb it. Placement comes first because layout divides up the size it sets.
    for (Canvas* c : RootCanvasesTopmostFirst()) {
        c->UpdatePlacement();
        ui::LayoutTree(c->rectTransform());
    }
}

void Canvas::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("renderMode", renderMode);
    v("worldCamera", worldCamera);
    v("planeDistance", planeDistance);
    // The layer is stored as an id but visited by name. The name goes through a local string, and
    // the setter runs only if the visitor changed it, so a visitor that merely reads has no
    // effect.
    std::string layer = sortingLayerName();
    v("sortingLayerName", layer);
    if (layer != sortingLayerName()) SetSortingLayerName(layer);
    v("sortingOrder", sortingOrder);
    v("scaleMode", scaleMode);
    v("referenceResolution", referenceResolution);
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("scaleFactor", scaleFactorSetting);
}

void CanvasGroup::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("alpha", alpha);
    v("interactable", interactable);
    v("blocksRaycasts", blocksRaycasts);
    v("ignoreParentGroups", ignoreParentGroups);
}

void Mask::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("showMaskGraphic", showMaskGraphic);
}

namespace ui {

namespace {
// Visits active groups from the object upwards. A group with ignoreParentGroups ends the walk only
// after its whole object is done, so other groups beside it still count. A null object visits
// nothing, which leaves callers with alpha 1 or true.
template <class F>
void ForGroupsUp(const GameObject* object, F&& fn) {
    for (const Transform* t = object ? object->transform() : nullptr; t != nullptr;
         t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            fn(*g);
            if (g->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float GroupAlpha(const GameObject* object) {
    float a = 1.0f;
    ForGroupsUp(object, [&](CanvasGroup& g) { a *= g.alpha; });
    return a;
}
bool GroupsAllowInteraction(const GameObject* object) {
    bool ok = true;
    ForGroupsUp(object, [&](CanvasGroup& g) { ok = ok && g.interactable; });
    return ok;
}
bool GroupsBlockRaycasts(const GameObject* object) {
    bool ok = true;
    ForGroupsUp(object, [&](CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

void LayoutCanvases() { Canvas::ForceUpdateCanvases(); }

void ProcessEvents() {
    if (EventSystem* es = EventSystem::current()) es->Process();
}

void DrawCanvases() {
    // Layout runs again here so that changes made since the last layout, for example by event
    // handlers, show in this frame.
    Canvas::ForceUpdateCanvases();
    for (Canvas* c : Canvas::RootCanvasesTopmostFirst()) CanvasDrawing::Draw(*c);
}


namespace detail {

namespace {

// What a component is to the tree walk. A property of its class, so it is worked out once
// per class (by type_info address) instead of with several casts per component per walk.
enum PartKind : std::uint8_t {
    kOther = 0,
    kGraphic = 1,
    kCanvasGroup = 2,
    kMask = 4,
    kRectMask = 8,
};

std::uint8_t KindOf(const Component* c) {
    static std::unordered_map<const std::type_info*, std::uint8_t> kinds;
    // typeid on the dereferenced pointer gives the dynamic class, so a class derived from Graphic
    // gets its own entry, worked out by the casts below on first sight.
    const std::type_info* type = &typeid(*c);
    const auto it = kinds.find(type);
    if (it != kinds.end()) return it->second;
    std::uint8_t kind = kOther;
    if (dynamic_cast<const Graphic*>(c)) kind |= kGraphic;
    if (dynamic_cast<const CanvasGroup*>(c)) kind |= kCanvasGroup;
    if (dynamic_cast<const Mask*>(c)) kind |= kMask;
    if (dynamic_cast<const RectMask2D*>(c)) kind |= kRectMask;
    kinds.emplace(type, kind);
    return kind;
}

// Depth-first walk that emits graphics in drawing order, a parent before its children. Alpha,
// blocking and clip are passed by value, so what one object changes reaches its own subtree but
// not its siblings. An inactive object ends the walk for everything below it.
void Collect(GameObject* go, float alpha, bool blocks, bool hasClip, Rect clip,
             const AffineMatrix& canvasInv, std::vector<GraphicEntry>& out) {
    if (!go->activeInHierarchy()) return;
    const Transform* own = go->transform();
    std::uint8_t kinds = kOther;
    bool hideGraphics = false;  // a mask that does not show its own graphic
    bool clipsChildren = false;
    // Groups and masks are read in a pass of their own before any graphic is emitted, so their
    // place among the components does not matter.
    for (std::size_t i = 0; i < go->componentCount(); ++i) {
        const Component* c = go->componentAt(i);
        if (c == own) continue;
        const std::uint8_t kind = KindOf(c);
        kinds |= kind;
        if (kind & kCanvasGroup) {
            const auto* g = static_cast<const CanvasGroup*>(c);
            if (!g->isActiveAndEnabled()) continue;
            if (g->ignoreParentGroups) {
                // Replaces the inherited values instead of combining them. Under a parent alpha of
                // 0.5, a group at 0.8 gives 0.4, or 0.8 when it ignores its parents.
                alpha = g->alpha;
                blocks = g->blocksRaycasts;
            } else {
                alpha *= g->alpha;
                blocks = blocks && g->blocksRaycasts;
            }
        }
        if (kind & (kMask | kRectMask)) {
            const auto* m = static_cast<const Behaviour*>(c);
            if (!m->isActiveAndEnabled()) continue;
            clipsChildren = true;
            if (kind & kMask) hideGraphics = !static_cast<const Mask*>(c)->showMaskGraphic;
        }
    }
    if ((kinds & kGraphic) && !hideGraphics) {
        for (std::size_t i = 0; i < go->componentCount(); ++i) {
            Component* c = go->componentAt(i);
            if (c == own || !(KindOf(c) & kGraphic)) continue;
            auto* g = static_cast<Graphic*>(c);
            // The entry takes the clip inherited from above. The object's own mask is applied
            // further down, so it cuts the children but not this graphic.
            if (g->isActiveAndEnabled()) out.push_back({g, alpha, blocks, hasClip, clip});
        }
    }
    if (clipsChildren) {
        if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) {
            // The clip is the axis-aligned box around the mask's corners in canvas space. A
            // 100x100 mask turned by 45 degrees therefore clips to about 141x141.
            const AffineMatrix m = canvasInv * rt->localToWorldMatrix();
            const auto corners = rt->GetLocalCorners();
            Vector2 lo(1e30f, 1e30f), hi(-1e30f, -1e30f);
            for (const Vector3& c : corners) {
                const Vector3 p = m.MultiplyPoint(c);
                lo = Vector2::Min(lo, Vector2(p.x, p.y));
                hi = Vector2::Max(hi, Vector2(p.x, p.y));
            }
            Rect own = Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
            // Nested masks intersect: 0..100 with 80..150 leaves 80..100. Rectangles that do not
            // meet would come out with a negative size, which is set to 0.
            if (hasClip) {
                own = Rect::MinMaxRect(
                    std::max(own.xMin(), clip.xMin()), std::max(own.yMin(), clip.yMin()),
                    std::min(own.xMax(), clip.xMax()), std::min(own.yMax(), clip.yMax()));
                if (own.width < 0) own.width = 0;
                if (own.height < 0) own.height = 0;
            }
            clip = own;
            hasClip = true;
        }
    }
    for (Transform* child : go->transform()->children()) {
        Collect(child->gameObject(), alpha, blocks, hasClip, clip, canvasInv, out);
    }
}
}  // namespace

void CollectGraphics(Canvas* root, std::vector<GraphicEntry>& out) {
    out.clear();
    if (root == nullptr || root->transform() == nullptr) return;
    // The walk starts with full alpha, raycasts blocked and no clip. The inverse canvas matrix is
    // computed once here and shared by every mask.
    Collect(root->gameObject(), 1.0f, true, false, Rect(), root->transform()->worldToLocalMatrix(),
            out);
}

AffineMatrix GraphicToCanvas(const Canvas* root, const Graphic* graphic) {
    return root->transform()->worldToLocalMatrix() * graphic->transform()->localToWorldMatrix();
}

// Gives screen pixels per canvas unit, for meshes that depend on resolution. For a world space
// canvas with scale 0.01, a view 1920 pixels high and orthographicSize 5, it is 0.01 * 1920 / 10 =
// 1.92. Without a usable camera the world scale alone is returned; fabs keeps a flipped canvas
// positive.
float PixelScale(const Canvas* root) {
    if (root->renderMode != RenderMode::WorldSpace) return root->scaleFactor();
    const Camera* cam = root->eventCamera();
    const float worldScale = root->transform()->lossyScale().y;
    if (cam == nullptr || cam->orthographicSize() <= 0.0f) return std::fabs(worldScale);
    return std::fabs(worldScale) * float(cam->pixelHeight()) / (2.0f * cam->orthographicSize());
}

}  // namespace detail
}  // namespace ui

}  // namespace engine
