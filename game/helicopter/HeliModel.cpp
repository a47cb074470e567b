/*
 * Generates the garage's helicopters from numbers: a Design goes in, and meshes plus a JSON object
 * tree that refers to them by name come out. Place first fixes the shared anchor points. The part
 * functions then describe sections or outlines, which Loft and Lathe turn into point grids and
 * Emit into triangles sorted by material. Build runs these in turn, moves each part into its
 * object's frame and adds lights, colliders, shadow and sounds. Forward is +Z, up is +Y, right is
 * +X, and the gear stands on y = 0. Object names must match the paths in DefaultComponents.
 */
#include "game/helicopter/HeliModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace heli {
namespace {

using nlohmann::json;
using wf::Color;
using wf::Mesh;
using wf::Vec2;
using wf::Vec3;
using wf::Vec4;

constexpr float kPi = 3.14159265358979f;

// The values index kMatName and every Part's mesh array, so the lists must stay in step. Order
// also matters to Build: the lowest material with triangles becomes the part's own object and the
// others become its children.
enum Mat { Paint, Trim, Glass, Metal, Dark, Rotor, Tip, Rubber, kMatCount };
const char* const kMatName[kMatCount] = {"Paint", "Trim", "Glass", "Metal", "Dark", "Rotor", "Tip", "Rubber"};

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// Eases from 0 to 1 with a flat slope at both ends, so a shape blended with it leaves its straight
// part without a kink. The clamp holds values outside the range at the ends; 0.25 gives 0.0625 *
// 2.5 = 0.156.
float Smooth(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}
// Raises the size and puts the sign back, since std::pow of a negative base with a fractional
// exponent is NaN. SignPow(-0.25, 0.5) is -0.5.
float SignPow(float x, float p) { return std::copysign(std::pow(std::abs(x), p), x); }

// ---------------------------------------------------------------- surfaces
// A grid of points: rows along a part, columns around it (the columns always wrap; the rows
// wrap for surfaces of revolution of a closed outline). `inside` holds, for every point, a
// point inside the solid, which decides which way the surface faces.
struct Grid {
    // The points are stored row by row, and p and inside must both hold rows * cols entries,
    // because Emit addresses them with one shared index.
    int rows = 0, cols = 0;
    bool wrapRows = false;
    std::vector<Vec3> p, inside;
    std::vector<Vec4> color;  // optional, per point
    Vec3& at(int i, int j) { return p[size_t(i) * cols + j]; }
};

// The meshes of one part, one per material.
struct Part {
    std::array<std::shared_ptr<Mesh>, kMatCount> mesh;
    Mesh& Get(int mat) {
        // Created on first use, so a material the part does not need stays null and Build skips
        // it. Later Emit calls add to the same mesh, which is how both skids end up in one.
        if (!mesh[mat]) mesh[mat] = std::make_shared<Mesh>();
        return *mesh[mat];
    }
};

using Classify = std::function<int(int row, int col)>;

// Emits the grid's triangles into the part: smooth normals shared across materials (a row
// repeated at the same place makes a hard edge), degenerate triangles left out, every
// triangle facing away from `inside`.
void Emit(Part& out, const Grid& g, const Classify& cls) {
    // An open grid has one band of quads fewer than it has rows; a wrapped one also joins the last
    // row to the first. The modulo in id closes both directions: with 36 columns, column 36 is
    // column 0 again.
    const int rowQuads = g.wrapRows ? g.rows : g.rows - 1;
    auto id = [&](int i, int j) { return ((i % g.rows) * g.cols) + (j % g.cols); };
    std::vector<Vec3> acc(g.p.size(), Vec3(0.f));
    struct Tri {
        int a, b, c, mat;
    };
    std::vector<Tri> tris;
    for (int i = 0; i < rowQuads; ++i)
        for (int j = 0; j < g.cols; ++j) {
            const int a = id(i, j), b = id(i, j + 1), c = id(i + 1, j + 1), d = id(i + 1, j);
            const int mat = cls ? cls(i, j) : Paint;
            for (auto t : {Tri{a, b, c, mat}, Tri{a, c, d, mat}}) {
                // The cross product is twice the triangle's area long, so summing it unnormalised
                // weights each vertex normal by area. Triangles without area are dropped: beside a
                // row shrunk to a point one of the quad's two goes, and between two equal rows
                // both go. That keeps the normals on either side of a repeated row separate and
                // the edge hard.
                Vec3 n = glm::cross(g.p[t.b] - g.p[t.a], g.p[t.c] - g.p[t.a]);
                if (glm::length(n) < 1e-9f) continue;
                acc[t.a] += n;
                acc[t.b] += n;
                acc[t.c] += n;
                tris.push_back(t);
            }
        }
    // The grid's order is consistent; one vote says whether it faces out.
    double vote = 0;
    // Compares each summed normal with the direction from the inside point to the surface. The
    // total decides for all triangles at once, so a few points whose inside point fits badly
    // cannot turn single faces around.
    for (size_t k = 0; k < g.p.size(); ++k) vote += glm::dot(acc[k], g.p[k] - g.inside[k]);
    const bool flip = vote < 0;
    if (flip)
        for (auto& n : acc) n = -n;
    // A row shrunk to one point (a nose, a cap's centre) takes the mean of its normals.
    for (int i = 0; i < g.rows; ++i) {
        // Each copy of the point would otherwise keep the normal of its own thin triangle and the
        // tip would look faceted. The sum needs no division, as normals are brought to unit length
        // below.
        bool point = true;
        for (int j = 1; j < g.cols && point; ++j) point = glm::length(g.p[id(i, j)] - g.p[id(i, 0)]) < 1e-6f;
        if (!point) continue;
        Vec3 sum(0.f);
        for (int j = 0; j < g.cols; ++j) sum += acc[id(i, j)];
        for (int j = 0; j < g.cols; ++j) acc[id(i, j)] = sum;
    }
    std::vector<Vec3> normal(g.p.size());
    for (size_t k = 0; k < g.p.size(); ++k) {
        // A point whose triangles were all dropped, or whose normals cancel out, has no usable
        // sum. It takes the outward direction, or up when it sits on its own inside point, instead
        // of dividing by zero.
        float len = glm::length(acc[k]);
        Vec3 out = g.p[k] - g.inside[k];
        normal[k] = len > 1e-12f ? acc[k] / len : (glm::length(out) > 1e-9f ? glm::normalize(out) : Vec3(0, 1, 0));
    }
    // Maps a grid point to its vertex, separately for each material. A point on a colour border is
    // copied into both meshes with the same normal, so the shading runs on across it. New numbers
    // start at the mesh's current size, because it may hold vertices from an earlier Emit.
    std::array<std::map<int, uint32_t>, kMatCount> index;
    for (const Tri& t : tris) {
        Mesh& m = out.Get(t.mat);
        auto vert = [&](int k) {
            auto [it, fresh] = index[t.mat].try_emplace(k, uint32_t(m.vertices.size()));
            if (fresh) {
                wf::Vertex v;
                v.position = g.p[k];
                v.normal = normal[k];
                v.uv = Vec2(float(k % g.cols) / g.cols, float(k / g.cols) / std::max(1, g.rows - 1));
                v.color = g.color.empty() ? Vec4(1.f) : g.color[k];
                m.vertices.push_back(v);
            }
            return it->second;
        };
        uint32_t a = vert(t.a), b = vert(t.b), c = vert(t.c);
        // Goes with the negated normals above: swapping two corners reverses the winding, so face
        // and normal agree.
        if (flip) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
}

// A section of a loft: centre, the two axes of its plane, half sizes along them and the
// superellipse exponent (2: ellipse; larger: squarer).
struct Section {
    Vec3 c;
    Vec3 u, v;
    float a, b, n = 2.f;
};

Grid Loft(const std::vector<Section>& s, int cols) {
    Grid g;
    g.rows = int(s.size());
    g.cols = cols;
    for (const Section& sec : s)
        for (int j = 0; j < cols; ++j) {
            // The power 2 / n bends the circle into a superellipse. With n = 2 it is 1, and 45
            // degrees lies at 0.707 of the half width; with n = 4 it is 0.5, and the same point
            // moves out to 0.841, giving fuller corners. Half sizes of 0 put the whole row on the
            // centre.
            const float th = 2 * kPi * j / cols, e = 2.f / sec.n;
            const float x = sec.a * SignPow(std::cos(th), e), y = sec.b * SignPow(std::sin(th), e);
            g.p.push_back(sec.c + sec.u * x + sec.v * y);
            g.inside.push_back(sec.c);
        }
    return g;
}

// Flat ends: each end section repeated (a hard edge) and closed by a point at its centre.
std::vector<Section> Capped(std::vector<Section> s) {
    // The copies come before the insert, which may move the vector's storage. The result is four
    // sections longer: centre, rim, the original run, rim, centre. Code that picks materials by
    // row must allow for this, as the original section 0 is now row 2. The input must not be
    // empty.
    Section first = s.front(), last = s.back();
    Section f0 = first, l0 = last;
    f0.a = f0.b = 0;
    l0.a = l0.b = 0;
    s.insert(s.begin(), {f0, first});
    s.push_back(last);
    s.push_back(l0);
    return s;
}

// A tube along a path of points (a frame follows the path; `side` is the first axis of the
// sections where the path allows).
std::vector<Section> Tube(const std::vector<Vec3>& path, float radius, Vec3 side, float n = 2.f) {
    std::vector<Section> s;
    for (size_t k = 0; k < path.size(); ++k) {
        // The direction at a point runs from its predecessor to its successor; the ends use the
        // one neighbour they have. A path therefore needs at least two distinct points, or there
        // is nothing to normalise.
        Vec3 t = path[std::min(k + 1, path.size() - 1)] - path[k == 0 ? 0 : k - 1];
        t = glm::normalize(t);
        // Removes from side its share along the path, so the section stands square to it. If side
        // runs along the path nothing is left and the cross product with up takes over; a vertical
        // path therefore needs a side that is not vertical, such as the X that Mast passes.
        Vec3 u = side - t * glm::dot(side, t);
        if (glm::length(u) < 1e-4f) u = glm::cross(t, Vec3(0, 1, 0));
        u = glm::normalize(u);
        Vec3 v = glm::normalize(glm::cross(t, u));
        s.push_back({path[k], u, v, radius, radius, n});
    }
    return s;
}

// Points of a Catmull-Rom curve through `ctrl`, `per` points per span.
std::vector<Vec3> Curve(const std::vector<Vec3>& ctrl, int per) {
    std::vector<Vec3> out;
    for (size_t i = 0; i + 1 < ctrl.size(); ++i) {
        // The first and last control points stand in for the missing neighbours. At t = 0 the
        // formula yields p1 exactly, so the curve passes through each control point; the last is
        // added after the loop. Five points at 4 per span give 4 * 4 + 1 = 17.
        Vec3 p0 = ctrl[i == 0 ? 0 : i - 1], p1 = ctrl[i], p2 = ctrl[i + 1], p3 = ctrl[std::min(i + 2, ctrl.size() - 1)];
        for (int k = 0; k < per; ++k) {
            float t = float(k) / per, t2 = t * t, t3 = t2 * t;
            out.push_back(0.5f * ((2.f * p1) + (-p0 + p2) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                                  (-p0 + 3.f * p1 - 3.f * p2 + p3) * t3));
        }
    }
    out.push_back(ctrl.back());
    return out;
}

// A surface of revolution of an outline of (radius, height along the axis) points. An open
// outline must start and end on the axis; a closed one (`loop`) may not touch it.
Grid Lathe(const std::vector<Vec2>& outline, Vec3 origin, Vec3 axis, int cols, bool loop) {
    axis = glm::normalize(axis);
    // The helper direction must not be parallel to the axis or the cross product vanishes, so X
    // replaces Y for nearly vertical axes.
    Vec3 e1 = glm::normalize(glm::cross(axis, std::abs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0)));
    Vec3 e2 = glm::cross(axis, e1);
    Vec2 mid(0.f);
    for (auto& q : outline) mid += q;
    mid /= float(outline.size());
    // For an open outline the inside point lies on the axis at the mean height. For a closed one
    // it keeps the mean radius and turns with the column, so it sits within the ring's own
    // cross-section; a point on the axis would make the ring's inner wall vote the wrong way in
    // Emit.
    if (!loop) mid.x = 0;
    Grid g;
    g.rows = int(outline.size());
    g.cols = cols;
    g.wrapRows = loop;
    for (auto& q : outline)
        for (int j = 0; j < cols; ++j) {
            const float th = 2 * kPi * j / cols;
            const Vec3 radial = e1 * std::cos(th) + e2 * std::sin(th);
            g.p.push_back(origin + axis * q.y + radial * q.x);
            g.inside.push_back(origin + axis * mid.y + radial * mid.x);
        }
    return g;
}

void Append(Part& out, const Grid& g, int mat) {
    Emit(out, g, [mat](int, int) { return mat; });
}

// ---------------------------------------------------------------- the parts
struct Layout {
    float zFront, zBack, topY, botY;
    float boomY;     // the boom's axis height where it leaves the cabin
    float boomEndZ;  // the end of the boom
    float boomEndY;
    Vec3 mainRotor, tailRotor;
    Vec3 finCentre, stabCentre;
};

Layout Place(const Design& d) {
    Layout l;
    // Worked for Heli2: length 3 around z = 0.5 puts the nose at 2.0 and the back at -1.0, and a
    // boom of 4 ends at -5.0. The roof is 0.5 + 1.55 = 2.05, the boom leaves at 2.05 - 0.434 =
    // 1.616 and ends 0.25 higher, at 1.866.
    l.zFront = d.cabinZ + d.cabinLength / 2;
    l.zBack = d.cabinZ - d.cabinLength / 2;
    l.botY = d.cabinBottom;
    l.topY = d.cabinBottom + d.cabinHeight;
    // The drop below the roof is at least 1.3 boom radii. TailBoom makes its sections 1.1 radii
    // high, so the boom's top stays under the roof line where it starts.
    l.boomY = l.topY - std::max(d.boomRadius * 1.3f, d.cabinHeight * 0.28f);
    l.boomEndZ = l.zBack - d.boomLength;
    l.boomEndY = l.boomY + d.boomRise;
    if (d.layout == RotorLayout::Tandem) {
        // The two discs overlap in plan, so the rear one stands 0.6 higher. For Heli5 the rotors
        // sit at z = 3.99 and -4.41, 8.4 apart, while each has a radius of 5.6.
        l.mainRotor = Vec3(0, d.rotorHeight, l.zFront - d.cabinLength * 0.12f);
        l.tailRotor = Vec3(0, d.rotorHeight + 0.6f, l.zBack + d.cabinLength * 0.08f);
    } else {
        l.mainRotor = Vec3(0, d.rotorHeight, 0);
        // A pusher sits behind the boom's end, a ducted rotor a little above and behind it, and a
        // plain tail rotor to the right, 0.08 beyond the radius of the boom's tip.
        if (d.tail == TailKind::Pusher)
            l.tailRotor = Vec3(0, l.boomEndY, l.boomEndZ - 0.25f);
        else if (d.tail == TailKind::Fenestron)
            l.tailRotor = Vec3(0, l.boomEndY + d.tailRadius * 0.35f, l.boomEndZ - d.tailRadius * 0.5f);
        else
            l.tailRotor = Vec3(d.boomTipRadius + 0.08f, l.boomEndY + d.finHeight * 0.35f, l.boomEndZ - d.finChord * 0.15f);
    }
    l.finCentre = Vec3(0, l.boomEndY + d.finHeight * 0.45f, l.boomEndZ + d.finChord * 0.1f);
    l.stabCentre = Vec3(0, l.boomEndY - 0.02f, l.boomEndZ + d.boomLength * 0.12f);
    return l;
}

// The cabin: a loft from the nose tip back to where the boom leaves it, cut into paint,
// livery trim and glass along the quad grid.
void Fuselage(Part& out, const Design& d, const Layout& l) {
    const int rows = 44, cols = 36;
    const float W = d.cabinWidth / 2, noseY = l.botY + d.noseHeight * d.cabinHeight;
    // Along the cabin t runs from 0 at the nose tip to 1 at the back, and the lengths here are
    // shares of it: the nose ends at tn and the taper starts at tr. joinR and joinY give the half
    // size and height of the back end, for a boom slightly over its radius.
    const float tn = d.noseLength, tr = 1 - d.tailTaper;
    const float joinR = d.layout == RotorLayout::Tandem ? d.cabinHeight * 0.3f : d.boomRadius * 1.08f;
    const float joinY = d.layout == RotorLayout::Tandem ? l.topY - d.cabinHeight * 0.35f : l.boomY;
    std::vector<Section> s;
    std::vector<float> ts;
    for (int k = 0; k < rows; ++k) {
        float t = float(k) / (rows - 1);
        // Shifts rows forward without changing their order: 0.1 becomes about 0.057, while 0.5
        // stays put. ts keeps the shifted values, because the material test needs the real
        // positions.
        t = t < 0.5f ? 0.5f * std::pow(2 * t, 1.35f) : t;  // denser towards the nose
        float a, top, bot, n = d.squareness;
        if (t < tn) {
            // A quarter circle in profile: sq is 0 at the tip, 0.6 at u = 0.2 and 1 where the nose
            // ends. At 0 the width vanishes and top meets bottom at noseY, so the row is a single
            // point and needs no cap. The exponents shape each edge: 0.6 becomes 0.68 for a
            // bubble's roof line but 0.53 for the others, which rise later.
            const float u = t / tn, sq = std::sqrt(std::max(0.f, 1 - (1 - u) * (1 - u)));
            a = W * std::pow(sq, 0.9f);
            top = noseY + (l.topY - noseY) * std::pow(sq, d.bubble ? 0.75f : 1.25f);
            bot = noseY - (noseY - l.botY) * std::pow(sq, 0.7f);
            n = Lerp(2.f, d.squareness, sq);
        } else if (t <= tr) {
            a = W;
            top = l.topY;
            bot = l.botY;
        } else {
            // Shrinks the cabin to joinR around joinY. The bottom uses e to the power 0.7, which
            // is larger than e in between, so the belly rises sooner than the roof sinks. The
            // exponent returns to 2, matching the boom's elliptical sections.
            const float e = Smooth((t - tr) / (1 - tr));
            a = Lerp(W, joinR, e);
            top = Lerp(l.topY, joinY + joinR, e);
            bot = Lerp(l.botY, joinY - joinR, std::pow(e, 0.7f));
            n = Lerp(d.squareness, 2.f, e);
        }
        s.push_back({Vec3(0, (top + bot) / 2, l.zFront - t * d.cabinLength), Vec3(1, 0, 0), Vec3(0, 1, 0), a,
                     std::max(0.f, (top - bot) / 2), n});
        ts.push_back(t);
    }
    // Closed at the back by a flat cap (the boom covers it).
    Section last = s.back(), centre = last;
    centre.a = centre.b = 0;
    s.push_back(last);
    s.push_back(centre);
    // ts must stay as long as s, since the material test reads ts[i + 1] for the closing rows too.
    ts.push_back(1.f);
    ts.push_back(1.f);
    Grid g = Loft(s, cols);

    // Windows are laid out in shares of the cabin length, one every 0.135 behind the canopy. Heli5
    // has five from 0.165, so the last spans 0.705 to 0.81 and ends ahead of its taper at 0.9.
    // More windows or a longer canopy push that end back.
    const float windowStart = d.canopyReach + 0.035f, windowW = 0.105f, windowGap = 0.03f;
    auto cls = [&](int i, int j) {
        const float t = 0.5f * (ts[i] + ts[i + 1]);
        if (i >= rows - 1) return int(Paint);
        // Judged at the quad's middle with the same power that Loft uses, so hv is the share of
        // the section's height: 0 at the bottom, 1 at the top. side is 1 at the widest point and
        // falls towards 0 at the centre line.
        const float th = 2 * kPi * (j + 0.5f) / cols, e = 2.f / s[i].n;
        const float hv = 0.5f + 0.5f * SignPow(std::sin(th), e), side = std::abs(std::cos(th));
        // Canopy: the front's upper part, its lower edge sloping up towards the back.
        const float reach = d.canopyReach, low = d.canopyLow + (d.bubble ? 0.f : 0.22f * t / reach);
        if (t > 0.02f && t < reach && hv > low) {
            const bool post = !d.bubble && side < 0.06f && hv > 0.55f;  // the windscreen's middle post
            const bool roofBack = !d.bubble && hv > 0.93f && t > reach * 0.7f;
            if (!post && !roofBack) return int(Glass);
        }
        // Side windows.
        for (int w = 0; w < d.sideWindows; ++w) {
            const float w0 = windowStart + w * (windowW + windowGap);
            if (t > w0 && t < w0 + windowW && hv > 0.52f && hv < 0.86f && side > 0.5f) return int(Glass);
        }
        switch (d.livery) {
            case Livery::Belly:
                if (hv < 0.27f) return int(Trim);
                break;
            case Livery::Stripe:
                if (hv > 0.34f && hv < 0.45f && t > 0.06f) return int(Trim);
                break;
            case Livery::TwoTone:
                if (hv < 0.48f) return int(Trim);
                break;
        }
        return int(Paint);
    };
    Emit(out, g, cls);
}

void TailBoom(Part& out, const Design& d, const Layout& l) {
    // A length of 0 means no boom. Build then leaves out the object as well, and no path in
    // DefaultComponents names it.
    if (d.boomLength <= 0) return;
    std::vector<Section> s;
    const int rows = 12;
    // Starts half way into the cabin's taper, so the boom's front cap is buried in the hull and no
    // gap shows at the joint. For Heli2 that is -1.0 + 3 * 0.35 / 2 = -0.475.
    const float z0 = l.zBack + d.cabinLength * d.tailTaper * 0.5f;
    for (int k = 0; k < rows; ++k) {
        const float t = float(k) / (rows - 1);
        const float r = Lerp(d.boomRadius, d.boomTipRadius, t);
        // The square of t keeps the boom level at the cabin and puts most of the rise near its
        // end: half way along only a quarter is reached.
        const float y = Lerp(l.boomY, l.boomEndY, t * t);
        s.push_back({Vec3(0, y, Lerp(z0, l.boomEndZ, t)), Vec3(1, 0, 0), Vec3(0, 1, 0), r, r * 1.1f, 2.f});
    }
    Grid g = Loft(Capped(s), 20);
    // Rows are counted after Capped, so 4 and 5 cover the original sections 2 to 4, a band from
    // about 18 to 36 percent of the boom.
    Emit(out, g, [&](int i, int) { return d.livery == Livery::Stripe && i > 3 && i < 6 ? int(Trim) : int(Paint); });
}

// A flat aerofoil-like blade: a loft along `span` (from `from`, `length` long) whose sections
// have chord along `chordDir` and thickness along the third axis; chord and thickness may
// taper and the chord may sweep back along -chordDir.
void Panel(Part& out, Vec3 from, Vec3 span, Vec3 chordDir, float length, float chord0, float chord1, float thick,
           float sweep, int mat, int tipMat = -1, float tipShare = 0.f) {
    span = glm::normalize(span);
    chordDir = glm::normalize(chordDir);
    Vec3 thickDir = glm::normalize(glm::cross(span, chordDir));
    std::vector<Section> s;
    const int rows = 7;
    for (int k = 0; k < rows; ++k) {
        const float t = float(k) / (rows - 1);
        const float c = Lerp(chord0, chord1, t);
        // The section's centre slides by sweep towards -chordDir as t grows, so a negative sweep
        // leans the panel the other way. Thickness falls to 70 percent at the tip, independently
        // of the chord.
        s.push_back({from + span * (length * t) - chordDir * (sweep * t), chordDir, thickDir, c / 2,
                     thick / 2 * Lerp(1.f, 0.7f, t), 2.2f});
    }
    auto capped = Capped(s);
    Grid g = Loft(capped, 14);
    const int rowsAll = int(capped.size());
    Emit(out, g, [&](int i, int) {
        if (tipMat >= 0 && i >= rowsAll - 2 - int(std::round(tipShare * rows))) return tipMat;
        return mat;
    });
}

void Fin(Part& out, const Design& d, const Layout& l) {
    Vec3 c = l.finCentre;
    if (d.layout == RotorLayout::Tandem) {
        // The rear pylon carrying the second rotor.
        const float h = l.tailRotor.y - l.topY + 0.35f;
        // Starts 0.35 below the roof to hide the root, and h includes that 0.35, so the top ends
        // exactly at the rotor's height: for Heli5 from 2.85 by 1.75 to 4.6. The negative sweep
        // leans the pylon forward.
        Panel(out, Vec3(0, l.topY - 0.35f, l.tailRotor.z - 0.2f), Vec3(0, 1, 0), Vec3(0, 0, 1), h, d.cabinLength * 0.3f,
              d.cabinLength * 0.12f, d.cabinWidth * 0.5f, -d.cabinLength * 0.06f, Paint, Trim, 0.12f);
        return;
    }
    // Only the lower edge depends on the tail: below the boom for a plain rotor, near the top of
    // the duct for a ducted one, just under the boom's axis for a pusher.
    float bottom = l.boomEndY - d.finHeight * 0.25f;
    if (d.tail == TailKind::Fenestron) bottom = l.tailRotor.y + d.tailRadius * 0.9f;
    if (d.tail == TailKind::Pusher) bottom = l.boomEndY - 0.05f;
    // The height is whatever remains up to a fixed top. finCentre lies 0.45 finHeight above the
    // boom's end and 0.55 is added here, so the fin ends one finHeight above it whichever lower
    // edge was chosen.
    const float height = c.y + d.finHeight * 0.55f - bottom;
    Panel(out, Vec3(0, bottom, c.z + d.finChord * 0.2f), Vec3(0, 1, 0), Vec3(0, 0, 1), height, d.finChord,
          d.finChord * 0.55f, 0.13f, d.finSweep, Paint, Trim, 0.2f);
    if (d.tail == TailKind::Fenestron) {
        // The duct around the tail rotor, part of the fin.
        const float r0 = d.tailRadius * 1.06f, r1 = r0 + 0.16f, hw = 0.16f;
        // The ring's cross-section is a rounded rectangle from r0 to r1, reaching 0.16 to either
        // side. r0 is 6 percent over the blade radius, which leaves the turning blades clear. The
        // power 0.5 fills out the corners, and passing true to Lathe joins the last outline point
        // to the first.
        std::vector<Vec2> ring;
        const int n = 20;
        for (int k = 0; k < n; ++k) {
            const float a = 2 * kPi * k / n;
            const float x = SignPow(std::cos(a), 0.5f), y = SignPow(std::sin(a), 0.5f);
            ring.push_back(Vec2((r0 + r1) / 2 + x * (r1 - r0) / 2, y * hw));
        }
        Append(out, Lathe(ring, l.tailRotor, Vec3(1, 0, 0), 32, true), Paint);
        // And a ventral fin below it.
        Panel(out, Vec3(0, l.tailRotor.y - r1 + 0.05f, l.tailRotor.z), Vec3(0, -1, 0), Vec3(0, 0, 1), 0.45f,
              d.finChord * 0.6f, d.finChord * 0.35f, 0.1f, d.finChord * 0.3f, Paint);
    }
}

void Stabiliser(Part& out, const Design& d, const Layout& l) {
    // With no span the part stays empty, but Build still creates the object "Stabiliser", which
    // DefaultComponents names in its detach list.
    if (d.stabSpan <= 0) return;
    const Vec3 c = d.layout == RotorLayout::Tandem ? Vec3(0, l.botY + d.cabinHeight * 0.25f, d.cabinZ) : l.stabCentre;
    for (int side = -1; side <= 1; side += 2) {
        // Each half starts a little past the middle so that the two root caps do not coincide.
        Vec3 root = c + Vec3(-side * 0.03f, 0.f, d.stabChord * 0.3f);
        Panel(out, root, Vec3(float(side), 0, 0), Vec3(0, 0, 1), d.stabSpan / 2, d.stabChord, d.stabChord * 0.75f, 0.07f,
              d.stabChord * 0.15f, Paint, d.endPlates ? -1 : int(Trim), 0.15f);
        if (d.endPlates) {
            Vec3 tip = c + Vec3(side * d.stabSpan / 2, -0.22f, d.stabChord * 0.2f);
            Panel(out, tip, Vec3(0, 1, 0), Vec3(0, 0, 1), 0.5f, d.stabChord * 0.9f, d.stabChord * 0.6f, 0.06f,
                  d.stabChord * 0.2f, Trim);
        }
    }
}

// Engine cowling and exhausts on the cabin roof; the rotor mast.
void Cowl(Part& out, Part& exhaust, const Design& d, const Layout& l) {
    const float len = d.cabinLength * (d.layout == RotorLayout::Tandem ? 0.25f : 0.45f);
    const float zc = d.layout == RotorLayout::Tandem ? l.zBack + d.cabinLength * 0.15f : d.cabinZ - d.cabinLength * 0.1f;
    const float w = d.cabinWidth * 0.3f, h = 0.28f;
    std::vector<Section> s;
    const int rows = 12;
    for (int k = 0; k < rows; ++k) {
        const float t = float(k) / (rows - 1);
        // f is 0 at both ends and 1 in the middle, so the cowl closes itself and needs no caps.
        // The centre rises by only half of the half height, which leaves the underside sunk in the
        // roof: at f = 1 it spans from 0.19 below the roof to 0.37 above it.
        const float f = std::sqrt(std::max(0.f, 1 - std::pow(2 * t - 1, 4.f)));
        s.push_back({Vec3(0, l.topY - 0.05f + h * f * 0.5f, zc + len / 2 - t * len), Vec3(1, 0, 0), Vec3(0, 1, 0),
                     w * std::max(f, 0.f), h * f, 3.f});
    }
    Append(out, Loft(s, 20), Paint);
    for (int side = -1; side <= 1; side += 2) {
        // Each pipe runs 0.12 outwards, 0.05 up and 0.35 back. The pipes go to a part of their
        // own, from which Build makes a separate object.
        const Vec3 a(side * w * 0.7f, l.topY + 0.08f, zc - len * 0.25f), b = a + Vec3(side * 0.12f, 0.05f, -0.35f);
        Append(exhaust, Loft(Capped(Tube({a, (a + b) * 0.5f, b}, 0.075f, Vec3(0, 1, 0))), 12), Dark);
    }
}

void Mast(Part& out, const Design& d, const Layout& l) {
    auto one = [&](Vec3 top, float base) {
        // The mast ends 0.1 below the rotor's origin, where the hub's underside hides the cut:
        // that reaches 0.14 down at scale 1, and still 0.119 on Heli2 with its scale of 3.9 / 4.6.
        Append(out, Loft(Capped(Tube({Vec3(top.x, base, top.z), Vec3(top.x, (base + top.y) / 2, top.z), top - Vec3(0, 0.1f, 0)},
                                     0.1f, Vec3(1, 0, 0))),
                         14),
               Metal);
    };
    one(l.mainRotor, l.topY + 0.1f);
    if (d.layout == RotorLayout::Tandem) one(l.tailRotor, l.topY + 0.2f);
}

// The rotor head, in the rotor's own frame (the disc in XZ).
void Hub(Part& out, float scale, float yOffset = 0.f) {
    std::vector<Vec2> o = {{0, -0.14f}, {0.14f, -0.14f}, {0.26f, -0.08f}, {0.27f, 0.04f},
                           {0.2f, 0.1f},  {0.1f, 0.15f},  {0, 0.16f}};
    for (auto& q : o) q *= scale;
    Append(out, Lathe(o, Vec3(0, yOffset, 0), Vec3(0, 1, 0), 18, false), Metal);
}

// One main-rotor blade along +Z from the hub, chord along X, with a painted tip.
void Blade(Part& out, const Design& d, float radius) {
    // The blade starts 0.18 from the axis, and its length is cut by the same amount so that the
    // tip lies at radius.
    const float root = 0.18f;
    Panel(out, Vec3(0, 0, root), Vec3(0, 0, 1), Vec3(1, 0, 0), radius - root, d.bladeChord * 0.8f, d.bladeChord, 0.05f,
          0.f, Rotor, Tip, 0.15f);
}

// The blurred disc of a rotor at speed: a thin closed ring in the plane normal to `axis`,
// dark and thin near the hub, denser towards the tips, with the tip band in its colour.
void Disc(Part& out, const Design& d, float radius, Vec3 axis, float inner, float offset = 0.f) {
    std::vector<Vec2> o;
    const int n = 10;
    const float e = 0.008f;
    // Goes outwards along the upper face and back along the lower one, 22 points in all, which
    // Lathe closes into a ring 0.016 thick. inner has to stay above 0 to keep the outline off the
    // axis.
    for (int k = 0; k <= n; ++k) o.push_back({Lerp(inner, radius, float(k) / n), offset + e});
    for (int k = n; k >= 0; --k) o.push_back({Lerp(inner, radius, float(k) / n), offset - e});
    Grid g = Lathe(o, Vec3(0.f), axis, 40, true);
    for (int i = 0; i < g.rows; ++i) {
        // Grid rows match the outline points one to one, so o[i] gives the radius of row i.
        // Opacity grows from 0.1 at the inner edge to 0.2 half way out, and the outermost points
        // take the blade-tip colour at 0.32. The guard keeps a ring without width from dividing by
        // zero.
        const float r = o[i].x, t = (r - inner) / std::max(radius - inner, 1e-3f);
        const bool tip = t > 0.9f;
        const Color c = tip ? d.bladeTip : d.rotor;
        const float alpha = tip ? 0.32f : Lerp(0.1f, 0.3f, t);
        for (int j = 0; j < g.cols; ++j) g.color.push_back(Vec4(c.r, c.g, c.b, alpha));
    }
    Append(out, g, Rotor);
}

void Skids(Part& out, const Design& d, const Layout& l) {
    // The tube's centre is one radius up, so its underside rests on y = 0, level with the lowest
    // point of the landing colliders.
    const float x = d.gearWidth / 2, r = 0.06f, y = r;
    const float z0 = d.cabinZ - d.skidLength / 2 + 0.1f, z1 = d.cabinZ + d.skidLength / 2 + 0.1f;
    for (int side = -1; side <= 1; side += 2) {
        std::vector<Vec3> ctrl = {{side * x, y, z0},        {side * x, y, (z0 + z1) / 2}, {side * x, y, z1 - 0.35f},
                                  {side * x, y + 0.08f, z1 - 0.08f}, {side * x, y + 0.3f, z1 + 0.05f}};
        Append(out, Loft(Capped(Tube(Curve(ctrl, 4), r, Vec3(1, 0, 0))), 12), Metal);
    }
    // Two bent cross tubes holding the skids under the cabin.
    for (float zt : {z0 + d.skidLength * 0.22f, z0 + d.skidLength * 0.68f}) {
        // Each cross tube climbs from one skid to 0.08 above the cabin's floor line and goes down
        // to the other; that overlap hides where tube and hull meet. The points at 97 percent of x
        // bow the legs outwards.
        const float belly = d.cabinWidth * 0.28f;
        std::vector<Vec3> ctrl = {{-x, y, zt},
                                  {-x * 0.97f, l.botY * 0.55f, zt},
                                  {-belly, l.botY + 0.08f, zt},
                                  {belly, l.botY + 0.08f, zt},
                                  {x * 0.97f, l.botY * 0.55f, zt},
                                  {x, y, zt}};
        Append(out, Loft(Capped(Tube(Curve(ctrl, 5), 0.045f, Vec3(0, 0, 1))), 10), Metal);
    }
}

void Wheels(Part& out, const Design& d, const Layout& l) {
    auto wheel = [&](Vec3 c, float r, float w) {
        const float hw = w / 2;
        // The outline of rim and tyre from one face to the other, with both ends on the axis so
        // that the faces are closed. Its ten points give nine bands: 0 and 8 are the hub faces in
        // Metal, the rest is Rubber.
        std::vector<Vec2> o = {{0, -hw * 0.55f}, {r * 0.55f, -hw * 0.55f}, {r * 0.7f, -hw},   {r * 0.92f, -hw},
                               {r, -hw * 0.6f},  {r, hw * 0.6f},           {r * 0.92f, hw},   {r * 0.7f, hw},
                               {r * 0.55f, hw * 0.55f}, {0, hw * 0.55f}};
        Grid g = Lathe(o, c, Vec3(1, 0, 0), 24, false);
        Emit(out, g, [](int i, int) { return i == 0 || i == 8 ? int(Metal) : int(Rubber); });
    };
    // A wheel's centre is as high as its radius, 0.3 here and 0.2 at the nose, so all three touch
    // y = 0.
    const float mr = 0.3f, mz = d.cabinZ - d.cabinLength * 0.18f;
    for (int side = -1; side <= 1; side += 2) {
        const Vec3 c(side * d.gearWidth / 2, mr, mz);
        wheel(c, mr, 0.2f);
        // Strut from the hub up into a sponson on the cabin's side.
        const Vec3 top(side * d.cabinWidth * 0.42f, l.botY + 0.25f, mz);
        Append(out, Loft(Capped(Tube({c, (c + top) * 0.5f, top}, 0.06f, Vec3(0, 0, 1))), 10), Metal);
        std::vector<Section> s;
        for (int k = 0; k < 8; ++k) {
            const float t = float(k) / 7, f = std::sqrt(std::max(0.f, 1 - std::pow(2 * t - 1, 2.f)));
            s.push_back({Vec3(side * (d.cabinWidth * 0.44f), l.botY + 0.22f, mz + 0.6f - 1.2f * t), Vec3(1, 0, 0),
                         Vec3(0, 1, 0), 0.22f * f, 0.2f * f, 2.6f});
        }
        Append(out, Loft(s, 16), Paint);
    }
    const float nr = 0.2f, nz = l.zFront - d.cabinLength * 0.16f;
    const Vec3 nc(0, nr, nz);
    wheel(nc, nr, 0.14f);
    const Vec3 ntop(0, l.botY + 0.25f, nz - 0.05f);
    Append(out, Loft(Capped(Tube({nc + Vec3(0, 0.05f, -0.05f), (nc + ntop) * 0.5f, ntop}, 0.05f, Vec3(1, 0, 0))), 10), Metal);
}

// Rotor parts of a tail or second rotor in its own frame: the blade mesh and the disc.
void TailRotorParts(Part& hub, Part& blade, Part& disc, const Design& d) {
    // Everything is built around the origin, which lies on the spin axis; Build sets the place and
    // turns copies of the one blade about that axis. Without a tail rotor the three parts stay
    // empty, and Build still creates the named objects, only without meshes.
    switch (d.tail) {
        case TailKind::Rotor:
        case TailKind::Fenestron: {
            // Spins about X: blades along +Z with their chord along Y.
            const float r = d.tailRadius;
            Panel(blade, Vec3(0, 0, 0.06f), Vec3(0, 0, 1), Vec3(0, 1, 0), r - 0.06f, 0.12f, 0.1f, 0.03f, 0.f, Rotor, Tip,
                  0.15f);
            std::vector<Vec2> o = {{0, -0.09f}, {0.08f, -0.09f}, {0.09f, 0.02f}, {0.05f, 0.09f}, {0, 0.1f}};
            Append(hub, Lathe(o, Vec3(0.f), Vec3(1, 0, 0), 12, false), Metal);
            Disc(disc, d, r, Vec3(1, 0, 0), 0.08f);
            break;
        }
        case TailKind::Pusher: {
            // A pusher propeller spinning about Z: blades along +Y, chord along X.
            const float r = d.tailRadius;
            Panel(blade, Vec3(0, 0.08f, 0), Vec3(0, 1, 0), Vec3(1, 0, 0), r - 0.08f, 0.16f, 0.1f, 0.035f, 0.f, Rotor, Tip,
                  0.15f);
            std::vector<Vec2> o = {{0, 0.12f}, {0.1f, 0.08f}, {0.12f, -0.05f}, {0.06f, -0.25f}, {0, -0.32f}};
            Append(hub, Lathe(o, Vec3(0.f), Vec3(0, 0, 1), 14, false), Metal);
            Disc(disc, d, r, Vec3(0, 0, 1), 0.1f);
            break;
        }
        case TailKind::None:
            break;
    }
}

// ---------------------------------------------------------------- the template
json Arr(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json Arr(Color c) { return json::array({c.r, c.g, c.b, c.a}); }
// Visits arrays and objects down to the leaves and rounds only floating-point numbers to four
// decimals, leaving integers, text and flags alone. A float such as 0.1f widens to about
// 0.1000000015 and would be written with that tail; here it becomes 0.1.
json Round(json j) {
    if (j.is_number_float()) return json(std::round(j.get<double>() * 10000.0) / 10000.0);
    if (j.is_array() || j.is_object())
        for (auto& e : j) e = Round(e);
    return j;
}

json Obj(const std::string& name, Vec3 pos, json components = json::array(), json children = json()) {
    // Objects made here start on layer 8, and the shadow objects are set back to 0 afterwards in
    // Build. A null children argument omits the key entirely.
    json o = {{"name", name}, {"layer", 8}, {"position", Arr(pos)}, {"components", std::move(components)}};
    if (!children.is_null()) o["children"] = std::move(children);
    return o;
}

struct Look {
    Color color;
    Color emission{0, 0, 0, 1};
    std::string material;
    bool vertexColors = false, transparent = false;
};

json Renderer(const Look& k) {
    json r = {{"type", "MeshRenderer"}, {"color", Arr(k.color)}};
    if (k.emission.r + k.emission.g + k.emission.b > 0) r["emission"] = json::array({k.emission.r, k.emission.g, k.emission.b});
    if (!k.material.empty()) r["material"] = k.material;
    if (k.vertexColors) r["vertexColors"] = true;
    if (k.transparent) {
        r["transparent"] = true;
        r["castShadow"] = false;
    }
    return r;
}

}  // namespace

// Each block starts from Design's defaults and sets only what differs, so changing a default
// changes every design that does not override it, and Heli1 altogether. Names must be "Heli" plus
// the number: Build reads the number from the fifth character on, and the player is created from
// "heli/Heli" plus the selected number.
std::vector<Design> GarageDesigns() {
    std::vector<Design> v;
    // Splits 0xRRGGBB into bytes and scales them to 0..1: 0xF2C418 gives 242, 196 and 24, so
    // 0.949, 0.769 and 0.094, with full alpha.
    auto rgb = [](int hex) { return Color(((hex >> 16) & 255) / 255.f, ((hex >> 8) & 255) / 255.f, (hex & 255) / 255.f, 1); };
    {   // 1: the rescue helicopter every player starts with.
        Design d;
        d.name = "Heli1";
        v.push_back(d);
    }
    {   // 2: a two-seat trainer: glass bubble, thin boom, two blades.
        Design d;
        d.name = "Heli2";
        d.cabinLength = 3.0f, d.cabinWidth = 1.5f, d.cabinHeight = 1.55f, d.cabinBottom = 0.5f, d.cabinZ = 0.5f;
        d.squareness = 2.0f, d.noseLength = 0.55f, d.noseHeight = 0.45f, d.tailTaper = 0.35f;
        d.bubble = true, d.canopyReach = 0.58f, d.canopyLow = 0.18f, d.sideWindows = 0;
        d.boomLength = 4.0f, d.boomRadius = 0.16f, d.boomTipRadius = 0.09f, d.boomRise = 0.25f;
        d.finHeight = 1.0f, d.finChord = 0.5f, d.finSweep = 0.3f, d.stabSpan = 1.0f, d.stabChord = 0.3f;
        d.blades = 2, d.rotorRadius = 3.9f, d.bladeChord = 0.22f, d.rotorHeight = 2.65f;
        d.tailBlades = 2, d.tailRadius = 0.55f;
        d.gearWidth = 1.7f, d.skidLength = 2.8f;
        d.livery = Livery::Stripe;
        d.paint = rgb(0xF2C418), d.trim = rgb(0x2B2B2E), d.bladeTip = rgb(0xE83A2A);
        v.push_back(d);
    }
    {   // 3: the police patrol: sleek, ducted tail rotor, five blades.
        Design d;
        d.name = "Heli3";
        d.cabinLength = 5.0f, d.cabinWidth = 1.85f, d.cabinHeight = 1.7f, d.cabinBottom = 0.6f;
        d.squareness = 2.3f, d.noseLength = 0.4f, d.noseHeight = 0.3f, d.tailTaper = 0.32f;
        d.canopyReach = 0.38f, d.sideWindows = 2;
        d.boomLength = 4.4f, d.boomRadius = 0.34f, d.boomTipRadius = 0.2f, d.boomRise = 0.3f;
        d.tail = TailKind::Fenestron, d.tailBlades = 8, d.tailRadius = 0.42f;
        d.finHeight = 1.2f, d.finChord = 0.9f, d.finSweep = 0.5f, d.stabSpan = 1.7f, d.endPlates = true;
        d.blades = 5, d.rotorRadius = 4.8f, d.bladeChord = 0.3f, d.rotorHeight = 3.15f;
        d.livery = Livery::Stripe;
        d.paint = rgb(0x1F3E8C), d.trim = rgb(0xF2F2F0), d.bladeTip = rgb(0xF2F2F0);
        v.push_back(d);
    }
    {   // 4: the air ambulance: twin-engine, wheels, big side windows.
        Design d;
        d.name = "Heli4";
        d.cabinLength = 5.6f, d.cabinWidth = 2.1f, d.cabinHeight = 1.9f, d.cabinBottom = 0.7f, d.cabinZ = 0.4f;
        d.squareness = 2.8f, d.noseLength = 0.3f, d.noseHeight = 0.35f, d.tailTaper = 0.28f;
        d.canopyReach = 0.33f, d.sideWindows = 3;
        d.boomLength = 4.8f, d.boomRadius = 0.36f, d.boomTipRadius = 0.18f;
        d.blades = 4, d.rotorRadius = 5.2f, d.bladeChord = 0.32f, d.rotorHeight = 3.55f;
        d.tailBlades = 4, d.tailRadius = 0.85f;
        // With wheels, skidLength no longer shapes the gear but still sets the length of the two
        // landing capsules in Build.
        d.gear = GearKind::Wheels, d.gearWidth = 2.6f;
        d.livery = Livery::Stripe;
        d.paint = rgb(0xF4F4F2), d.trim = rgb(0xD62828), d.bladeTip = rgb(0xD62828);
        v.push_back(d);
    }
    {   // 5: the heavy lifter: long boxy hull, two tandem rotors, wheels.
        Design d;
        d.name = "Heli5";
        d.cabinLength = 10.5f, d.cabinWidth = 2.6f, d.cabinHeight = 2.5f, d.cabinBottom = 0.7f, d.cabinZ = 0.f;
        d.squareness = 3.6f, d.noseLength = 0.14f, d.noseHeight = 0.35f, d.tailTaper = 0.1f;
        d.canopyReach = 0.13f, d.canopyLow = 0.35f, d.sideWindows = 5;
        // Zero lengths drop the boom and the stabiliser. The code asks for the tandem layout
        // before it looks at the tail kind, so tail and tailRadius have no effect here; the rear
        // rotor copies the main one.
        d.boomLength = 0, d.stabSpan = 0;
        d.layout = RotorLayout::Tandem, d.tail = TailKind::Rotor;
        d.blades = 3, d.rotorRadius = 5.6f, d.bladeChord = 0.5f, d.rotorHeight = 4.0f;
        d.gear = GearKind::Wheels, d.gearWidth = 3.0f;
        d.livery = Livery::TwoTone;
        d.paint = rgb(0x5B6B3A), d.trim = rgb(0x3E4A28), d.bladeTip = rgb(0xE8E8E0);
        v.push_back(d);
    }
    {   // 6: the compound: coaxial rotors and a pusher propeller.
        Design d;
        d.name = "Heli6";
        d.cabinLength = 4.6f, d.cabinWidth = 1.8f, d.cabinHeight = 1.7f, d.cabinBottom = 0.6f;
        d.squareness = 2.2f, d.noseLength = 0.45f, d.noseHeight = 0.4f, d.tailTaper = 0.34f;
        d.canopyReach = 0.42f, d.sideWindows = 1;
        d.boomLength = 3.6f, d.boomRadius = 0.34f, d.boomTipRadius = 0.22f, d.boomRise = 0.1f;
        // The upper rotor stands rotorSpacing above the lower, at 3.0 + 0.75 = 3.75.
        d.layout = RotorLayout::Coaxial, d.rotorSpacing = 0.75f;
        d.tail = TailKind::Pusher, d.tailBlades = 5, d.tailRadius = 0.8f;
        d.finHeight = 1.3f, d.finChord = 0.8f, d.stabSpan = 2.4f, d.endPlates = true;
        d.blades = 3, d.rotorRadius = 4.4f, d.bladeChord = 0.3f, d.rotorHeight = 3.0f;
        d.livery = Livery::TwoTone;
        d.paint = rgb(0x1B8A8F), d.trim = rgb(0x2E3036), d.bladeTip = rgb(0xF2F2F0);
        v.push_back(d);
    }
    {   // 7: the racer: narrow, low, three blades, long skids.
        Design d;
        d.name = "Heli7";
        d.cabinLength = 4.4f, d.cabinWidth = 1.45f, d.cabinHeight = 1.5f, d.cabinBottom = 0.55f;
        d.squareness = 2.1f, d.noseLength = 0.5f, d.noseHeight = 0.25f, d.tailTaper = 0.35f;
        d.canopyReach = 0.45f, d.canopyLow = 0.4f, d.sideWindows = 1;
        d.boomLength = 4.6f, d.boomRadius = 0.26f, d.boomTipRadius = 0.12f, d.boomRise = 0.45f;
        d.finHeight = 1.6f, d.finChord = 0.7f, d.finSweep = 0.7f, d.stabSpan = 1.6f;
        d.blades = 3, d.rotorRadius = 4.3f, d.bladeChord = 0.26f, d.rotorHeight = 2.8f;
        d.tailBlades = 2, d.tailRadius = 0.65f;
        d.gearWidth = 1.6f, d.skidLength = 3.4f;
        d.livery = Livery::Belly;
        d.paint = rgb(0x1E9E4A), d.trim = rgb(0x111214), d.bladeTip = rgb(0xF2C418);
        v.push_back(d);
    }
    {   // 8: the coast-guard utility: big and square, five blades, wheels.
        Design d;
        d.name = "Heli8";
        d.cabinLength = 6.6f, d.cabinWidth = 2.4f, d.cabinHeight = 2.2f, d.cabinBottom = 0.75f, d.cabinZ = 0.6f;
        d.squareness = 3.2f, d.noseLength = 0.22f, d.noseHeight = 0.4f, d.tailTaper = 0.25f;
        d.canopyReach = 0.25f, d.canopyLow = 0.35f, d.sideWindows = 3;
        d.boomLength = 5.4f, d.boomRadius = 0.45f, d.boomTipRadius = 0.24f, d.boomRise = 0.6f;
        d.finHeight = 1.9f, d.finChord = 1.0f, d.stabSpan = 2.2f, d.stabChord = 0.55f;
        d.blades = 5, d.rotorRadius = 6.0f, d.bladeChord = 0.4f, d.rotorHeight = 4.1f;
        d.tailBlades = 5, d.tailRadius = 1.0f;
        d.gear = GearKind::Wheels, d.gearWidth = 2.9f;
        d.livery = Livery::Belly;
        d.paint = rgb(0xE64A19), d.trim = rgb(0xF4F4F2), d.bladeTip = rgb(0xF4F4F2);
        v.push_back(d);
    }
    {   // 9: the executive: black and gold, ducted tail, four blades.
        Design d;
        d.name = "Heli9";
        d.cabinLength = 5.4f, d.cabinWidth = 2.0f, d.cabinHeight = 1.75f, d.cabinBottom = 0.62f;
        d.squareness = 2.5f, d.noseLength = 0.42f, d.noseHeight = 0.32f, d.tailTaper = 0.3f;
        d.canopyReach = 0.36f, d.sideWindows = 3;
        d.boomLength = 4.6f, d.boomRadius = 0.36f, d.boomTipRadius = 0.2f, d.boomRise = 0.35f;
        d.tail = TailKind::Fenestron, d.tailBlades = 10, d.tailRadius = 0.45f;
        d.finHeight = 1.3f, d.finChord = 0.95f, d.finSweep = 0.6f, d.stabSpan = 1.9f;
        d.blades = 4, d.rotorRadius = 5.0f, d.bladeChord = 0.3f, d.rotorHeight = 3.2f;
        d.livery = Livery::Stripe;
        d.paint = rgb(0x17171A), d.trim = rgb(0xC9A227), d.bladeTip = rgb(0xC9A227), d.glass = rgb(0x2A2418);
        v.push_back(d);
    }
    {   // 10: the VIP liner: large, six blades, wheels, pearl and purple.
        Design d;
        d.name = "Heli10";
        d.cabinLength = 7.2f, d.cabinWidth = 2.3f, d.cabinHeight = 2.1f, d.cabinBottom = 0.72f, d.cabinZ = 0.5f;
        d.squareness = 2.7f, d.noseLength = 0.32f, d.noseHeight = 0.33f, d.tailTaper = 0.27f;
        d.canopyReach = 0.27f, d.sideWindows = 4;
        d.boomLength = 5.6f, d.boomRadius = 0.42f, d.boomTipRadius = 0.22f, d.boomRise = 0.5f;
        d.finHeight = 1.8f, d.finChord = 1.0f, d.finSweep = 0.6f, d.stabSpan = 2.3f, d.endPlates = true;
        d.blades = 6, d.rotorRadius = 6.2f, d.bladeChord = 0.36f, d.rotorHeight = 4.0f;
        d.tailBlades = 4, d.tailRadius = 1.05f;
        d.gear = GearKind::Wheels, d.gearWidth = 2.8f;
        d.livery = Livery::TwoTone;
        d.paint = rgb(0x5B2A86), d.trim = rgb(0xF1EEE8), d.bladeTip = rgb(0xF1EEE8);
        v.push_back(d);
    }
    return v;
}

json DefaultComponents(const Design&) {
    // The "./" paths must match the names that Build gives its objects: renaming MainRotor,
    // PropSlow, TailPropFast, CenterMass, PaleCol or a sound object there means changing it here
    // too. Build creates the objects listed here for every design, even where they carry no mesh.
    return json::parse(R"([
  {"type": "Rigidbody", "mass": 1000, "drag": 1.2, "angularDrag": 3, "useGravity": true},
  {"type": "HelicopterController",
   "MainRotorController": "./Model/MainRotor", "SubRotorController": "./Model/TailRotor",
   "CenterMass": "./CenterMass", "Pale1ColForSparks": "./PaleCol",
   "PropSlow": "./Model/MainRotor/PropSlow", "PropFast": "./Model/MainRotor/PropFast",
   "PropSlow2": "./Model/TailRotor/TailPropSlow", "PropFast2": "./Model/TailRotor/TailPropFast",
   "rotatePaleStart": 112,
   "SoundPale": "./SoundPale", "SoundStartStopCrash": "./SoundStartStopCrash", "SoundGroundHit": "./SoundGroundHit",
   "audioStart": "engine_start", "audioStop": "engine_stop", "audioCrash": "crash",
   "SparksEffects": "./Sparks", "FireEffect": "heli/FireEffect", "SplashEffect": "heli/SplashEffect",
   "DetachDetailObject": ["./Model/TailRotor", "./Model/TailFin", "./Model/Stabiliser", "./Model/MainRotor"]},
  {"type": "Ombre"}, {"type": "PlayerMoveCopter2"}, {"type": "InputGyro"}, {"type": "InputClavier"},
  {"type": "InputTactil"}, {"type": "MyGame"}
])");
}

Model Build(const Design& d, const json& components) {
    Model model;
    const Layout l = Place(d);
    const std::string meshFile = "heli/" + d.name;

    std::map<Mat, Look> looks;
    // The paint is the one look with a named material, such as "HeliPaint10" for Heli10. substr
    // throws for a name shorter than four characters.
    looks[Paint] = {d.paint, Color(0, 0, 0, 1), "HeliPaint" + d.name.substr(4)};
    looks[Trim] = {d.trim};
    looks[Glass] = {d.glass, Color(0.05f, 0.07f, 0.09f, 1)};
    looks[Metal] = {d.metal};
    looks[Dark] = {d.dark};
    looks[Rotor] = {d.rotor};
    looks[Tip] = {d.bladeTip};
    looks[Rubber] = {Color(0.07f, 0.07f, 0.08f, 1)};

    // A part's meshes become one object (its first material) with a child per further
    // material; `pivot` is the object's place, the meshes are moved into its frame.
    auto place = [&](const std::string& name, Part& part, Vec3 pivot, const Look* override = nullptr) {
        // Walks the materials in enum order. The first with triangles becomes the object itself
        // and each later one a child such as "FuselageGlass", which points at the mesh
        // "heli/Heli1:Fuselage.Glass". With no triangles at all the result is a bare object, so
        // that paths to it stay valid.
        json children = json::array();
        json self;
        for (int m = 0; m < kMatCount; ++m) {
            if (!part.mesh[m] || part.mesh[m]->indices.empty()) continue;
            Mesh& mesh = *part.mesh[m];
            // Moves the shared vertices themselves, and the object's position adds the pivot back,
            // so the part stays where it was. A part can therefore be placed only once: a second
            // call would subtract the pivot again.
            for (auto& v : mesh.vertices) v.position -= pivot;
            mesh.MarkDirty();
            const std::string meshName = name + "." + kMatName[m];
            model.meshes.push_back({meshName, part.mesh[m]});
            json comps = json::array({{{"type", "MeshFilter"}, {"mesh", meshFile + ":" + meshName}},
                                      Renderer(override ? *override : looks[Mat(m)])});
            if (self.is_null())
                self = Obj(name, pivot, comps);
            else
                children.push_back(Obj(name + kMatName[m], Vec3(0.f), comps));
        }
        if (self.is_null()) self = Obj(name, pivot);
        if (!children.empty()) self["children"] = children;
        return self;
    };
    json modelChildren = json::array();
    {
        Part p;
        Fuselage(p, d, l);
        modelChildren.push_back(place("Fuselage", p, Vec3(0.f)));
    }
    if (d.boomLength > 0) {
        Part p;
        TailBoom(p, d, l);
        modelChildren.push_back(place("TailBoom", p, Vec3(0.f)));
    }
    {
        Part p, ex;
        Cowl(p, ex, d, l);
        modelChildren.push_back(place("EngineCowl", p, Vec3(0.f)));
        modelChildren.push_back(place("Exhaust", ex, Vec3(0.f)));
    }
    {
        Part p;
        Mast(p, d, l);
        modelChildren.push_back(place("Mast", p, Vec3(0.f)));
    }
    {
        Part p;
        Fin(p, d, l);
        // Puts the object's origin on the fin or pylon itself, so a rotation turns it there and
        // not about the helicopter's origin.
        const Vec3 pivot = d.layout == RotorLayout::Tandem ? Vec3(0, l.topY, l.tailRotor.z) : l.finCentre;
        modelChildren.push_back(place("TailFin", p, pivot));
    }
    {
        Part p;
        Stabiliser(p, d, l);
        const Vec3 pivot = d.layout == RotorLayout::Tandem ? Vec3(0, l.botY, d.cabinZ) : l.stabCentre;
        json st = place("Stabiliser", p, pivot);
        modelChildren.push_back(st);
    }
    {
        Part p;
        if (d.gear == GearKind::Skids)
            Skids(p, d, l);
        else
            Wheels(p, d, l);
        modelChildren.push_back(place("Gear", p, Vec3(0.f)));
    }
    // Lights: red on the left, green on the right, white at the tail, a red beacon on the roof.
    auto light = [&](const std::string& name, Vec3 pos, Color c, float size) {
        return Obj(name, pos,
                   json::array({{{"type", "MeshFilter"}, {"shape", "sphere"}, {"size", Arr(Vec3(size))}, {"segments", 12}},
                                Renderer({c, c})}));
    };
    {
        // The side lights sit at the stabiliser's tips. Without a stabiliser they move to the
        // cabin's sides: Heli5 gives 2.6 / 2 + 0.05 + 0.03 = 1.38 to either side, a quarter of the
        // cabin's height up.
        const float wy = d.layout == RotorLayout::Tandem ? l.botY + d.cabinHeight * 0.25f : l.stabCentre.y;
        const float wz = d.layout == RotorLayout::Tandem ? d.cabinZ : l.stabCentre.z;
        const float span = d.stabSpan > 0 ? d.stabSpan / 2 : d.cabinWidth / 2 + 0.05f;
        modelChildren.push_back(light("NavLightL", Vec3(-span - 0.03f, wy, wz + 0.1f), Color(1, 0.1f, 0.08f, 1), 0.12f));
        modelChildren.push_back(light("NavLightR", Vec3(span + 0.03f, wy, wz + 0.1f), Color(0.1f, 1, 0.3f, 1), 0.12f));
        const Vec3 tail = d.layout == RotorLayout::Tandem ? Vec3(0, l.topY - 0.2f, l.zBack - 0.05f)
                                                            : Vec3(0, l.boomEndY, l.boomEndZ - 0.08f);
        modelChildren.push_back(light("TailLight", tail, Color(1, 1, 0.95f, 1), 0.1f));
        modelChildren.push_back(light("BeaconLight", Vec3(0, l.topY + 0.28f, d.cabinZ - d.cabinLength * 0.3f),
                                      Color(1, 0.15f, 0.1f, 1), 0.16f));
    }

    // Main rotor: hub, the blades (slow), the blurred disc (fast).
    Look discLook{Color(1, 1, 1, 1)};
    // The disc carries its colours and opacity in its vertices, so the look stays white and turns
    // vertex colours on.
    discLook.vertexColors = true;
    discLook.transparent = true;
    {
        Part hub, blade, disc;
        Hub(hub, d.rotorRadius / 4.6f);
        if (d.layout == RotorLayout::Coaxial) {
            // The upper head on the mast's continuation.
            Hub(hub, d.rotorRadius / 4.6f, d.rotorSpacing);
            Append(hub, Loft(Capped(Tube({Vec3(0, 0.1f, 0), Vec3(0, d.rotorSpacing / 2, 0), Vec3(0, d.rotorSpacing - 0.1f, 0)},
                                         0.08f, Vec3(1, 0, 0))),
                             12),
                   Metal);
        }
        Blade(blade, d, d.rotorRadius);
        Disc(disc, d, d.rotorRadius, Vec3(0, 1, 0), 0.35f);
        if (d.layout == RotorLayout::Coaxial) Disc(disc, d, d.rotorRadius, Vec3(0, 1, 0), 0.35f, d.rotorSpacing);
        json slow = json::array();
        json hubObj = place("Hub", hub, Vec3(0.f));
        const int sets = d.layout == RotorLayout::Coaxial ? 2 : 1;
        json bladeObj = place("Blade", blade, Vec3(0.f));
        for (int s = 0; s < sets; ++s)
            for (int k = 0; k < d.blades; ++k) {
                // Copies the description, not the geometry: all blades refer to one mesh and
                // differ in name, height and angle.
                json b = bladeObj;
                b["name"] = (s == 0 ? "Blade" : "BladeUpper") + std::to_string(k);
                b["position"] = Arr(Vec3(0, s * d.rotorSpacing, 0));
                // Spreads the blades evenly and turns the upper set by half a step. With three
                // blades the lower set stands at 0, 120 and 240 degrees, the upper at 60, 180 and
                // 300. Both sets hang under one rotor object, so the offset stays the same as it
                // turns.
                b["rotation"] = json::array({0, 360.f * k / d.blades + s * 180.f / d.blades, 0});
                slow.push_back(b);
            }
        json fast = place("PropFast", disc, Vec3(0.f), &discLook);
        // The template starts with the separate blades showing and the blurred disc off; the
        // controller is given both by path.
        fast["active"] = false;
        json children = json::array({hubObj, Obj("PropSlow", Vec3(0.f), json::array(), slow), fast});
        json rotor = Obj("MainRotor", l.mainRotor, json::array({{{"type", "HeliRotorController"}, {"RotateAxis", 1}}}),
                         children);
        modelChildren.push_back(rotor);
    }
    // Tail rotor (or the rear rotor of a tandem, or the pusher propeller).
    {
        Part hub, blade, disc;
        int axis = 0;
        float bladeStep[3] = {0, 0, 0};
        int stepAxis = 0;
        int count = d.tailBlades;
        // A tandem's rear rotor reuses the full-size head, blade and disc and spins about Y like
        // the front one. The others spin about X, or about Z for a pusher.
        if (d.layout == RotorLayout::Tandem) {
            Hub(hub, d.rotorRadius / 4.6f);
            Blade(blade, d, d.rotorRadius);
            Disc(disc, d, d.rotorRadius, Vec3(0, 1, 0), 0.35f);
            axis = 1, stepAxis = 1, count = d.blades;
        } else {
            TailRotorParts(hub, blade, disc, d);
            axis = d.tail == TailKind::Pusher ? 2 : 0;
            stepAxis = axis;
        }
        json slow = json::array();
        json bladeObj = place("TBlade", blade, Vec3(0.f));
        for (int k = 0; k < count; ++k) {
            json b = bladeObj;
            b["name"] = "TBlade" + std::to_string(k);
            bladeStep[0] = bladeStep[1] = bladeStep[2] = 0;
            // The blades are spread about the axis they spin around. A tandem's rear set gets half
            // a step extra: with three blades it stands at 60, 180 and 300 degrees against the
            // front's 0, 120 and 240.
            bladeStep[stepAxis] = 360.f * k / count + (d.layout == RotorLayout::Tandem ? 180.f / count : 0.f);
            b["rotation"] = json::array({bladeStep[0], bladeStep[1], bladeStep[2]});
            slow.push_back(b);
        }
        json fast = place("TailPropFast", disc, Vec3(0.f), &discLook);
        fast["active"] = false;
        json children = json::array({place("TailHub", hub, Vec3(0.f)), Obj("TailPropSlow", Vec3(0.f), json::array(), slow), fast});
        modelChildren.push_back(Obj("TailRotor", l.tailRotor,
                                    json::array({{{"type", "HeliRotorController"}, {"RotateAxis", axis}}}), children));
    }
    // Colliders, landing gear contacts, shadow, sounds, effects.
    const float rotorSpan = d.rotorRadius * 2 * 0.935f;
    const float tailLen = std::max(d.boomLength * 0.83f, 0.5f);
    const Vec3 tailCol = d.layout == RotorLayout::Tandem
                             ? Vec3(0, l.topY - 0.3f, l.tailRotor.z)
                             : Vec3(0, (l.boomY + l.boomEndY) / 2 + 0.2f, (l.zBack + l.boomEndZ) / 2 + 0.4f);
    const Vec3 tailSize = d.layout == RotorLayout::Tandem ? Vec3(0.8f, 0.8f, 1.5f)
                                                          : Vec3(std::max(0.5f, d.boomRadius * 1.6f), 0.8f, tailLen);
    // One flat box stands for the rotor. A tandem gets a single box around both discs: for Heli5
    // 5.6 * 2 * 0.935 = 10.47 wide and 10.47 + 8.4 = 18.87 long, centred between the rotors. A
    // single rotor's box is square, so its corners reach past the round disc although its sides
    // are 6.5 percent shorter than the diameter.
    const Vec3 paleCentre = d.layout == RotorLayout::Tandem ? (l.mainRotor + l.tailRotor) * 0.5f : l.mainRotor;
    const float paleLen = d.layout == RotorLayout::Tandem ? rotorSpan + (l.mainRotor.z - l.tailRotor.z) : rotorSpan;
    auto box = [](Vec3 size) { return json::array({{{"type", "BoxCollider"}, {"size", Arr(size)}}}); };
    json bodyCol = Obj("BodyCol", Vec3(0, d.cabinBottom + d.cabinHeight / 2, d.cabinZ),
                       box(Vec3(d.cabinWidth, d.cabinHeight, d.cabinLength)));
    bodyCol["tag"] = "Body";
    json tailColObj = Obj("TailCol", tailCol, box(tailSize));
    tailColObj["tag"] = "Body";
    json paleCol = Obj("PaleCol", paleCentre, box(Vec3(rotorSpan, 0.12f, paleLen)));
    paleCol["tag"] = "Pale";
    auto skid = [&](const std::string& name, float x) {
        // A radius of 0.1 at a height of 0.1 rests on y = 0. Direction 1 is the capsule's Y axis,
        // and the turn of 90 degrees about X lays it along the helicopter. Wheeled designs get the
        // same two capsules.
        json s = Obj(name, Vec3(x, 0.1f, d.cabinZ - 0.1f),
                     json::array({{{"type", "CapsuleCollider"}, {"radius", 0.1}, {"height", d.skidLength}, {"direction", 1}}}));
        s["rotation"] = json::array({90, 0, 0});
        s["tag"] = "Landing";
        return s;
    };
    const float skidX = d.gearWidth / 2;
    json shadowBlades = json::array();
    for (int k = 0; k < d.blades; ++k) {
        // A flat dark bar as long as the rotor radius, shifted by half its length so that it
        // starts at the centre and turns about it.
        json b = Obj("BladeShadow" + std::to_string(k), Vec3(0.f),
                     json::array({{{"type", "MeshFilter"},
                                   {"shape", "box"},
                                   {"size", Arr(Vec3(d.bladeChord * 1.25f, 0.01f, d.rotorRadius))},
                                   {"offset", Arr(Vec3(0, 0, d.rotorRadius / 2))}},
                                  {{"type", "MeshRenderer"},
                                   {"color", json::array({0.02, 0.03, 0.02, 0.5})},
                                   {"transparent", true},
                                   {"unlit", true},
                                   {"castShadow", false}}}));
        b["layer"] = 0;
        b["rotation"] = json::array({0, 360.f * k / d.blades, 0});
        shadowBlades.push_back(b);
    }
    // Gathers the blade shadows under one object, so that turning it turns them all while the
    // body's shadow stays still.
    json ombreRotate = Obj("OmbreRotate", Vec3(0.f), json::array(), shadowBlades);
    ombreRotate["layer"] = 0;
    json ombreBody = Obj("OmbreBody", Vec3(0, 0.01f, 0),
                         json::array({{{"type", "MeshFilter"},
                                       {"shape", "box"},
                                       {"size", Arr(Vec3(d.cabinWidth * 0.9f, 0.01f, d.cabinLength * 0.875f))},
                                       {"offset", Arr(Vec3(0, 0, d.cabinZ + 0.1f))}},
                                      {{"type", "MeshRenderer"},
                                       {"color", json::array({0.02, 0.03, 0.02, 0.6})},
                                       {"transparent", true},
                                       {"unlit", true},
                                       {"castShadow", false}}}));
    ombreBody["layer"] = 0;
    // The dust is set up but idle, with a rate of 0 and emission disabled, until something
    // switches it on.
    json dust = Obj("DustHeli", Vec3(0, 0.3f, 0), json::parse(R"([{"type": "ParticleSystem", "looping": true,
        "maxParticles": 200, "startLifetime": [1.0, 2.0], "startSpeed": [4, 8], "startSize": [1.0, 2.2],
        "startColor": [0.72, 0.66, 0.52, 0.35], "simulationSpace": "world", "emissionRate": 0,
        "enableEmission": false, "shapeType": "cone", "shapeAngle": 85, "shapeRadius": 3.5, "drag": 0.8,
        "colorOverLifetime": [[1, 1, 1, 0], [1, 1, 1, 1], [1, 1, 1, 0]], "endSizeMultiplier": 2.5}])"));
    dust["layer"] = 0;
    json ombre = Obj("OmbreParent", Vec3(0, 0.05f, 0), json::array(), json::array({ombreRotate, ombreBody, dust}));
    ombre["layer"] = 0;
    // Sparks sit at the rotor for blade strikes.
    json sounds = json::array(
        {Obj("SoundPale", Vec3(0, d.rotorHeight - 0.2f, 0),
             json::parse(R"([{"type": "AudioSource", "clip": "rotor", "loop": true, "playOnAwake": false, "volume": 0.3, "spatialBlend": 0}])")),
         Obj("SoundStartStopCrash", Vec3(0, 2, 0),
             json::parse(R"([{"type": "AudioSource", "playOnAwake": false, "volume": 0.3}])")),
         Obj("SoundGroundHit", Vec3(0.f),
             json::parse(R"([{"type": "AudioSource", "clip": "touchdown", "playOnAwake": false, "volume": 0.6}])")),
         Obj("Sparks", l.mainRotor, json::parse(R"([{"type": "AudioSource", "clip": "scrape", "playOnAwake": false, "volume": 0.7},
            {"type": "ParticleSystem", "playOnAwake": false, "looping": false, "duration": 0.35, "maxParticles": 120,
             "startLifetime": [0.25, 0.6], "startSpeed": [6, 12], "startSize": [0.05, 0.12], "startColor": [1, 0.8, 0.3, 1],
             "gravityModifier": 1.0, "simulationSpace": "world", "emissionRate": 0, "burstCount": 40, "shapeType": "sphere",
             "shapeRadius": 0.2, "additive": true, "stretch": 0.06}, {"type": "SparksEffect"}])"))});

    json root = {{"name", d.name}, {"layer", 8}, {"position", json::array({0, 0, 0})}, {"tag", "Player"}, {"components", components}};
    // The sounds and Sparks are added below at this same level, because the controller's paths
    // look for them directly under the root, while the rotors are found under Model.
    json children = json::array({Obj("Model", Vec3(0.f), json::array(), modelChildren), bodyCol, tailColObj, paleCol,
                                 skid("SkidL", skidX), skid("SkidR", -skidX),
                                 Obj("CenterMass", Vec3(0, d.cabinBottom + 0.65f, d.cabinZ - 0.1f)),
                                 Obj("PlayerLadder", Vec3(0, d.cabinBottom + 0.05f, d.cabinZ + 0.1f)), ombre});
    for (auto& s : sounds) children.push_back(s);
    root["children"] = children;
    // Rounding comes last, over the whole tree, so numbers in the passed components are rounded
    // too. The meshes keep their full precision.
    model.templ = Round(root);
    return model;
}

}  // namespace heli
