#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/base/base.h"

namespace engine {

// ---- sorting layers

namespace {

struct LayerEntry {
    std::string name;
    int id;
};

std::vector<LayerEntry>& Layers() {
    static std::vector<LayerEntry> layers = {{"Default", 0}, {"GUI0", 1}, {"GUI", 2}};
    return layers;
}

std::vector<Renderer*>& RendererList() {
    static std::vector<Renderer*> renderers;
    return renderers;
}

std::uint64_t g_rendererSerial = 0;

}  // namespace

namespace SortingLayer {

int Add(std::string_view name) {
    if (const int existing = NameToID(name); existing >= 0) return existing;
    auto& layers = Layers();
    int id = 0;
    for (const auto& l : layers) id = std::max(id, l.id + 1);
    layers.push_back({std::string(name), id});
    return id;
}

int NameToID(std::string_view name) {
    for (const auto& l : Layers()) {
        if (l.name == name) return l.id;
    }
    return -1;
}

std::string IDToName(int id) {
    for (const auto& l : Layers()) {
        if (l.id == id) return l.name;
    }
    return {};
}

bool IsValid(int id) {
    return !IDToName(id).empty();
}

int GetLayerValueFromID(int id) {
    const auto& layers = Layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].id == id) return static_cast<int>(i);
    }
    return 0;
}

int GetLayerValueFromName(std::string_view name) {
    return GetLayerValueFromID(NameToID(name));
}

std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const auto& l : Layers()) out.push_back(l.name);
    return out;
}

}  // namespace SortingLayer

// ---- geometry

void DrawGeometry::AddQuad(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c,
                           const DrawVertex& d) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// ---- Renderer

const std::vector<Renderer*>& detail::AllRenderers() {
    return RendererList();
}

void detail::SwitchedOnList::CloseHoles() {
    std::size_t kept = 0;
    for (Renderer* r : renderers) {
        if (r == nullptr) continue;
        renderers[kept] = r;
        r->listIndex_ = kept++;
    }
    renderers.resize(kept);
    holes = 0;
}

detail::SwitchedOnList& detail::SwitchedOnRenderers() {
    static SwitchedOnList list;
    return list;
}

Renderer::Renderer() : serial_(++g_rendererSerial) {
    registryIndex_ = RendererList().size();
    RendererList().push_back(this);
    OnMaybeSwitchedOn();
}

void Renderer::OnMaybeSwitchedOn() {
    if (listIndex_ != kNotListed) return;
    std::vector<Renderer*>& list = detail::SwitchedOnRenderers().renderers;
    listIndex_ = list.size();
    list.push_back(this);
}

Renderer::Renderer(const Renderer& other)
    : Behaviour(other),
      sortingLayerID_(other.sortingLayerID_),
      sortingOrder_(other.sortingOrder_),
      serial_(++g_rendererSerial),
      clipRect_(other.clipRect_),
      material_(other.material_),
      ownsMaterial_(false),
      block_(other.block_ ? std::make_unique<MaterialPropertyBlock>(*other.block_) : nullptr) {
    // A copy of a renderer that had its own material gets its own again (a copy of it).
    if (other.ownsMaterial_ && other.material_.get()) {
        material_.Set(std::make_shared<Material>(*other.material_.get()));
        ownsMaterial_ = true;
    }
    registryIndex_ = RendererList().size();
    RendererList().push_back(this);
    OnMaybeSwitchedOn();
}

Renderer::~Renderer() {
    // Swap with the last entry: destroying many renderers stays linear.
    auto& list = RendererList();
    Renderer* last = list.back();
    list[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    list.pop_back();
    // A hole in the switched-on list, so its order stays; closed up once holes are most of it,
    // so a list no pass reads does not grow without bound.
    if (listIndex_ != kNotListed) {
        detail::SwitchedOnList& on = detail::SwitchedOnRenderers();
        on.renderers[listIndex_] = nullptr;
        if (++on.holes > 64 && on.holes * 2 > on.renderers.size()) on.CloseHoles();
    }
}

void Renderer::SetSortingLayerName(std::string_view name) {
    const int id = SortingLayer::NameToID(name);
    if (id < 0) {
        Debug::LogWarning("Unknown sorting layer \"" + std::string(name) + "\" on " + this->name());
        return;
    }
    sortingLayerID_ = id;
}

void Renderer::SetSortingLayerID(int id) {
    if (!SortingLayer::IsValid(id)) {
        Debug::LogWarning("Unknown sorting layer id " + std::to_string(id) + " on " + name());
        return;
    }
    sortingLayerID_ = id;
}

const MaterialPtr& Renderer::sharedMaterial() const {
    if (material_.get()) return material_.get();
    static const MaterialPtr fallback = Materials::Default();
    return fallback;
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    material_.Set(std::move(material));
    ownsMaterial_ = false;
}

const MaterialPtr& Renderer::material() {
    if (!ownsMaterial_) {
        auto instance = std::make_shared<Material>(*sharedMaterial());
        instance->SetName(sharedMaterial()->name() + " (Instance)");
        material_.Set(std::move(instance));
        ownsMaterial_ = true;
    }
    return material_.get();
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    if (block.isEmpty()) {
        block_.reset();
    } else if (block_) {
        *block_ = block;
    } else {
        block_ = std::make_unique<MaterialPropertyBlock>(block);
    }
}
void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    out = propertyBlock();
}
const MaterialPropertyBlock& Renderer::propertyBlock() const {
    static const MaterialPropertyBlock empty;
    return block_ ? *block_ : empty;
}

Bounds Renderer::bounds() const {
    const Transform* t = transform();
    return Bounds(t ? t->position() : Vector3(), Vector3());
}

namespace {

// The box of lo..hi under a matrix whose 2 x 2 part is diagonal and that does not tilt the
// plane: x depends on x alone, y on y alone, and z is the same at every corner.
Bounds AxisAligned(float sx, float sy, Vector3 at, Vector2 lo, Vector2 hi) {
    const float x0 = sx * lo.x + at.x, x1 = sx * hi.x + at.x;
    const float y0 = sy * lo.y + at.y, y1 = sy * hi.y + at.y;
    Bounds b;
    b.SetMinMax({std::min(x0, x1), std::min(y0, y1), at.z}, {std::max(x0, x1), std::max(y0, y1), at.z});
    return b;
}

// The same under a matrix turned in the plane only (a heading), its 2 x 2 part a b / c d:
// the corners' z terms add zeros, so x and y come from that part alone.
Bounds PlaneTurned(float a, float b, float c, float d, Vector3 at, Vector2 lo, Vector2 hi) {
    const Vector2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    auto map = [&](Vector2 k) { return Vector2(a * k.x + b * k.y + at.x, c * k.x + d * k.y + at.y); };
    Vector2 low = map(corners[0]), high = low;
    for (int i = 1; i < 4; ++i) {
        const Vector2 p = map(corners[i]);
        low = {Mathf::Min(low.x, p.x), Mathf::Min(low.y, p.y)};
        high = {Mathf::Max(high.x, p.x), Mathf::Max(high.y, p.y)};
    }
    Bounds box;
    box.SetMinMax({low.x, low.y, at.z}, {high.x, high.y, at.z});
    return box;
}

// A root's box when it turns about z alone: the upper-left entries of its TRS matrix, by the
// same products, and the position. The x and y parts of the rotation are zeros, so the
// entries that tilt the plane are products of zeros with finite values: zeros.
Bounds RootTurnedInPlane(Quaternion q, Vector3 s, Vector3 at, Vector2 lo, Vector2 hi) {
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, wz = q.w * z2;
    const float a = (1.0f - (yy + zz)) * s.x, b = (xy - wz) * s.y;
    const float c = (xy + wz) * s.x, d = (1.0f - (xx + zz)) * s.y;
    if (b == 0.0f && c == 0.0f) return AxisAligned(a, d, at, lo, hi);  // a half turn
    return PlaneTurned(a, b, c, d, at, lo, hi);
}

}  // namespace

Bounds Renderer::QuadBounds(const Transform& t, Vector2 lo, Vector2 hi) {
    // Most sprites do not turn and sit at the top or under containers that only move. The
    // world matrix of such a level has exactly its scale on the diagonal, exact zeros beside
    // it (for finite scales: the zeros are products with them) and its position plus the
    // parent's as translation, so the box comes straight from those, without the matrix.
    // Movers at the top mostly turn about z alone, and their matrix changes every frame: its
    // few entries that matter are worked out here rather than the whole matrix kept.
    const Quaternion q = t.localRotation();
    const Vector3 s = t.localScale();
    const Transform* parent = t.parent();
    const bool finite = std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z);
    if (q.x == 0.0f && q.y == 0.0f && finite) {
        if (q.z == 0.0f && q.w == 1.0f) {
            if (parent == nullptr) return AxisAligned(s.x, s.y, t.localPosition(), lo, hi);
            const AffineMatrix& above = parent->localToWorldMatrix();
            if (above.MovesOnly()) return AxisAligned(s.x, s.y, t.localPosition() + above.GetPosition(), lo, hi);
        } else if (parent == nullptr && std::isfinite(q.z) && std::isfinite(q.w)) {
            return RootTurnedInPlane(q, s, t.localPosition(), lo, hi);
        }
    }
    const AffineMatrix& m = t.localToWorldMatrix();
    // Not turned in the plane nor tilted out of it (scaled or mirrored under turned parents).
    if (m.m[0][1] == 0.0f && m.m[1][0] == 0.0f && m.m[2][0] == 0.0f && m.m[2][1] == 0.0f)
        return AxisAligned(m.m[0][0], m.m[1][1], m.GetPosition(), lo, hi);
    if (m.m[2][0] == 0.0f && m.m[2][1] == 0.0f && m.m[0][2] == 0.0f && m.m[1][2] == 0.0f)
        return PlaneTurned(m.m[0][0], m.m[0][1], m.m[1][0], m.m[1][1], m.GetPosition(), lo, hi);
    Vector3 min = m.MultiplyPoint(Vector3(lo.x, lo.y, 0)), max = min;
    for (const Vector3 corner : {Vector3(hi.x, lo.y, 0), Vector3(hi.x, hi.y, 0), Vector3(lo.x, hi.y, 0)}) {
        const Vector3 p = m.MultiplyPoint(corner);
        min = Vector3::Min(min, p);
        max = Vector3::Max(max, p);
    }
    Bounds b;
    b.SetMinMax(min, max);
    return b;
}

void Renderer::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    std::string layer = sortingLayerName();
    v("sortingLayerName", layer);
    if (layer != sortingLayerName()) SetSortingLayerName(layer);
    v("sortingOrder", sortingOrder_);
    v("material", material_);
}

// ---- SpriteRenderer

namespace {
// The sprite's quad in its own units: corner positions with the flips applied (a flip
// mirrors the positions around the object's origin, so the picture is mirrored) and the
// texture coordinates that go with them.
struct SpriteQuad {
    Vector2 lo, hi;  // positions of the corners that show texture corners uvLo and uvHi
    Vector2 uvLo, uvHi;
};

// The corners alone (bounds need no texture coordinates). A flip by -1 is exact, so it may
// come after the sprite's division by its pixels per unit.
void CornersOf(const Sprite& s, bool flipX, bool flipY, SpriteQuad& q) {
    const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
    q.lo = {fx * s.localMin().x, fy * s.localMin().y};
    q.hi = {fx * s.localMax().x, fy * s.localMax().y};
}

SpriteQuad QuadOf(const Sprite& s, bool flipX, bool flipY) {
    const Rect r = s.rect();
    SpriteQuad q;
    CornersOf(s, flipX, flipY, q);
    const float tw = float(s.texture()->width()), th = float(s.texture()->height());
    q.uvLo = {r.x / tw, r.y / th};
    q.uvHi = {(r.x + r.width) / tw, (r.y + r.height) / th};
    return q;
}
}  // namespace

Bounds SpriteRenderer::bounds() const {
    const Transform* t = transform();
    const SpritePtr& s = sprite_.get();
    if (!s || !t || !s->texture()) return Renderer::bounds();
    const std::uint64_t stamp = t->worldStamp();
    if (stamp == kept_.stamp) return kept_.bounds;
    SpriteQuad q;
    CornersOf(*s, flipX_, flipY_, q);
    kept_.bounds = QuadBounds(*t, q.lo, q.hi);
    kept_.stamp = stamp;
    return kept_.bounds;
}

bool SpriteRenderer::BuildGeometry(DrawGeometry& out) const {
    const Transform* t = transform();
    const SpritePtr& s = sprite_.get();
    if (!s || !t || !s->texture()) return false;
    const SpriteQuad q = QuadOf(*s, flipX_, flipY_);
    const AffineMatrix& m = t->localToWorldMatrix();
    out.texture = s->texture().get();
    out.opaque = s->opaqueBox();
    auto vertex = [&](float x, float y, float u, float v, float lu, float lv) {
        return DrawVertex{m.MultiplyPoint(Vector3(x, y, 0)), {u, v}, color_, {lu, lv}};
    };
    out.AddQuad(vertex(q.lo.x, q.lo.y, q.uvLo.x, q.uvLo.y, 0, 0),
                vertex(q.hi.x, q.lo.y, q.uvHi.x, q.uvLo.y, 1, 0),
                vertex(q.hi.x, q.hi.y, q.uvHi.x, q.uvHi.y, 1, 1),
                vertex(q.lo.x, q.hi.y, q.uvLo.x, q.uvHi.y, 0, 1));
    return true;
}

void SpriteRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("sprite", sprite_);
    v("color", color_);
    v("flipX", flipX_);
    v("flipY", flipY_);
    kept_.Forget();  // the fields may have been written
}

}  // namespace engine
