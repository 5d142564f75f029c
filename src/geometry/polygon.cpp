/*
 * Computes side tests and crossings for infinite lines and builds polygon queries and cuts on
 * them. Split walks the closed path once, asks the line for each vertex's side and cuts between
 * neighbours on opposite sides; TestSplit and Subdivide repeat that on the pieces they get back.
 * Summed angles give the winding numbers, which Split also uses to recognise a run that re-enters
 * a piece already cut. Appending replaces the shared path array instead of editing it, and the
 * cached rectangle has to be kept in step with the path.
 */
#include "geometry/polygon.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace Odlumex::Extensions::Vector2Extensions {
engine::Vector2 GetPerpendicular(engine::Vector2 p) { return {-p.y, p.x}; }
}  // namespace Odlumex::Extensions::Vector2Extensions

namespace Odlumex::Math {

using engine::Vector2;

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
int RoundTurns(float sum) { return engine::Mathf::RoundToInt(sum / kTwoPi); }
}  // namespace

// A vertical line gets slope +infinity whichever way it is drawn, so two of them compare equal in
// Intersect. Its intercept is then infinite or NaN, which is why the other methods test vertical
// before reading it.
Line2D::Line2D(Vector2 p1, Vector2 p2) : point(p1) {
    vertical = p1.x == p2.x;
    slope = vertical ? std::numeric_limits<float>::infinity() : (p2.y - p1.y) / (p2.x - p1.x);
    intercept = p1.y - slope * p1.x;
}

Vector2 Line2D::PointWithX(float x) const {
    return vertical ? Vector2{x, point.y} : Vector2{x, intercept + slope * x};
}

Vector2 Line2D::PointWithY(float y) const {
    return vertical ? Vector2{point.x, y} : Vector2{(y - intercept) / slope, y};
}

float Line2D::Distance(Vector2 p) const {
    if (vertical) return std::fabs(p.x - point.x);
    // For the line y = x and the point (2, 0) this is 2 / sqrt(2), about 1.414.
    return std::fabs(slope * p.x - p.y + intercept) / std::sqrt(1.0f + slope * slope);
}

int Line2D::Side(Vector2 p) const {
    float xl, yl;
    if (vertical) {
        xl = point.x;
        yl = point.y;
    } else {
        xl = (p.y - intercept) / slope;
        yl = intercept + slope * p.x;
    }
    const float dx = p.x - xl, dy = yl - p.y;
    // The limit is 1e-5 squared. A horizontal line divides by a zero slope, so dx is infinite or
    // NaN, this test fails, and the next line decides: NaN >= 0 is false and gives -1.
    if (dx * dx + dy * dy < 9.9999994e-11f) return 0;
    return dx >= 0.0f ? 1 : -1;
}

Vector2 Line2D::Intersect(const Line2D& line) const {
    // Two vertical lines end here too, so the branches below meet at most one vertical line and
    // the last division has unequal slopes.
    if (slope == line.slope) return {0.0f, 0.0f};
    if (line.vertical && !vertical) {
        const float x = line.point.x;
        return {x, intercept + x * slope};
    }
    if (vertical && !line.vertical) {
        const float x = point.x;
        return {x, line.intercept + x * line.slope};
    }
    const float x = (line.intercept - intercept) / (slope - line.slope);
    return {x, intercept + slope * x};
}

Polygon::Polygon() : _path(std::make_shared<std::vector<Vector2>>()) {}

Polygon::Polygon(const std::vector<engine::Vector3>& points) { SetPath(points); }

Polygon::Polygon(Path points) { SetPath(std::move(points)); }

Polygon::Polygon(std::vector<Vector2> points)
    : Polygon(std::make_shared<std::vector<Vector2>>(std::move(points))) {}

void Polygon::SetPath(const std::vector<engine::Vector3>& points) {
    auto path = std::make_shared<std::vector<Vector2>>();
    path->reserve(points.size());
    for (const engine::Vector3& p : points) path->push_back({p.x, p.y});
    // An empty list leaves the former z in place.
    if (!points.empty()) _z = points.front().z;
    _path = std::move(path);
    UpdateRect();
}

void Polygon::SetPath(Path points) {
    // Null becomes an empty path because the other methods dereference _path untested.
    _path = points ? std::move(points) : std::make_shared<std::vector<Vector2>>();
    UpdateRect();
}

void Polygon::AppendToPath(Vector2 point) {
    // Copied first because path() hands out the shared pointer and another polygon may hold the
    // same array; pushing in place would change it there as well.
    auto path = std::make_shared<std::vector<Vector2>>(*_path);
    path->push_back(point);
    _path = std::move(path);
    if (!_rect.Contains(point)) UpdateRect();
}

void Polygon::AppendToPath(const std::vector<Vector2>& points) {
    auto path = std::make_shared<std::vector<Vector2>>(*_path);
    path->insert(path->end(), points.begin(), points.end());
    _path = std::move(path);
    UpdateRect();
}

void Polygon::UpdateRect() {
    const std::vector<Vector2>& p = *_path;
    if (p.empty()) {
        engine::Debug::LogError("Polygon: the path is empty, so it has no bounding rectangle");
        _rect = {};
        return;
    }
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vector2& v : p) {
        if (v.x > maxX) {
            maxX = v.x;
        } else if (v.x < minX) {
            minX = v.x;
        }
        if (v.y > maxY) {
            maxY = v.y;
        } else if (v.y < minY) {
            minY = v.y;
        }
    }
    _rect = engine::Rect::MinMaxRect(minX, minY, maxX, maxY);
}

int Polygon::GetWindingNumber(Vector2 point) const {
    const std::vector<Vector2>& p = *_path;
    const std::size_t n = p.size();
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        // Each edge adds the signed angle it spans as seen from the point, the closing edge first.
        // From the centre of a counter-clockwise square, four quarter turns make 1; from outside,
        // the angles cancel to 0.
        const Vector2 a = (p[i == 0 ? n - 1 : i - 1] - point).normalized();
        const Vector2 b = (p[i] - point).normalized();
        sum += engine::Mathf::Atan2(Cross(a, b), Dot(a, b));
    }
    return RoundTurns(sum);
}

int Polygon::GetWindingNumber() const {
    const std::vector<Vector2>& p = *_path;
    const std::size_t n = p.size();
    float sum = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2 a = (p[i == 0 ? n - 1 : i - 1] - p[i]).normalized();
        const Vector2 b = (p[(i + 1) % n] - p[i]).normalized();
        // The angle runs from the edge back to the previous vertex to the edge ahead. Each corner
        // of a clockwise square has +pi/2 and adds pi/2, making 1 turn; counter-clockwise corners
        // have -pi/2 and add 3pi/2, making 3.
        sum += kPi - engine::Mathf::Atan2(Cross(a, b), Dot(a, b));
    }
    return RoundTurns(sum);
}

Polygon Polygon::GetOffset(float offset) const { return Polygon(GetOffsetPath(offset)); }

std::vector<Vector2> Polygon::GetOffsetPath(float offset) const {
    using Odlumex::Extensions::Vector2Extensions::GetPerpendicular;
    const std::vector<Vector2>& p = *_path;
    const std::size_t n = p.size();
    if (n < 2) {
        engine::Debug::LogError("Polygon: an offset outline needs at least two vertices");
        return {};
    }
    std::vector<Vector2> out;
    out.reserve(n);
    Vector2 d = (p[1] - p[0]).normalized();
    Vector2 m = GetPerpendicular(d);
    for (std::size_t k = 0; k < n; ++k) {
        const Vector2 v = p[(k + 1) % n];
        const Vector2 w = p[(k + 2) % n];
        const Vector2 d2 = (w - v).normalized();
        const Vector2 m2 = GetPerpendicular(d2);
        // Both edge lines are shifted one unit left and taken relative to the vertex, so their
        // crossing is the corner's move for an offset of 1. At (1, 0) of a counter-clockwise unit
        // square they are y = 1 and x = -1, the move is (-1, 1), and an offset of 0.1 gives (0.9,
        // 0.1).
        const Vector2 x = Line2D(m, m + d).Intersect(Line2D(m2, m2 + d2));
        out.push_back(v + x * offset);
        d = d2;
        m = m2;
    }
    return out;
}

// The closing piece joins the run after the last crossing to the run before the first one.
// When the first crossing lies on the closing edge (the last vertex to vertex 0), that piece
// holds no vertex 0 and lies wholly on the last vertex's side, so it is filed by that side.
std::array<std::vector<Polygon>, 2> Polygon::Split(const Line2D& line) const {
    std::array<std::vector<Polygon>, 2> lists;
    const std::vector<Vector2>& p = *_path;
    const std::size_t n = p.size();
    if (n == 0) {
        engine::Debug::LogError("Polygon: an empty path cannot be split");
        return lists;
    }
    auto listOf = [&](int side) -> std::vector<Polygon>& { return lists[side == -1 ? 0 : 1]; };

    const int s0 = line.Side(p[0]);
    const int sLast = line.Side(p[n - 1]);
    int previousSide = sLast;
    Vector2 previous = p[n - 1];
    std::vector<Vector2> run;
    std::vector<Vector2> firstRun;
    bool crossed = false;
    bool crossedOnClosingEdge = false;
    std::optional<std::pair<int, std::size_t>> target;  // side and index in its list

    // Cutting the square (0,0), (2,0), (2,2), (0,2) at x = 1 saves (0,0), (1,0) as firstRun, files
    // (1,0), (2,0), (2,2), (1,2) on the right, and ends with (1,2), (0,2) plus firstRun on the
    // left.
    for (std::size_t i = 0; i < n; ++i) {
        const int d = line.Side(p[i]);
        if (std::abs(previousSide - d) == 2) {
            const Vector2 x = Line2D(previous, p[i]).Intersect(line);
            run.push_back(x);
            if (!crossed) {
                firstRun = run;
                crossed = true;
                crossedOnClosingEdge = i == 0;
            } else if (target) {
                listOf(target->first)[target->second].AppendToPath(run);
            } else {
                listOf(previousSide).emplace_back(run);
            }
            target.reset();
            run.assign(1, x);
            std::vector<Polygon>& candidates = listOf(d);
            // When the vertex just reached lies inside a piece already filed on its side, the run
            // starting here is appended to that piece at the next crossing instead of opening a
            // new one.
            for (std::size_t k = 0; k < candidates.size(); ++k) {
                if (candidates[k].GetWindingNumber(p[i]) != 0) {
                    target.emplace(d, k);
                    break;
                }
            }
        }
        previousSide = d;
        run.push_back(p[i]);
        previous = p[i];
    }
    // Without a crossing firstRun is empty and run holds every vertex, so the whole path is filed
    // on vertex 0's side.
    run.insert(run.end(), firstRun.begin(), firstRun.end());
    listOf(crossedOnClosingEdge ? sLast : s0).emplace_back(std::move(run));
    return lists;
}

std::vector<Polygon> Polygon::TestSplit() const {
    const float yc = _rect.yMin() + _rect.height * 0.5f;
    const float xc = _rect.xMin() + _rect.width * 0.5f;
    std::vector<Polygon> halves;
    for (std::vector<Polygon>& side : Split(Line2D({0.0f, yc}, {1.0f, yc})))
        for (Polygon& piece : side) halves.push_back(std::move(piece));
    std::vector<Polygon> quarters;
    // Placed at the centre of the whole rectangle, not of each half, so both halves are cut along
    // one line.
    const Line2D vertical({xc, 0.0f}, {xc, 1.0f});
    for (const Polygon& half : halves)
        for (std::vector<Polygon>& side : half.Split(vertical))
            for (Polygon& piece : side) quarters.push_back(std::move(piece));
    return quarters;
}

// Column cuts keep the left side (-1) and carry the right one on; row cuts keep the side
// below (+1 under a horizontal line drawn left to right) and carry the pieces above upwards.
// What is left above the last row and right of the last column is kept as well. Cut
// positions are multiples of the size from the minimum corner, so every positive size ends.
std::vector<Polygon> Polygon::Subdivide(Vector2 size) const {
    if (!(size.x > 0.0f && size.y > 0.0f && std::isfinite(size.x) && std::isfinite(size.y))) {
        engine::Debug::LogError("Polygon: Subdivide needs a positive, finite cell size, got " +
                                size.ToString());
        return {};
    }
    const engine::Rect r = _rect;
    std::vector<Polygon> result;
    auto addColumn = [&](std::vector<Polygon> column) {
        for (std::int64_t k = 1;; ++k) {
            const float y = r.yMin() + float(k) * size.y;
            if (!(y < r.yMax())) break;
            // The direction matters: left to right gives slope +0, so a point above gets xl =
            // +infinity and side -1. Swapping the two points would make the slope -0 and exchange
            // the two lists read below.
            const Line2D row({0.0f, y}, {1.0f, y});
            std::vector<Polygon> above;
            for (const Polygon& piece : column) {
                auto parts = piece.Split(row);
                for (Polygon& below : parts[1]) result.push_back(std::move(below));
                for (Polygon& up : parts[0]) above.push_back(std::move(up));
            }
            column = std::move(above);
        }
        for (Polygon& top : column) result.push_back(std::move(top));
    };
    // A polygon that fits in one cell is never cut and comes back as this copy, which shares the
    // path array.
    std::vector<Polygon> stock{*this};
    for (std::int64_t k = 1;; ++k) {
        const float x = r.xMin() + float(k) * size.x;
        // No cut is made on the right edge itself. A width of 10 with size.x 4 is cut at 4 and 8,
        // giving columns of 4, 4 and 2.
        if (!(x < r.xMax())) break;
        const Line2D cut({x, 0.0f}, {x, 1.0f});
        std::vector<Polygon> column, next;
        for (const Polygon& piece : stock) {
            auto parts = piece.Split(cut);
            for (Polygon& left : parts[0]) column.push_back(std::move(left));
            for (Polygon& right : parts[1]) next.push_back(std::move(right));
        }
        addColumn(std::move(column));
        stock = std::move(next);
    }
    addColumn(std::move(stock));
    return result;
}

}  // namespace Odlumex::Math
