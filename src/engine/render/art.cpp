/*
 * Turns a JSON sprite description into straight-alpha RGBA pixels by drawing its shapes with
 * cairo. Paint passes the text to ReadDescription, whose callback runs PaintDocument; that checks
 * the header fields, creates an image surface and has a Painter draw the shapes in array order, so
 * later ones cover earlier ones. The reading helpers carry a JSON pointer beside each value so
 * that an error can name the element. Bad input goes to Fail, which the code relies on not to
 * return.
 */
#include "engine/render/art.h"

#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/scene/description.h"

namespace engine::art {

namespace {

using content::Child;
using content::Fail;
using content::Json;

double Number(const Json& v, const std::string& at) {
    if (!v.is_number()) Fail(at, std::string("expected a number, got ") + content::TypeName(v));
    const double d = v.get<double>();
    if (!std::isfinite(d)) Fail(at, "expected a finite number");
    return d;
}

// The fallback applies only when the key is absent. A key that is present with another type, null
// included, still goes through Number and fails.
double NumberOr(const Json& obj, std::string_view key, const std::string& at, double fallback) {
    auto it = obj.find(key);
    return it == obj.end() ? fallback : Number(*it, Child(at, key));
}

// Returns a reference into obj, so the result must not outlive the document. The error carries the
// parent's pointer, since a missing key has no place of its own.
const Json& Required(const Json& obj, std::string_view key, const std::string& at) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(at, "missing \"" + std::string(key) + "\"");
    return *it;
}

// The length must match exactly, so callers can index the result without checking it. Each element
// is reported under its index, as in "/size/1" for the second side.
std::vector<double> Numbers(const Json& v, const std::string& at, std::size_t count) {
    if (!v.is_array() || v.size() != count) {
        Fail(at, "expected an array of " + std::to_string(count) + " numbers");
    }
    std::vector<double> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(Number(v[i], Child(at, i)));
    return out;
}

// Narrows to float, so points carry about seven significant digits, while rectangles and path data
// stay in double.
Vector2 Point(const Json& v, const std::string& at) {
    auto n = Numbers(v, at, 2);
    return {float(n[0]), float(n[1])};
}

// Array components use the same 0 to 1 scale that hex strings are converted to, so [1, 0.5, 0] is
// an opaque orange. With three components alpha keeps its initial 1.
Color ColorValue(const Json& v, const std::string& at) {
    if (v.is_string()) {
        if (auto c = ParseHexColor(v.get<std::string>())) return *c;
        Fail(at, "not a colour: \"" + v.get<std::string>() + "\"");
    }
    if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
        Color c(0, 0, 0, 1);
        for (std::size_t i = 0; i < v.size(); ++i) c[i] = float(Number(v[i], Child(at, i)));
        return c;
    }
    Fail(at, std::string("expected a colour (\"#rrggbb\" or [r, g, b, a]), got ") +
                 content::TypeName(v));
}

// Draws into a context it borrows and does not free. The methods pass the outline and the source
// to each other through cairo's own state, so their order matters.
struct Painter {
    cairo_t* cr;

    void AddStops(cairo_pattern_t* pattern, const Json& stops, const std::string& at) {
        if (!stops.is_array() || stops.empty()) Fail(at, "expected a list of stops");
        for (std::size_t i = 0; i < stops.size(); ++i) {
            const std::string sat = Child(at, i);
            const Json& s = stops[i];
            if (!s.is_array() || s.size() != 2) Fail(sat, "expected [offset, colour]");
            const double offset = Number(s[0], Child(sat, 0));
            const Color c = ColorValue(s[1], Child(sat, 1));
            cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, c.a);
        }
    }

    // Sets the source for a fill; the caller owns nothing afterwards.
    void SetFillSource(const Json& fill, const std::string& at) {
        // An object means a gradient and anything else is read as a flat colour. If both keys are
        // present, "linear" wins because it is looked up first.
        if (fill.is_object()) {
            cairo_pattern_t* pattern = nullptr;
            if (auto it = fill.find("linear"); it != fill.end()) {
                const std::string lat = Child(at, "linear");
                // Gradient points are in canvas coordinates like the shape's own, not fractions of
                // its bounds.
                const Vector2 from = Point(Required(*it, "from", lat), Child(lat, "from"));
                const Vector2 to = Point(Required(*it, "to", lat), Child(lat, "to"));
                pattern = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
                // Frees the pattern if AddStops fails. After release the raw pointer owns it
                // again, until the destroy call below.
                std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> guard(
                    pattern, cairo_pattern_destroy);
                AddStops(pattern, Required(*it, "stops", lat), Child(lat, "stops"));
                guard.release();
            } else if (auto rt = fill.find("radial"); rt != fill.end()) {
                const std::string rat = Child(at, "radial");
                const Vector2 c = Point(Required(*rt, "center", rat), Child(rat, "center"));
                const double r = Number(Required(*rt, "radius", rat), Child(rat, "radius"));
                // Both circles share a centre and the inner radius is 0, so offset 0 lies at the
                // centre and offset 1 at the given radius.
                pattern = cairo_pattern_create_radial(c.x, c.y, 0.0, c.x, c.y, r);
                std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)> guard(
                    pattern, cairo_pattern_destroy);
                AddStops(pattern, Required(*rt, "stops", rat), Child(rat, "stops"));
                guard.release();
            } else {
                Fail(at, "expected \"linear\" or \"radial\"");
            }
            cairo_set_source(cr, pattern);
            // The context took its own reference when the source was set, so dropping this one
            // does not end the pattern's life.
            cairo_pattern_destroy(pattern);
            return;
        }
        const Color c = ColorValue(fill, at);
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    }

    // Adds only the corner arcs; cairo_arc joins each to the end of the previous one with a
    // straight line, and those lines form the sides. The arcs must therefore stay in this order,
    // clockwise from the top right.
    void RoundedRect(double x, double y, double w, double h, double r) {
        // Capping at half the shorter side keeps neighbouring corners from overlapping: a 40 by 10
        // rectangle with radius 8 gets 5. A negative radius becomes 0, which gives square corners.
        r = std::max(0.0, std::min(r, std::min(w, h) / 2.0));
        const double pi = 3.14159265358979323846;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
        cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
        cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
        cairo_close_path(cr);
    }

    // Appends SVG-style path text to the current path, upper case commands being absolute and
    // lower case relative. One turn of the loop handles one command's set of numbers, and a
    // repeated command may omit its letter. For example "M0 0 10 0 l0 5" moves to (0,0), then
    // draws lines to (10,0) and (10,5).
    void PathData(const std::string& d, const std::string& at) {
        std::size_t i = 0;
        // Commas count as blanks. The cast matters because isspace is undefined for negative char
        // values.
        auto skip = [&] {
            while (i < d.size() && (std::isspace(static_cast<unsigned char>(d[i])) || d[i] == ','))
                ++i;
        };
        // strtod stops at the first character it cannot use, so "10-5" reads as 10 and then -5
        // without a separator. Reading nothing, or overflowing to infinity, is an error.
        auto number = [&]() -> double {
            skip();
            const char* start = d.c_str() + i;
            char* end = nullptr;
            const double v = std::strtod(start, &end);
            if (end == start || !std::isfinite(v)) {
                Fail(at, "path: expected a number at character " + std::to_string(i));
            }
            i += static_cast<std::size_t>(end - start);
            return v;
        };
        // Peeks for the start of another number, consuming nothing but blanks and commas.
        auto more = [&] {
            skip();
            return i < d.size() && (std::isdigit(static_cast<unsigned char>(d[i])) || d[i] == '-' ||
                                    d[i] == '+' || d[i] == '.');
        };
        char cmd = 0;
        double cx = 0, cy = 0;  // current point
        bool started = false;
        while (true) {
            skip();
            if (i >= d.size()) break;
            if (std::isalpha(static_cast<unsigned char>(d[i]))) {
                cmd = d[i++];
            } else if (cmd == 0) {
                Fail(at, "path: expected a command at character " + std::to_string(i));
            }
            const bool rel = std::islower(static_cast<unsigned char>(cmd));
            // The origin is fixed before any of the command's numbers are read, so all points of
            // one relative curve are measured from its starting point and not from each other.
            const double ox = rel ? cx : 0.0, oy = rel ? cy : 0.0;
            switch (std::toupper(static_cast<unsigned char>(cmd))) {
                case 'M': {
                    // Declarators are evaluated left to right, so x is read before y. As two
                    // arguments of one call their order would be unspecified; the other commands
                    // rely on this too.
                    const double x = number() + ox, y = number() + oy;
                    cairo_move_to(cr, x, y);
                    cx = x, cy = y, started = true;
                    cmd = rel ? 'l' : 'L';  // further pairs are line segments
                    break;
                }
                case 'L': {
                    const double x = number() + ox, y = number() + oy;
                    if (!started) Fail(at, "path: a line before any move");
                    cairo_line_to(cr, x, y);
                    cx = x, cy = y;
                    break;
                }
                case 'H': {
                    const double x = number() + ox;
                    cairo_line_to(cr, x, cy);
                    cx = x;
                    break;
                }
                case 'V': {
                    const double y = number() + oy;
                    cairo_line_to(cr, cx, y);
                    cy = y;
                    break;
                }
                case 'C': {
                    const double x1 = number() + ox, y1 = number() + oy;
                    const double x2 = number() + ox, y2 = number() + oy;
                    const double x = number() + ox, y = number() + oy;
                    if (!started) Fail(at, "path: a curve before any move");
                    cairo_curve_to(cr, x1, y1, x2, y2, x, y);
                    cx = x, cy = y;
                    break;
                }
                case 'Q': {
                    // The cubic's control points lie two thirds of the way from each end to the
                    // quadratic's single one. From (0,0) by way of (3,3) to (6,0) they are (2,2)
                    // and (4,2).
                    const double qx = number() + ox, qy = number() + oy;
                    const double x = number() + ox, y = number() + oy;
                    if (!started) Fail(at, "path: a curve before any move");
                    // The quadratic as a cubic with the same shape.
                    cairo_curve_to(cr, cx + 2.0 / 3.0 * (qx - cx), cy + 2.0 / 3.0 * (qy - cy),
                                   x + 2.0 / 3.0 * (qx - x), y + 2.0 / 3.0 * (qy - y), x, y);
                    cx = x, cy = y;
                    break;
                }
                case 'Z':
                    cairo_close_path(cr);
                    double px, py;
                    // Closing returns cairo's current point to the start of the sub-path, and
                    // relative commands after Z count from there: "M5 5 l10 0 0 10 z l1 0" ends at
                    // (6,5).
                    cairo_get_current_point(cr, &px, &py);
                    cx = px, cy = py;
                    if (more()) Fail(at, "path: numbers after Z");
                    continue;
                default:
                    Fail(at, std::string("path: unsupported command '") + cmd + "'");
            }
            // After a full set of numbers only another number, a letter or the end may follow.
            // Testing here gives a clearer message than a failed number on the next turn.
            if (!more() && i < d.size() && !std::isalpha(static_cast<unsigned char>(d[i]))) {
                Fail(at, "path: unexpected character at " + std::to_string(i));
            }
        }
    }

    // Replaces the context's path with the shape's outline and paints nothing; Shape fills and
    // strokes it afterwards.
    void Outline(const Json& shape, const std::string& at) {
        const Json& typeValue = Required(shape, "type", at);
        if (!typeValue.is_string()) Fail(Child(at, "type"), "expected a string");
        const std::string type = typeValue.get<std::string>();
        cairo_new_path(cr);
        if (type == "circle") {
            const Vector2 c = Point(Required(shape, "center", at), Child(at, "center"));
            const double r = Number(Required(shape, "radius", at), Child(at, "radius"));
            if (r < 0) Fail(Child(at, "radius"), "negative radius");
            cairo_arc(cr, c.x, c.y, r, 0, 2 * 3.14159265358979323846);
        } else if (type == "ellipse") {
            const Vector2 c = Point(Required(shape, "center", at), Child(at, "center"));
            const Vector2 r = Point(Required(shape, "radii", at), Child(at, "radii"));
            // A zero radius would make the scale below impossible to invert, which puts a cairo
            // context into an error state.
            if (r.x <= 0 || r.y <= 0) Fail(Child(at, "radii"), "radii must be positive");
            // Draws a unit circle under a stretched matrix. Path points are stored already
            // transformed, so restoring here keeps the ellipse while a later stroke gets an even
            // width.
            cairo_save(cr);
            cairo_translate(cr, c.x, c.y);
            cairo_scale(cr, r.x, r.y);
            cairo_arc(cr, 0, 0, 1, 0, 2 * 3.14159265358979323846);
            cairo_restore(cr);
        } else if (type == "rect" || type == "roundedRect") {
            // The four numbers are x, y, width and height for both kinds; only "roundedRect" needs
            // a radius.
            auto r = Numbers(Required(shape, "rect", at), Child(at, "rect"), 4);
            if (type == "rect") {
                cairo_rectangle(cr, r[0], r[1], r[2], r[3]);
            } else {
                RoundedRect(r[0], r[1], r[2], r[3],
                            Number(Required(shape, "radius", at), Child(at, "radius")));
            }
        } else if (type == "polygon") {
            const Json& pts = Required(shape, "points", at);
            if (!pts.is_array() || pts.size() < 3)
                Fail(Child(at, "points"), "expected at least 3 points");
            for (std::size_t i = 0; i < pts.size(); ++i) {
                const Vector2 p = Point(pts[i], Child(Child(at, "points"), i));
                if (i == 0)
                    cairo_move_to(cr, p.x, p.y);
                else
                    cairo_line_to(cr, p.x, p.y);
            }
            // Joins the last point to the first, so the description need not repeat it.
            cairo_close_path(cr);
        } else if (type == "path") {
            const Json& d = Required(shape, "d", at);
            if (!d.is_string()) Fail(Child(at, "d"), "expected a string");
            PathData(d.get<std::string>(), Child(at, "d"));
        } else {
            Fail(Child(at, "type"), "unknown shape type \"" + type + "\"");
        }
    }

    // Paints the fill first and the stroke over it; both are optional. The stroke is centred on
    // the outline, so half its width covers the fill's edge.
    void Shape(const Json& shape, const std::string& at) {
        if (!shape.is_object()) Fail(at, "expected a shape object");
        const double opacity = NumberOr(shape, "opacity", at, 1.0);
        Outline(shape, at);
        // Below full opacity, fill and stroke are drawn into a temporary group that is blended
        // once. Blending them separately would let the fill show through the inner half of the
        // stroke.
        const bool grouped = opacity < 1.0;
        if (grouped) cairo_push_group(cr);
        if (auto fill = shape.find("fill"); fill != shape.end()) {
            SetFillSource(*fill, Child(at, "fill"));
            // The preserving call keeps the path for the stroke; a plain fill would clear it.
            cairo_fill_preserve(cr);
        }
        if (auto stroke = shape.find("stroke"); stroke != shape.end()) {
            const std::string sat = Child(at, "stroke");
            if (!stroke->is_object()) Fail(sat, "expected {\"color\": ..., \"width\": ...}");
            const Color c = ColorValue(Required(*stroke, "color", sat), Child(sat, "color"));
            const double width = NumberOr(*stroke, "width", sat, 1.0);
            cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
            cairo_set_line_width(cr, width);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke_preserve(cr);
        }
        cairo_new_path(cr);
        if (grouped) {
            cairo_pop_group_to_source(cr);
            // Only the lower end needs a clamp, since a group exists only for opacity below 1.
            cairo_paint_with_alpha(cr, std::max(0.0, opacity));
        }
    }
};

// Limit for each side in pixels. At 4096 by 4096 the four-byte surface alone takes 64 MiB.
constexpr int kMaxCanvas = 4096;

}  // namespace

// Gathers the digit values first, then picks the form by their count. Any other count, as for a
// lone "#", or a character that is not a hex digit gives none.
std::optional<Color> ParseHexColor(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    std::string_view hex = text.substr(1);
    auto digit = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    std::vector<int> v;
    for (char ch : hex) {
        const int d = digit(ch);
        if (d < 0) return std::nullopt;
        v.push_back(d);
    }
    if (v.size() == 3) {
        // A single digit d stands for the pair dd, and d * 16 + d is d * 17, so "#f80" gives 255,
        // 136 and 0 before scaling.
        return Color(v[0] * 17 / 255.0f, v[1] * 17 / 255.0f, v[2] * 17 / 255.0f, 1.0f);
    }
    if (v.size() == 6 || v.size() == 8) {
        Color c(0, 0, 0, 1);
        // Six digits fill red, green and blue and leave alpha at 1; eight set alpha too. The pair
        // "80" gives 8 * 16 + 0 = 128, about 0.502.
        for (std::size_t i = 0; i < v.size() / 2; ++i)
            c[i] = (v[2 * i] * 16 + v[2 * i + 1]) / 255.0f;
        return c;
    }
    return std::nullopt;
}

namespace {

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Canvas PaintDocument(const Json& doc, Vector2Int* declaredSize) {
    if (!doc.is_object()) Fail("", "expected an object");
    const auto size = Numbers(Required(doc, "size", ""), "/size", 2);
    // Tested on the doubles before rounding, so the conversions to int below cannot overflow. A
    // side of 63.5 then rounds to 64.
    if (size[0] < 1 || size[1] < 1 || size[0] > kMaxCanvas || size[1] > kMaxCanvas)
        Fail("/size", "each side must be 1 to " + std::to_string(kMaxCanvas) + " pixels");
    Canvas canvas;
    canvas.width = static_cast<int>(std::lround(size[0]));
    canvas.height = static_cast<int>(std::lround(size[1]));
    // Written before the remaining fields are read, so the caller learns the size even if one of
    // them or a shape fails.
    if (declaredSize) *declaredSize = {canvas.width, canvas.height};
    if (auto p = doc.find("pivot"); p != doc.end()) canvas.pivot = Point(*p, "/pivot");
    canvas.pixelsPerUnit = float(NumberOr(doc, "pixelsPerUnit", "", 100.0));
    // Tested after narrowing, so a positive number too small for float, which becomes 0, is
    // refused too.
    if (canvas.pixelsPerUnit <= 0) Fail("/pixelsPerUnit", "must be positive");
    const Json& shapes = Required(doc, "shapes", "");
    if (!shapes.is_array()) Fail("/shapes", "expected an array of shapes");

    // Declared before the context so that it is destroyed after it. A new image surface starts
    // transparent, so uncovered pixels end with alpha 0.
    const SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas.width, canvas.height),
        cairo_surface_destroy);
    const ContextPtr cr(cairo_create(surface.get()), cairo_destroy);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GOOD);
    Painter painter{cr.get()};
    for (std::size_t i = 0; i < shapes.size(); ++i) painter.Shape(shapes[i], Child("/shapes", i));
    // Pending drawing must be finished before the pixels are read directly. A cairo context keeps
    // its first error, so one status check covers all the shapes.
    cairo_surface_flush(surface.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
        Fail("", std::string("painting failed: ") + cairo_status_to_string(cairo_status(cr.get())));
    // Cairo keeps premultiplied native-endian ARGB; the textures hold straight RGBA.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows may be padded, so they are stepped by this byte count and not by the width.
    const int stride = cairo_image_surface_get_stride(surface.get());
    canvas.pixels.resize(static_cast<std::size_t>(canvas.width) * canvas.height);
    for (int y = 0; y < canvas.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            // Undoes the premultiplication, adding a / 2 to round to nearest: 64 stored at alpha
            // 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 is handled apart to avoid dividing by
            // zero.
            auto un = [a](unsigned c) -> std::uint8_t {
                return a == 0 ? 0
                              : static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
            };
            canvas.pixels[static_cast<std::size_t>(y) * canvas.width + x] =
                Color32(un((p >> 16) & 0xff), un((p >> 8) & 0xff), un(p & 0xff),
                        static_cast<std::uint8_t>(a));
        }
    }
    return canvas;
}

}  // namespace

// The result is assigned only once PaintDocument has returned, so a failure inside it leaves the
// optional empty.
std::optional<Canvas> Paint(std::string_view jsonText, std::string_view shownName,
                            std::string* error, Vector2Int* declaredSize) {
    std::optional<Canvas> canvas;
    content::ReadDescription(
        jsonText, shownName, [&](const Json& doc) { canvas = PaintDocument(doc, declaredSize); },
        error);
    return canvas;
}

}  // namespace engine::art
