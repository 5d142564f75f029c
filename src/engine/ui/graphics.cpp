/*
 * Builds the triangles that UI graphics are drawn with. Each graphic's PopulateMesh reads its
 * rectangle and settings, appends vertices and indices to a UIMesh, sets the texture if it has
 * one, and returns false when there is nothing to draw. Images cover full, straight and radial
 * fills, text becomes one quad showing a rendered picture, and polylines become a strip with
 * mitred joints. Positions are in the graphic's local space with y pointing up, and angles are in
 * degrees counterclockwise from the positive x axis.
 */
#include "engine/ui/graphics.h"

#include <algorithm>
#include <cmath>

#include "engine/base/base.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_internal.h"

namespace engine {

// Corners go bottom left, top left, top right, bottom right, and the two triangles share the
// diagonal from the first to the third. Indices are offset by the vertices already present, so a
// second quad uses 4, 5, 6, 4, 6, 7.
void UIMesh::AddQuad(Rect r, Rect uv, Color color) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back({Vector2(r.xMin(), r.yMin()), Vector2(uv.xMin(), uv.yMin()), color});
    vertices.push_back({Vector2(r.xMin(), r.yMax()), Vector2(uv.xMin(), uv.yMax()), color});
    vertices.push_back({Vector2(r.xMax(), r.yMax()), Vector2(uv.xMax(), uv.yMax()), color});
    vertices.push_back({Vector2(r.xMax(), r.yMin()), Vector2(uv.xMax(), uv.yMin()), color});
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
}

// Vertices are not shared between triangles, and the caller's winding is kept.
void UIMesh::AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
    const auto base = static_cast<std::uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    for (std::uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
}

// ---- Graphic

RectTransform* Graphic::rectTransform() const {
    // Null for an object with a plain Transform, which is why mesh building checks the result.
    return transform() ? dynamic_cast<RectTransform*>(transform()) : nullptr;
}

// Gives the root canvas, not the nearest one, when canvases are nested.
Canvas* Graphic::canvas() const {
    Canvas* c = GetComponentInParent<Canvas>();
    return c ? c->rootCanvas() : nullptr;
}

void Graphic::VisitFields(FieldVisitor& v) {
    Behaviour::VisitFields(v);
    v("color", color_);
    v("raycastTarget", raycastTarget);
    v("material", material_);
}

// ---- Image

namespace {

// Converts the sprite's pixel rectangle into fractions of its texture: (64, 0, 32, 32) in a 128 by
// 64 texture becomes (0.5, 0, 0.25, 0.5).
Rect SpriteUV(const Sprite& s) {
    const Texture* t = s.texture().get();
    if (t == nullptr) return Rect(0, 0, 1, 1);
    const Rect r = s.rect();
    const float w = float(t->width()), h = float(t->height());
    return Rect(r.x / w, r.y / h, r.width / w, r.height / h);
}

// The part of `r` kept by a preserved aspect ratio, centred on the pivot's side as the
// rectangle's own pivot.
Rect FitAspect(Rect r, float aspect, Vector2 pivot) {
    // Without a positive size and aspect there is no ratio to fit, and the divisions below could
    // be by zero.
    if (aspect <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) return r;
    const float rectAspect = r.width / r.height;
    // Too wide, so the width shrinks and the pivot shares out the spare room. A 200 by 100
    // rectangle at aspect 1 becomes 100 wide; pivot 0.5 moves it right by 50, pivot 0 leaves it at
    // the left.
    if (rectAspect > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

// The point where a ray from `c` at `degrees` leaves rectangle `r` (c inside or on it).
Vector2 RayToRectEdge(Vector2 c, float degrees, const Rect& r) {
    const float a = degrees * Mathf::Deg2Rad;
    const float dx = std::cos(a), dy = std::sin(a);
    // The smallest distance wins, because the ray leaves through the first side it meets.
    // Directions almost parallel to a side skip it, which avoids dividing by nearly zero. From the
    // middle of a square reaching 1 each way, 45 degrees gives 1.414 for both sides and lands on
    // the corner.
    float t = 1e30f;
    if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.xMin() - c.x) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.yMin() - c.y) / dy);
    if (t > 1e29f) t = 0.0f;
    return {c.x + dx * t, c.y + dy * t};
}

// Fills the part of the rectangle seen from `centre` between two angles, as a fan of triangles
// whose outer points lie on the rectangle's edge.
void RadialFill(UIMesh& mesh, const Rect& r, const Rect& uv, Color color, Vector2 centre,
                float from, float to) {
    if (to <= from) return;
    std::vector<float> angles{from, to};
    // Corners must be vertices of the fan, or their triangles would cut them off.
    const Vector2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    for (const Vector2& k : corners) {
        const float dx = k.x - centre.x, dy = k.y - centre.y;
        // A quarter fill is centred on a corner, and that corner has no direction from itself.
        if (std::fabs(dx) < 1e-6f && std::fabs(dy) < 1e-6f) continue;
        // The angle is brought into the turn that starts at `from`, then kept if it lies below
        // `to`. With a range of -90 to 180, a corner at -135 becomes 225 and is left out.
        float a = std::atan2(dy, dx) * Mathf::Rad2Deg;
        while (a < from) a += 360.0f;
        while (a - 360.0f >= from) a -= 360.0f;
        for (float x = a; x < to; x += 360.0f) angles.push_back(x);
    }
    std::sort(angles.begin(), angles.end());
    auto vertexAt = [&](Vector2 p) {
        // Texture coordinates follow the position in the whole rectangle, so the picture stays
        // still while the fill changes.
        const float u = r.width != 0 ? (p.x - r.x) / r.width : 0.0f;
        const float v = r.height != 0 ? (p.y - r.y) / r.height : 0.0f;
        return UIVertex{p, Vector2(uv.x + u * uv.width, uv.y + v * uv.height), color};
    };
    const UIVertex c = vertexAt(centre);
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        // A corner lying on an end of the range doubles that angle, and the empty triangle between
        // the two is skipped.
        if (angles[i + 1] - angles[i] < 1e-4f) continue;
        mesh.AddTriangle(c, vertexAt(RayToRectEdge(centre, angles[i], r)),
                         vertexAt(RayToRectEdge(centre, angles[i + 1], r)));
    }
}

}  // namespace

void Image::SetNativeSize() {
    const Sprite* s = sprite().get();
    RectTransform* rt = rectTransform();
    if (s == nullptr || rt == nullptr) return;
    // The anchors are brought together first, so that the size delta stands for the whole size and
    // not for an addition to a stretched span.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(Vector2(s->rect().width, s->rect().height));
}

float Image::preferredWidth() const {
    return sprite() ? sprite()->rect().width : 0.0f;
}
float Image::preferredHeight() const {
    return sprite() ? sprite()->rect().height : 0.0f;
}

// Without a sprite the image is a plain rectangle in its colour. The aspect is fitted before any
// fill, so the fill amount measures the visible picture and not the full rectangle.
bool Image::PopulateMesh(UIMesh& mesh, const MeshContext&) const {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr) return false;
    Rect r = rt->rect();
    Rect uv(0, 0, 1, 1);
    if (const Sprite* s = sprite().get()) {
        uv = SpriteUV(*s);
        mesh.texture = s->texture();
        if (preserveAspect && s->rect().height > 0) {
            r = FitAspect(r, s->rect().width / s->rect().height, rt->pivot());
        }
    }
    const Color c = color();
    // Any type but Filled draws as one quad stretched over the rectangle.
    if (type != ImageType::Filled) {
        mesh.AddQuad(r, uv, c);
        return true;
    }
    const float f = fillAmount_;
    if (f <= 0.0f) return false;
    switch (fillMethod) {
        // Rectangle and texture area are cut by the same fraction, so the picture is uncovered,
        // not squeezed. With width 200, fill 0.25 and origin 1, the part is 50 wide, starts 150
        // from the left and reads the last quarter of the texture.
        case FillMethod::Horizontal: {
            Rect part = r, puv = uv;
            part.width *= f;
            puv.width *= f;
            if (fillOrigin == 1) {
                part.x = r.xMax() - part.width;
                puv.x = uv.xMax() - puv.width;
            }
            mesh.AddQuad(part, puv, c);
            return true;
        }
        case FillMethod::Vertical: {
            Rect part = r, puv = uv;
            part.height *= f;
            puv.height *= f;
            // Origin 1 keeps the top part; other values keep the bottom.
            if (fillOrigin == 1) {
                part.y = r.yMax() - part.height;
                puv.y = uv.yMax() - puv.height;
            }
            mesh.AddQuad(part, puv, c);
            return true;
        }
        default:
            break;
    }
    // A full circle is the whole rectangle, so one quad replaces the fan.
    if (f >= 1.0f && fillMethod == FillMethod::Radial360) {
        mesh.AddQuad(r, uv, c);
        return true;
    }
    // Radial fills: the clockwise sweep starts at `start` and runs `span` degrees down.
    Vector2 centre = r.center();
    float span = 360.0f, start = -90.0f;
    // Folds the origin into 0 to 3, negatives included: 5 becomes 1 and -1 becomes 3. The tables
    // below are indexed with it.
    const int o = ((fillOrigin % 4) + 4) % 4;
    if (fillMethod == FillMethod::Radial90) {
        span = 90.0f;
        const Vector2 corners[4] = {
            {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
        // Each start is the edge from which 90 degrees clockwise stays inside the rectangle. From
        // the bottom left corner that is 90 (straight up) down to 0 (to the right).
        const float starts[4] = {90.0f, 0.0f, -90.0f, 180.0f};
        centre = corners[o];
        start = starts[o];
    } else if (fillMethod == FillMethod::Radial180) {
        span = 180.0f;
        const Vector2 mids[4] = {{r.center().x, r.yMin()},
                                 {r.xMin(), r.center().y},
                                 {r.center().x, r.yMax()},
                                 {r.xMax(), r.center().y}};
        // Same idea for half turns from the middle of a side: from the bottom, 180 down to 0
        // covers the rectangle above it.
        const float starts[4] = {180.0f, 90.0f, 0.0f, -90.0f};
        centre = mids[o];
        start = starts[o];
    } else {
        const float starts[4] = {-90.0f, 180.0f, 90.0f, 0.0f};
        start = starts[o];
    }
    const float sweep = span * f;
    // Clockwise fills grow down from `start`, the others grow up from the far end of the span. A
    // quarter fill at the bottom left with amount 0.5 covers 45 to 90 clockwise and 0 to 45 the
    // other way.
    if (fillClockwise) {
        RadialFill(mesh, r, uv, c, centre, start - sweep, start);
    } else {
        RadialFill(mesh, r, uv, c, centre, start - span, start - span + sweep);
    }
    return !mesh.indices.empty();
}

void Image::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("sprite", sprite_);
    v("type", type);
    v("fillMethod", fillMethod);
    v("fillAmount", fillAmount_);
    // The visitor may have written the field directly, so the range is restored at once. The fill
    // code relies on it not exceeding 1.
    fillAmount_ = Mathf::Clamp01(fillAmount_);
    v("fillOrigin", fillOrigin);
    v("fillClockwise", fillClockwise);
    v("preserveAspect", preserveAspect);
}

// ---- RawImage

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture_ || rt == nullptr) return;
    rt->SetAnchorMax(rt->anchorMin());
    // Sized to the part of the texture shown: a texture 256 wide with a uvRect width of 0.5 gives
    // 128.
    rt->SetSizeDelta(Vector2(float(texture_->width()) * uvRect.width,
                             float(texture_->height()) * uvRect.height));
}

bool RawImage::PopulateMesh(UIMesh& mesh, const MeshContext&) const {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr) return false;
    mesh.texture = texture_;
    mesh.AddQuad(rt->rect(), uvRect, color());
    return true;
}

void RawImage::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    // The texture is taken from the source only when the visit changed its path. Otherwise
    // texture_ stays as it is, even if it came from elsewhere.
    const std::string before = textureSource_.GetPath();
    v("texture", textureSource_);
    if (textureSource_.GetPath() != before && textureSource_) texture_ = textureSource_.get();
    v("uvRect", uvRect);
}

// ---- Text

namespace {
// Drawing and measuring both build their request here, so they work from the same settings.
ui::detail::TextRequest RequestOf(const Text& t, float pixelScale) {
    ui::detail::TextRequest r;
    r.text = t.text();
    r.richText = t.richText;
    r.fontSize = t.fontSize;
    r.style = t.fontStyle;
    r.color = t.color();
    r.alignment = t.alignment;
    const RectTransform* rt = t.rectTransform();
    // Without a rectangle there is no width to wrap at, so wrapping is turned off.
    r.wrap = t.horizontalOverflow == HorizontalWrapMode::Wrap && rt != nullptr;
    r.wrapWidth = rt ? rt->rect().width : 0.0f;
    r.lineSpacing = t.lineSpacing;
    r.pixelScale = pixelScale;
    return r;
}
}  // namespace

std::string Text::plainText() const {
    return richText ? StripMarkup(text_) : text_;
}

bool Text::PopulateMesh(UIMesh& mesh, const MeshContext& context) const {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr || text_.empty()) return false;
    const ui::detail::TextPicture pic =
        ui::detail::RenderText(RequestOf(*this, context.pixelScale));
    if (!pic.texture) return false;
    const Rect r = rt->rect();
    // The alignment value counts along rows of three: 5 gives column 2 and row 1, which is right
    // and middle.
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;  // row 0 upper, 2 lower
    float x = r.x;
    // A picture wider than the rectangle sticks out evenly: width 140 in 100 starts 20 left of the
    // edge. Nothing is cut here.
    if (column == 1) x = r.x + (r.width - pic.width) * 0.5f;
    if (column == 2) x = r.xMax() - pic.width;
    float y = r.yMax() - pic.height;
    if (row == 1) y = r.y + (r.height - pic.height) * 0.5f;
    if (row == 2) y = r.y;
    mesh.texture = pic.texture;
    // Colours are in the picture; the vertices carry the alpha.
    mesh.AddQuad(Rect(x, y, pic.width, pic.height), Rect(0, 0, 1, 1), Color(1, 1, 1, color().a));
    return true;
}

// Measured without wrapping, so the answer does not depend on the current width of the rectangle.
float Text::preferredWidth() const {
    ui::detail::TextRequest r = RequestOf(*this, 1.0f);
    r.wrap = false;
    return ui::detail::MeasureText(r).x;
}
// Wraps at the current width when wrapping is on, so the width has to be settled before this is
// asked.
float Text::preferredHeight() const {
    return ui::detail::MeasureText(RequestOf(*this, 1.0f)).y;
}

void Text::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("text", text_);
    v("fontSize", fontSize);
    v("fontStyle", fontStyle);
    v("alignment", alignment);
    v("richText", richText);
    v("lineSpacing", lineSpacing);
    v("horizontalOverflow", horizontalOverflow);
    v("verticalOverflow", verticalOverflow);
}

// ---- UIPolyline

bool UIPolyline::PopulateMesh(UIMesh& mesh, const MeshContext&) const {
    if (points.size() < 2 || lineThickness <= 0.0f) return false;
    const RectTransform* rt = rectTransform();
    std::vector<Vector2> p = points;
    // Relative points are fractions of the rectangle: with x -50 and width 100, 0.25 becomes -25.
    if (relativeSize && rt != nullptr) {
        const Rect r = rt->rect();
        for (Vector2& q : p) q = Vector2(r.x + q.x * r.width, r.y + q.y * r.height);
    }
    // Drop repeated points: they have no direction.
    std::vector<Vector2> pts;
    for (const Vector2& q : p) {
        // Compared with the last point kept. A zero length segment would make normalOf divide by
        // zero.
        if (pts.empty() || (q - pts.back()).sqrMagnitude() > 1e-10f) pts.push_back(q);
    }
    // Checked again, since dropping repeats can leave a single point.
    if (pts.size() < 2) return false;
    const float half = lineThickness * 0.5f;
    // Unit normal to the left of the direction of travel: a segment going right gives (0, 1).
    auto normalOf = [](Vector2 a, Vector2 b) {
        Vector2 d = b - a;
        const float m = d.magnitude();
        return Vector2(-d.y / m, d.x / m);
    };
    const Color c = color();
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    const std::size_t n = pts.size();
    // Each point adds two vertices, one on either side of the line, so point i owns base + 2i and
    // base + 2i + 1. End points use the normal of their one segment, inner points the mean
    // direction of both neighbours.
    for (std::size_t i = 0; i < n; ++i) {
        Vector2 offset;
        if (i == 0) {
            offset = normalOf(pts[0], pts[1]) * half;
        } else if (i == n - 1) {
            offset = normalOf(pts[n - 2], pts[n - 1]) * half;
        } else {
            const Vector2 n1 = normalOf(pts[i - 1], pts[i]);
            const Vector2 n2 = normalOf(pts[i], pts[i + 1]);
            Vector2 m = n1 + n2;
            const float len = m.magnitude();
            // Opposite normals cancel out, leaving no direction for a mitre and a length near zero
            // to divide by.
            if (len < 1e-4f) {
                offset = n1 * half;  // the line turns back on itself
            } else {
                m = m * (1.0f / len);
                // Mitre length, capped so sharp corners do not spike.
                const float cosHalf = std::max(0.25f, Vector2::Dot(m, n1));
                // Keeps the line's thickness even around a bend. At a right angle the cosine is
                // 0.707, so the offset is 1.414 times half the thickness; the cap holds it to 4
                // times.
                offset = m * (half / cosHalf);
            }
        }
        // Runs from 0 to 1 by point number, not by distance, so long and short segments take equal
        // shares of the texture.
        const float t = float(i) / float(n - 1);
        mesh.vertices.push_back({pts[i] + offset, Vector2(t, 1), c});
        mesh.vertices.push_back({pts[i] - offset, Vector2(t, 0), c});
    }
    // Joins each pair of neighbouring points with two triangles. The first segment of an empty
    // mesh uses 0, 1, 3 and 0, 3, 2.
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        const std::uint32_t a = base + 2 * i;
        for (std::uint32_t k : {a, a + 1, a + 3, a, a + 3, a + 2}) mesh.indices.push_back(k);
    }
    return true;
}

void UIPolyline::VisitFields(FieldVisitor& v) {
    Graphic::VisitFields(v);
    v("points", points);
    v("lineThickness", lineThickness);
    v("relativeSize", relativeSize);
}

}  // namespace engine
