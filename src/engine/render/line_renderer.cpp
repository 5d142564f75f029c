/*
 * Turns a list of points and a width and colour style into the vertices of a ribbon. BuildGeometry
 * and bounds both start from Strip, which takes the points from WorldPoints, works out how far
 * along the line each one lies and reads the width and colour there; the strip helpers then make
 * the geometry or the box. Nothing is cached, so each call works from the current fields. The
 * style setters for one end rebuild the whole curve or gradient from that end and the current
 * value of the other.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include "engine/base/base.h"
#include "engine/render/line_renderer_strip.h"

namespace engine {

AnimationCurve detail::LinearWidth(float start, float end) {
    return AnimationCurve::Linear(0.0f, start, 1.0f, end);
}

// Colour keys and alpha keys are separate lists, so the colour keys carry a plain alpha of 1 and
// the real alphas go into their own keys.
Gradient detail::TwoColorGradient(Color start, Color end) {
    Gradient g;
    const GradientColorKey colors[] = {{Color(start.r, start.g, start.b, 1), 0.0f},
                                       {Color(end.r, end.g, end.b, 1), 1.0f}};
    const GradientAlphaKey alphas[] = {{start.a, 0.0f}, {end.a, 1.0f}};
    g.SetKeys(colors, alphas);
    return g;
}

RibbonStyle::RibbonStyle() : widthCurve_(detail::LinearWidth(1.0f, 1.0f)) {}

// endWidth() already includes the multiplier, so it must be read before the multiplier goes back
// to 1. A curve from 2 to 4 with multiplier 3, given a start width of 1, becomes a line from 1 to
// 12.
void RibbonStyle::SetStartWidth(float width) {
    widthCurve_ = detail::LinearWidth(width, endWidth());
    widthMultiplier_ = 1.0f;
}

void RibbonStyle::SetEndWidth(float width) {
    widthCurve_ = detail::LinearWidth(startWidth(), width);
    widthMultiplier_ = 1.0f;
}

void RibbonStyle::SetStartColor(Color color) {
    colorGradient_ = detail::TwoColorGradient(color, endColor());
}

void RibbonStyle::SetEndColor(Color color) {
    colorGradient_ = detail::TwoColorGradient(startColor(), color);
}

// The two ends are offered first and compared with their old values, so a visitor that leaves them
// alone keeps a curve with many keys. The full curve, multiplier and gradient are visited
// afterwards and win where both forms are given.
void RibbonStyle::VisitStyleFields(FieldVisitor& v) {
    float sw = startWidth(), ew = endWidth();
    v("startWidth", sw);
    v("endWidth", ew);
    if (sw != startWidth() || ew != endWidth()) {
        widthCurve_ = detail::LinearWidth(sw, ew);
        widthMultiplier_ = 1.0f;
    }
    Color sc = startColor(), ec = endColor();
    v("startColor", sc);
    v("endColor", ec);
    if (!sc.Equals(startColor()) || !ec.Equals(endColor())) {
        colorGradient_ = detail::TwoColorGradient(sc, ec);
    }
    v("widthCurve", widthCurve_);
    v("widthMultiplier", widthMultiplier_);
    v("colorGradient", colorGradient_);
    v("textureMode", textureMode_);
    v("numCapVertices", numCapVertices_);
}

void LineRenderer::SetPositionCount(int count) {
    positions_.resize(static_cast<std::size_t>(std::max(0, count)));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
    if (index < 0 || index >= positionCount()) {
        Debug::LogError("LineRenderer.SetPosition: index " + std::to_string(index) +
                        " is outside the " + std::to_string(positionCount()) + " points of " +
                        name());
        return;
    }
    positions_[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3();
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(std::span<const Vector3> positions) {
    positions_.assign(positions.begin(), positions.end());
}

int LineRenderer::GetPositions(std::span<Vector3> out) const {
    const std::size_t n = std::min(out.size(), positions_.size());
    std::copy_n(positions_.begin(), n, out.begin());
    return static_cast<int>(n);
}

std::vector<Vector3> LineRenderer::WorldPoints() const {
    std::vector<Vector3> pts = positions_;
    if (!useWorldSpace_) {
        if (const Transform* t = transform()) {
            const AffineMatrix m = t->localToWorldMatrix();
            for (Vector3& p : pts) p = m.MultiplyPoint(p);
        }
    }
    // With two points the closing segment would only run back over the first one. The copy goes
    // into the local list, so positionCount() does not change.
    if (loop_ && pts.size() > 2) pts.push_back(pts.front());
    return pts;
}

// Positions go in first because the fractions are measured from them. Points at x = 0, 1 and 4 get
// fractions 0, 0.25 and 1.
std::vector<detail::StripPoint> LineRenderer::Strip() const {
    const std::vector<Vector3> pts = WorldPoints();
    std::vector<detail::StripPoint> strip(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i) strip[i].position = pts[i];
    const std::vector<float> f = detail::StripFractions(strip);
    for (std::size_t i = 0; i < strip.size(); ++i) {
        strip[i].width = WidthAt(f[i]);
        strip[i].color = ColorAt(f[i]);
    }
    return strip;
}

Bounds LineRenderer::bounds() const {
    if (positions_.empty()) return Renderer::bounds();
    return detail::StripBounds(Strip());
}

bool LineRenderer::BuildGeometry(DrawGeometry& out) const {
    if (positions_.size() < 2) return false;
    const auto strip = Strip();
    out.texture = nullptr;  // the material's main texture
    const std::vector<float> u = detail::StripU(strip, textureMode());
    if (textureMode() != LineTextureMode::RepeatPerSegment) {
        return detail::BuildStrip(strip, u, numCapVertices(), out);
    }
    // Each segment its own 0..1: segments are separate strips.
    bool any = false;
    // A pair of coinciding points adds nothing, but the later segments are still built, since |=
    // makes the call on every turn.
    for (std::size_t i = 0; i + 1 < strip.size(); ++i) {
        const float uu[2] = {0.0f, 1.0f};
        any |= detail::BuildStrip(std::span(strip).subspan(i, 2), uu,
                                  i == 0 || i + 2 == strip.size() ? numCapVertices() : 0, out);
    }
    return any;
}

void LineRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("positions", positions_);
    v("useWorldSpace", useWorldSpace_);
    v("loop", loop_);
    VisitStyleFields(v);
}

}  // namespace engine
