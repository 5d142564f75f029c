#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/base/log.h"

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

Renderer::Renderer() : serial_(++g_rendererSerial) {
    registryIndex_ = RendererList().size();
    RendererList().push_back(this);
}

Renderer::Renderer(const Renderer& other)
    : Behaviour(other),
      sortingLayerID_(other.sortingLayerID_),
      sortingOrder_(other.sortingOrder_),
      material_(other.material_),
      ownsMaterial_(false),
      block_(other.block_),
      clipRect_(other.clipRect_),
      serial_(++g_rendererSerial) {
    // A copy of a renderer that had its own material gets its own again (a copy of it).
    if (other.ownsMaterial_ && other.material_.get()) {
        material_.Set(std::make_shared<Material>(*other.material_.get()));
        ownsMaterial_ = true;
    }
    registryIndex_ = RendererList().size();
    RendererList().push_back(this);
}

Renderer::~Renderer() {
    // Swap with the last entry: destroying many renderers stays linear.
    auto& list = RendererList();
    Renderer* last = list.back();
    list[registryIndex_] = last;
    last->registryIndex_ = registryIndex_;
    list.pop_back();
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
    block_ = block;
}
void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    out = block_;
}

Bounds Renderer::bounds() const {
    const Transform* t = transform();
    return Bounds(t ? t->position() : Vector3(), Vector3());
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

SpriteQuad QuadOf(const Sprite& s, bool flipX, bool flipY) {
    const float ppu = s.pixelsPerUnit();
    const Rect r = s.rect();
    const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
    SpriteQuad q;
    q.lo = {fx * -s.pivot().x / ppu, fy * -s.pivot().y / ppu};
    q.hi = {fx * (r.width - s.pivot().x) / ppu, fy * (r.height - s.pivot().y) / ppu};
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
    const SpriteQuad q = QuadOf(*s, flipX_, flipY_);
    const AffineMatrix m = t->localToWorldMatrix();
    Bounds b(m.MultiplyPoint(Vector3(q.lo.x, q.lo.y, 0)), Vector3());
    b.Encapsulate(m.MultiplyPoint(Vector3(q.hi.x, q.lo.y, 0)));
    b.Encapsulate(m.MultiplyPoint(Vector3(q.hi.x, q.hi.y, 0)));
    b.Encapsulate(m.MultiplyPoint(Vector3(q.lo.x, q.hi.y, 0)));
    return b;
}

bool SpriteRenderer::BuildGeometry(DrawGeometry& out) const {
    const Transform* t = transform();
    const SpritePtr& s = sprite_.get();
    if (!s || !t || !s->texture()) return false;
    const SpriteQuad q = QuadOf(*s, flipX_, flipY_);
    const AffineMatrix m = t->localToWorldMatrix();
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
}

}  // namespace engine
