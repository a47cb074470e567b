/*
 * Draws meshes, instanced batches, streamed triangles, the sky and the GUI through OpenGL, and
 * holds the shaders they use. A frame runs BeginFrame, optionally BeginScene, then SetCamera and
 * SetEnvironment, the scene's draws, EndScene, and finally the GUI calls between BeginGui and
 * EndGui. Surface draws go through ApplyMaterialState, which turns a material and the environment
 * into a variant key and a set of switches; UseMain then binds the matching program, built on
 * first use or loaded from the asset cache as a driver binary. Version counters for camera and
 * environment let each surface program fetch shared uniforms only when its own copy is stale.
 * Whatever binds a program without UseMain has to clear current_, or the next surface draw would
 * run with the wrong one.
 */
#include "engine/render/RenderDevice.h"

#include <glm/gtc/type_ptr.hpp>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include "engine/core/AssetCache.h"
#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace wf {

namespace {

// Has no version line, FOG value or FogFactor of its own: MainVariant puts them in front.
// Attributes 4 to 8 are fed by DrawInstanced. Dividing a column by its squared length turns a
// scale of 2, column (2,0,0), into (0.5,0,0), just as the inverse transpose would. With uMetric, a
// vertex at x = 0.5 on an object scaled by 4 gets mp.x = (0.5 + 0.5) * 4 = 4 metres.
const char* kMainVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uMainST, uDistortST, uRefrST;  // xy scale, zw offset
uniform vec3 uCamPos;
uniform vec3 uAmbient, uSunDir, uSunColor;
uniform int uTwoSided;
// What differs only per vertex is chosen by uniforms, not compiled in variants: every
// linked program costs the driver about a megabyte, and the vertex stage is cheap beside
// the pixels.
uniform int uInstanced;  // the model and tint come with each instance
uniform int uVColor;     // the vertices' own colours count
uniform int uLit;        // sun and ambient light the surface (per vertex, see below)
uniform int uMetric;     // texture coordinates in metres along the surface
layout(location = 4) in vec4 aM0;
layout(location = 5) in vec4 aM1;
layout(location = 6) in vec4 aM2;
layout(location = 7) in vec4 aM3;
layout(location = 8) in vec4 aTint;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV, vUV2, vUV3;
// The vertex's colour, the instance's tint and, lit per vertex, the light, all in one: the
// software rasteriser interpolates every value for every pixel.
out vec4 vShade;
out float vFog;
void main() {
    mat4 im = mat4(aM0, aM1, aM2, aM3);
    // Props are turned and scaled: the inverse transpose of such a matrix is the matrix with
    // each column divided by its squared length, no inverse per vertex (a sheared one, a
    // turned child of an unevenly scaled parent, gets slightly bent normals).
    mat3 m3 = mat3(im);
    mat3 inmat = mat3(m3[0] / dot(m3[0], m3[0]), m3[1] / dot(m3[1], m3[1]), m3[2] / dot(m3[2], m3[2]));
    mat4 model = uInstanced != 0 ? im : uModel;
    mat3 nmat = uInstanced != 0 ? inmat : uNormalMat;
    vec4 tint = uInstanced != 0 ? aTint : vec4(1.0);
    vec4 w = model * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = nmat * aNormal;
    // Metres along the surface: around the object in x and z, up from its base in y.
    vec3 ms = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
    vec3 mp = (aPos + vec3(0.5, 0.5, 0.5)) * ms;
    vUV = (uMetric != 0 ? vec2(mp.x + mp.z, mp.y) : aUV) * uMainST.xy + uMainST.zw;
    vUV2 = aUV * uDistortST.xy + uDistortST.zw;
    vUV3 = aUV * uRefrST.xy + uRefrST.zw;
    vShade = (uVColor != 0 ? aColor : vec4(1.0)) * tint;
#if !defined(LIGHTS)
    // Sun and ambient per vertex: exact for flat faces under a directional light, and the
    // software rasteriser saves the work on every pixel.
    vec3 n = normalize(vNormal);
    float nl = dot(n, -uSunDir);
    if (uTwoSided != 0) nl = abs(nl);
    if (uLit != 0) vShade.rgb *= uAmbient + uSunColor * max(nl, 0.0);
#endif
#if FOG != 0 && !defined(FOG_PIXEL)
    // Per vertex: the distance changes little across a triangle of a mesh that is small
    // beside the fog's depth (larger ones, and the sea, are fogged per pixel).
    vFog = FogFactor(length(w.xyz - uCamPos));
#else
    vFog = 1.0;
#endif
    gl_Position = uViewProj * w;
}
)";

// How much of a surface's own colour is left at distance fd (1: no fog).
const char* kFogFunction = R"(
uniform vec3 uFogParams;  // start, end, density
float FogFactor(float fd) {
#if FOG == 1
    return clamp((uFogParams.y - fd) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
#elif FOG == 2
    return exp(-uFogParams.z * fd);
#elif FOG == 3
    return exp(-(uFogParams.z * fd) * (uFogParams.z * fd));
#else
    return 1.0;
#endif
}
)";

// Compiled in variants (see MainVariant): the software rasteriser pays for every
// instruction of every pixel, so each material gets only the work it needs.
const char* kMainFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV, vUV2, vUV3;
in vec4 vShade;
in float vFog;
out vec4 fragColor;
uniform sampler2D uMainTex, uDistortTex, uRefrTex;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uCutoff, uDistortion;
uniform vec3 uCamPos;
uniform vec3 uAmbient, uSunDir, uSunColor;
uniform int uLightCount;
uniform vec4 uLightPosRange[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDirCos[8];  // direction the spot points, w = cos(outer half angle), or -2 for a point light
uniform float uLightInner[8];
uniform vec3 uFogColor;  // black for additive surfaces: they fade out instead
uniform int uAdditive;
#ifdef WATER
uniform vec4 uMainST;      // wave tiles per metre (the vertex stage's scale and offset)
uniform sampler2D uDepthTex;
uniform vec4 uDepthST;     // world XZ to the terrain height texture: xy scale, zw offset
uniform vec2 uDepthRange;  // height of texel value 0, metres per unit of texel value
uniform vec3 uTop, uHorizon;
uniform float uTime;
#endif
void main() {
#ifdef WATER
    // Two layers of wave normals drifting across each other (x east, y north, z up).
    vec2 wp = vWorld.xz;
    vec4 w1 = texture(uMainTex, wp * uMainST.xy + uTime * vec2(0.011, 0.005));
    // One texture read (the software renderer pays for each): the second layer is the first
    // one turned on its side.
    vec4 w2 = w1.yxzw;
    vec3 t1 = w1.xyz * 2.0 - 1.0, t2 = w2.xyz * 2.0 - 1.0;
    vec3 n = normalize(vec3(t1.x + t2.x, (t1.z * t2.z) * 1.6, t1.y + t2.y));
    float ground = uDepthRange.x + texture(uDepthTex, wp * uDepthST.xy + uDepthST.zw).a * uDepthRange.y;
    float depth = vWorld.y - ground;
    vec3 V = normalize(uCamPos - vWorld);
    float ndv = max(dot(n, V), 0.0);
    float f1 = 1.0 - ndv, f2 = f1 * f1;
    float fres = 0.03 + 0.97 * f2 * f2 * f1;
    // The water's own colour: turquoise over sand, the material's deep blue further out.
    float deepness = smoothstep(0.0, 7.0, depth);
    vec3 body = mix(vec3(0.20, 0.58, 0.56), uColor.rgb, deepness);
    body *= uAmbient + uSunColor * max(-uSunDir.y, 0.0) * 0.75;
    vec3 R = reflect(-V, n);
    vec3 sky = mix(uHorizon, uTop, clamp(R.y * 1.4, 0.0, 1.0));
    vec3 rgb = mix(body, sky, fres * 0.85);
    // Sun glitter.
    vec3 H = normalize(V - uSunDir);
    float g = max(dot(n, H), 0.0);
    g *= g; g *= g; g *= g; g *= g; g *= g; g *= g; g *= g;  // ^128
    rgb += uSunColor * (g * 2.0);
    // Foam: a broken band along the shore, breaking up with the waves' pattern.
    float band = 1.0 - smoothstep(0.15, 2.2, depth);
    float foam = clamp(band * 1.6 - (1.0 - max(w1.a, w2.a)) * 1.2, 0.0, 1.0);
    foam = max(foam, (1.0 - smoothstep(0.1, 0.7, depth)) * 0.75);
    rgb = mix(rgb, (uAmbient + uSunColor) * 0.92, foam);
    float alpha = mix(0.45, uColor.a, smoothstep(0.4, 5.0, depth));
    alpha = max(max(alpha, fres), foam);
    // Fading out at the waterline itself: the terrain's triangles cut the plane in a
    // jagged line that must not show.
    alpha *= smoothstep(0.0, 0.3, depth);
    vec4 c = vec4(rgb, alpha);
#else
    vec2 uv = vUV;
#ifdef DISTORT
    uv += (texture(uDistortTex, vUV2).rg - 0.5) * uDistortion;
#endif
#ifdef TEX
    vec4 c = texture(uMainTex, uv) * uColor * vShade;
#else
    vec4 c = uColor * vShade;
#endif
#ifdef REFR
    c.rgb = mix(c.rgb, c.rgb * texture(uRefrTex, vUV3).rgb * 2.0, 0.5);
#endif
#ifdef CUTOFF
    if (c.a < uCutoff) discard;
#endif
    vec3 rgb = c.rgb;
#if defined(LIGHTS)
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0);
    for (int i = 0; i < uLightCount; ++i) {
        vec3 d = uLightPosRange[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float att = clamp(1.0 - dist / uLightPosRange[i].w, 0.0, 1.0);
        att *= att;
        if (uLightDirCos[i].w > -1.5) {
            float cd = dot(-l, uLightDirCos[i].xyz);
            att *= smoothstep(uLightDirCos[i].w, uLightInner[i], cd);
        }
        light += uLightColor[i].rgb * att * max(dot(n, l), 0.0);
    }
    rgb *= light;
#endif
    rgb += uEmission;
#endif
#if FOG != 0
#if defined(FOG_PIXEL) || defined(WATER)
    // Per pixel for huge polygons (the sea): their corners may lie beyond the fog's end.
    float f = FogFactor(length(vWorld - uCamPos));
#else
    float f = vFog;
#endif
    rgb = mix(uFogColor, rgb, f);
    if (uAdditive != 0) c.a *= f;
#endif
    fragColor = vec4(rgb, c.a);
}
)";

// A screen-filling grid at the far plane; the direction through each vertex picks the
// colour. Everything that changes slowly over the sky (the gradient, the sun's wide halo,
// where the cloud deck is and how it is lit) is worked out per vertex:
// the software rasteriser pays for every instruction of every sky pixel.
const char* kSkyVS = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uInvViewProj;
uniform vec3 uTop, uHorizon, uGround;
uniform vec3 uSunDir, uSunColor, uAmbient;
uniform vec4 uCloudST;  // xy drift, z scale, w cover (0: no clouds)
out vec3 vDir;
out vec3 vSky;
out vec2 vCloudUV;
out vec3 vCloudLight, vCloudSilver;
out float vCloud;
void main() {
    vec2 p = aPos.xz * 2.0;
    vec4 w0 = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 w1 = uInvViewProj * vec4(p, 1.0, 1.0);
    vDir = w1.xyz / w1.w - w0.xyz / w0.w;
    vec3 d = normalize(vDir);
    vec3 c = d.y >= 0.0 ? mix(uHorizon, uTop, pow(max(d.y, 0.0), 0.6)) : mix(uHorizon, uGround, clamp(-d.y * 4.0, 0.0, 1.0));
    float s = max(dot(d, -uSunDir), 0.0);
    vSky = c + uSunColor * (pow(s, 12.0) * 0.1);
    // A flat cloud deck overhead, seen in perspective; lit by the sun, silver near it.
    vCloudUV = d.xz / (max(d.y, 0.0) + 0.06) * uCloudST.z + uCloudST.xy;
    vCloudLight = uAmbient * 0.9 + uSunColor * 0.75;
    vCloudSilver = uSunColor * pow(s, 10.0) * 0.35;
    vCloud = d.y > 0.0 ? uCloudST.w * smoothstep(0.015, 0.22, d.y) : 0.0;
    // Just inside the far plane: exactly on it, rounding would clip parts of the sky away.
    gl_Position = vec4(p, 0.999999, 1.0);
}
)";

// Powers of s are taken as exp2(k * log2(s)), so one logarithm serves both the disc and the glow;
// the floor of 1e-6 keeps it finite. Looking straight at the sun, s = 1 and log2 is 0, which adds
// 1.75 times the sun's colour. With fog on, directions at or below the horizon are wholly fog
// colour, and the haze ends at d.y = 0.16. Only the tint's rgb counts, as alpha is written as 1.
const char* kSkyFS = R"(
in vec3 vDir;
in vec3 vSky;
in vec2 vCloudUV;
in vec3 vCloudLight, vCloudSilver;
in float vCloud;
out vec4 fragColor;
uniform vec4 uTint;
uniform vec3 uSunDir, uSunColor;
uniform sampler2D uCloudTex;
uniform vec3 uFogColor;
uniform float uFogOn;
void main() {
    vec3 d = normalize(vDir);
    // The sun: a small bright disc in a soft glow (the wide halo is in vSky).
    float s = max(dot(d, -uSunDir), 1e-6);
    float ls = log2(s);
    vec3 c = vSky + uSunColor * (exp2(ls * 4000.0) * 1.5 + exp2(ls * 200.0) * 0.25);
#ifdef CLOUDS
    vec4 cl = texture(uCloudTex, vCloudUV);
    c = mix(c, cl.rgb * vCloudLight + vCloudSilver, cl.a * vCloud);
#endif
    // The horizon haze is the fog's colour, so that far land melts into the sky.
    if (uFogOn > 0.5) c = mix(uFogColor, c, smoothstep(0.0, 0.16, d.y));
    fragColor = vec4(c * uTint.rgb, 1.0);
}
)";

// Positions are pixels from the top left with y downwards, so y is flipped for clip space. On an
// 800 x 600 screen the point (400, 150) becomes x = 400/800*2-1 = 0 and y = 1-150/600*2 = 0.5.
const char* kGuiVS = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The texture is multiplied by the vertex colour, so untextured shapes use a white texture and
// need no program of their own.
const char* kGuiFS = R"(
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() { fragColor = texture(uTex, vUV) * vColor; }
)";

// Returns a shader object the caller must delete, or 0 after logging the driver's message. The
// label in what only serves the log.
GLuint Compile(GLenum type, const char* src, const char* what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    // Starts as failure, so a query that writes nothing counts as a failed compile.
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zeroed, so it prints as an empty string if the driver supplies no message; longer
        // messages are cut to fit.
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("Renderer: {} shader does not compile: {}", what, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// n x n quads over x, z in [-0.5, 0.5] (the sky shader spreads them over the screen).
std::shared_ptr<Mesh> SkyGrid(int n) {
    // The grid has (n + 1) * (n + 1) vertices stored row by row, since neighbouring quads share
    // theirs. For n = 24 that is 625 vertices and 1152 triangles.
    auto m = std::make_shared<Mesh>();
    m->name = "sky grid";
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            Vertex v;
            // Only x and z are used: the sky shader doubles them, so -0.5 to 0.5 becomes the full
            // clip range of -1 to 1.
            v.position = Vec3(float(i) / float(n) - 0.5f, 0.f, float(j) / float(n) - 0.5f);
            m->vertices.push_back(v);
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // A row is n + 1 vertices long, so c and d lie one row beyond a and b. With n = 24, j
            // = 1 and i = 2 this gives a = 27, b = 28, c = 52, d = 53.
            uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    m->MarkDirty();
    return m;
}

// The one device. It is set only after Init has succeeded, so a non-null pointer means a usable
// device.
RenderDevice* gDevice = nullptr;

// The layout of a stored program: the driver's binary format (4 bytes), then its binary.
constexpr uint32_t kProgramCacheVersion = 1;

// Desktop GL 3.3 core, or OpenGL ES 3.0 on phones and tablets (same shaders otherwise).
std::string VersionHeader() {
    // GLSL wants the version directive before any other code, so this string has to come first in
    // every header. ES fragment shaders have no default precision for floats, hence the precision
    // lines there.
    if (epoxy_is_desktop_gl()) return "#version 330 core\n";
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
}

// Uniform locations are looked up once per program, not per draw.
enum class Uni { uAmbient, uCamPos, uColor, uCutoff, uDistortST, uDistortTex, uDistortion, uEmission, uFogColor, uFogParams, uGround, uHorizon, uInvViewProj, uLightColor, uLightCount, uLightDirCos, uLightInner, uLightPosRange, uMainST, uMainTex, uModel, uNormalMat, uRefrST, uRefrTex, uScreen, uSunColor, uSunDir, uTex, uTint, uTop, uTwoSided, uViewProj, uDepthTex, uDepthST, uDepthRange, uTime, uCloudTex, uCloudST, uFogOn, uInstanced, uVColor, uLit, uMetric, uAdditive, Count };
// Indexed by the value of Uni, so both lists must keep the same order and length: a name inserted
// in only one of them shifts the locations of all that follow.
const char* const kUniNames[] = {"uAmbient", "uCamPos", "uColor", "uCutoff", "uDistortST", "uDistortTex", "uDistortion", "uEmission", "uFogColor", "uFogParams", "uGround", "uHorizon", "uInvViewProj", "uLightColor", "uLightCount", "uLightDirCos", "uLightInner", "uLightPosRange", "uMainST", "uMainTex", "uModel", "uNormalMat", "uRefrST", "uRefrTex", "uScreen", "uSunColor", "uSunDir", "uTex", "uTint", "uTop", "uTwoSided", "uViewProj", "uDepthTex", "uDepthST", "uDepthRange", "uTime", "uCloudTex", "uCloudST", "uFogOn", "uInstanced", "uVColor", "uLit", "uMetric", "uAdditive"};

}  // namespace

// A linked program with its uniform locations and a record of what was last uploaded to it. GL
// keeps uniform values in the program object, so they survive a switch to another program, and the
// record tells which ones are out of date. An id of 0 means there is no usable program.
struct RenderDevice::Program {
    GLuint id = 0;
    GLint locs[int(Uni::Count)] = {};
    GLint L(Uni u) const { return locs[int(u)]; }
    // The device's camera and environment counters at this program's last upload. UseMain compares
    // them and sends the values again only when they differ.
    unsigned camVersion = 0, envVersion = 0;
    int switches = -1;  // the per-draw switches last set (see ApplyMaterialState)
    // Tries the stored binary first and compiles the source only if that fails. On success id and
    // locs are filled; on failure id is 0 and the reason has been logged. The header goes in front
    // of both stages, so they see the same defines.
    bool Build(const char* vs, const char* fs, const char* what, const std::string& header = "") {
        ++gl::Work().programs;
        std::string vsrc = header.empty() ? vs : header + vs, fsrc = header.empty() ? fs : header + fs;
        const std::string cacheInputs = BinaryCacheInputs(vsrc, fsrc);
        // Empty inputs mean that the driver cannot hand out binaries; both loading and storing are
        // then skipped.
        if (!cacheInputs.empty() && LoadBinary(cacheInputs, what)) {
            FindUniforms();
            return true;
        }
        // Counts only builds that get as far as the compiler, while the programs counter above
        // also includes those served from the cache.
        ++gl::Work().programsCompiled;
        // Both stages are compiled before either is checked, so one run logs the errors of both.
        GLuint v = Compile(GL_VERTEX_SHADER, vsrc.c_str(), what), f = Compile(GL_FRAGMENT_SHADER, fsrc.c_str(), what);
        if (!v || !f) {
            // Just one stage may have failed; the other one's object still has to be deleted.
            if (v) glDeleteShader(v);
            if (f) glDeleteShader(f);
            return false;
        }
        id = glCreateProgram();
        glAttachShader(id, v);
        glAttachShader(id, f);
        // The hint takes effect at the next link, so it must be set before glLinkProgram.
        if (!cacheInputs.empty()) glProgramParameteri(id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        glLinkProgram(id);
        // Detached, the shader objects (their source and compiled form) are freed now
        // rather than when the program is.
        glDetachShader(id, v);
        glDetachShader(id, f);
        glDeleteShader(v);
        glDeleteShader(f);
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(id, sizeof log, nullptr, log);
            Log::Error("Renderer: {} program does not link: {}", what, log);
            glDeleteProgram(id);
            // Cleared so that the destructor does not delete the name a second time and DrawSky
            // can see that there is no program.
            id = 0;
            return false;
        }
        // Only a program that linked is stored, so a broken one never enters the cache.
        if (!cacheInputs.empty()) StoreBinary(cacheInputs);
        FindUniforms();
        return true;
    }
    // Locations are fixed by linking, so this runs after each successful link or load. A name the
    // program lacks, or that the compiler dropped as unused, gets -1, and GL silently ignores
    // uploads to -1. That is why callers can set uniforms without asking which variant they hold.
    void FindUniforms() {
        for (int i = 0; i < int(Uni::Count); ++i) locs[i] = glGetUniformLocation(id, kUniNames[i]);
    }
    // Linked programs are kept in the asset cache as the driver's own binaries. One loaded
    // from there never runs the GLSL compiler, whose library of built-in functions alone
    // costs a software driver ~6.5 MiB for as long as the context lives (and each compile
    // its time at start). The driver checks that a binary is its own and whole; one it
    // refuses is built from the source again and stored anew.
    static std::string BinaryCacheInputs(const std::string& vsrc, const std::string& fsrc) {
        // Epoxy gives versions as major * 10 + minor, so 41 is OpenGL 4.1, where program binaries
        // became core; older desktop contexts need the extension. ES has them from 3.0.
        const bool supported = epoxy_is_desktop_gl()
                                   ? (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_get_program_binary"))
                                   : epoxy_gl_version() >= 30;
        if (!supported) return {};
        // A driver may have the functions and still offer no format at all, in which case there is
        // nothing to store.
        GLint formats = 0;
        glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
        if (formats <= 0) return {};
        // The key holds all that the binary depends on: the driver's identity and both full
        // sources, defines included. A driver update or a changed shader therefore leads to a
        // different entry. The zero byte marks where the vertex source ends, so that moving text
        // from one stage to the other changes the key.
        std::string in;
        for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
            const char* str = reinterpret_cast<const char*>(glGetString(e));
            in += str ? str : "?";
            in += '\n';
        }
        in += vsrc;
        in += '\0';
        in += fsrc;
        return in;
    }
    // On success id holds a linked program. On any failure id is 0, and Build carries on with the
    // source.
    bool LoadBinary(const std::string& inputs, const char* what) {
        auto data = AssetCache::Load("program", kProgramCacheVersion, inputs);
        // The entry must hold more than the 4 bytes of the format, or there is no binary behind
        // it.
        if (!data || data->size() <= sizeof(uint32_t)) return false;
        uint32_t format = 0;
        std::memcpy(&format, data->data(), sizeof format);
        id = glCreateProgram();
        // This takes the place of compiling and linking; the link status read next tells whether
        // the driver accepted the binary.
        glProgramBinary(id, GLenum(format), data->data() + sizeof format, GLsizei(data->size() - sizeof format));
        GLint ok = 0;
        glGetProgramiv(id, GL_LINK_STATUS, &ok);
        // A refused format or binary can raise GL errors. They are drained here so that
        // StoreBinary or ReadPixels does not later take them for its own.
        while (glGetError() != GL_NO_ERROR) {
        }
        if (ok) return true;
        Log::Info("Renderer: the driver does not take the stored {} program; building it again", what);
        glDeleteProgram(id);
        id = 0;
        return false;
    }
    // Failing here only costs a compile at the next start, so each problem just returns without a
    // message; the program itself works.
    void StoreBinary(const std::string& inputs) const {
        GLint length = 0;
        glGetProgramiv(id, GL_PROGRAM_BINARY_LENGTH, &length);
        if (length <= 0) return;
        // Room for the format in front of the binary. With a reported length of 1000 the buffer
        // has 1004 bytes; if the driver then writes 990, only 994 are stored.
        std::vector<uint8_t> data(sizeof(uint32_t) + size_t(length));
        GLenum format = 0;
        GLsizei got = 0;
        glGetProgramBinary(id, length, &got, &format, data.data() + sizeof(uint32_t));
        if (glGetError() != GL_NO_ERROR || got <= 0) return;
        // Copied through a uint32_t so that the prefix has exactly the 4 bytes LoadBinary reads
        // back.
        const uint32_t f = format;
        std::memcpy(data.data(), &f, sizeof f);
        AssetCache::Store("program", kProgramCacheVersion, inputs, data.data(), sizeof f + size_t(got));
    }
    // With the context gone its programs are gone too, and no GL call may be made, so the name is
    // simply dropped.
    ~Program() {
        if (id && gl::ContextAlive()) glDeleteProgram(id);
    }
};

// Null before Create has succeeded and after Destroy.
RenderDevice* RenderDevice::Get() { return gDevice; }

// Needs a current GL context, since Init queries it at once. Calling it again while a device
// exists changes nothing and returns true.
bool RenderDevice::Create() {
    if (gDevice) return true;
    // Marked alive before Init, because the destructors check gl::ContextAlive: if Init fails
    // halfway, deleting the device can still release what it had made.
    gl::ContextAliveFlag() = true;
    ++gl::GenerationRef();
    auto* d = new RenderDevice();
    if (!d->Init()) {
        delete d;
        return false;
    }
    gDevice = d;
    return true;
}

// Deleting null does nothing, so a second call is harmless. The context should still be current
// here for the GL objects to be released.
void RenderDevice::Destroy() {
    delete gDevice;
    gDevice = nullptr;
}

// Frees only the names held directly by the device. The programs are members with their own
// destructors, which run after this body. Each name is tested because several are created on first
// use and Init may have stopped early.
RenderDevice::~RenderDevice() {
    if (gl::ContextAlive()) {
        if (dynVao_) glDeleteVertexArrays(1, &dynVao_);
        if (dynVbo_) glDeleteBuffers(1, &dynVbo_);
        if (dynEbo_) glDeleteBuffers(1, &dynEbo_);
        if (guiVao_) glDeleteVertexArrays(1, &guiVao_);
        if (guiVbo_) glDeleteBuffers(1, &guiVbo_);
        if (instVbo_) glDeleteBuffers(1, &instVbo_);
        if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
        if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
        if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    }
}

// Checks the version before building anything, so an old context fails with a clear message
// instead of shader errors. On false the caller deletes the device, which cleans up whatever was
// already made.
bool RenderDevice::Init() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    Log::Info("Renderer: {} on {}", version ? version : "?", renderer ? renderer : "?");
    // The same major * 10 + minor numbers: 3.2 is reported as 32 and fails on the desktop, and the
    // message splits it again into 3 and 2.
    if (epoxy_is_desktop_gl() ? epoxy_gl_version() < 33 : epoxy_gl_version() < 30) {
        Log::Error("Renderer: OpenGL 3.3 is needed, this context has {}.{}", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        return false;
    }
    // Only the GUI's program is built up front, so that a driver that cannot run our shaders
    // shows at once. The others are built at their first draw: every program costs the
    // start time and the driver memory, and a scene uses only some of them.
    gui_ = std::make_unique<Program>();
    if (!gui_->Build(kGuiVS, kGuiFS, "GUI", VersionHeader())) return false;
    // glUniform acts on the program in use, so it has to be bound first. The sampler's unit stays
    // in the program and is never set again.
    glUseProgram(gui_->id);
    glUniform1i(gui_->L(Uni::uTex), 0);
    // Fine enough for the gradient, halo and cloud position that the sky shader works out per
    // vertex and interpolates between.
    skyQuad_ = SkyGrid(24);

    glGenVertexArrays(1, &dynVao_);
    glGenBuffers(1, &dynVbo_);
    glGenBuffers(1, &dynEbo_);
    // A vertex array remembers the attribute layout and the element buffer, so this is done once
    // and DrawDynamic only has to bind it. The buffers have no storage yet; giving them some later
    // under the same names keeps the layout valid.
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynEbo_);
    MeshBuilder::SetVertexLayout();

    glGenVertexArrays(1, &guiVao_);
    glGenBuffers(1, &guiVbo_);
    glBindVertexArray(guiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, guiVbo_);
    glEnableVertexAttribArray(0);
    // Locations 0, 1 and 2 have to match the layout numbers in kGuiVS.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GuiVertex), (void*)offsetof(GuiVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GuiVertex), (void*)offsetof(GuiVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(GuiVertex), (void*)offsetof(GuiVertex, color));
    // Unbound so that a later element buffer binding does not end up in the GUI's vertex array.
    glBindVertexArray(0);
    return true;
}

// Sets the size that SetViewport and DrawGui work from, and undoes state left by earlier drawing
// that would disturb the new frame.
void RenderDevice::BeginFrame(int width, int height) {
    width_ = width;
    height_ = height;
    stats_ = {};
    glViewport(0, 0, width, height);
    // The scissor box and the write masks also limit glClear, so a leftover one would leave parts
    // of the old frame standing.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Our meshes wind their front faces clockwise (left-handed world).
    glFrontFace(GL_CW);
}

// Redirects drawing into a smaller offscreen target when 0 < scale < 0.999. Otherwise, or if the
// target cannot be made, scaled_ stays false, drawing goes on at full size and EndScene does
// nothing.
void RenderDevice::BeginScene(float scale) {
    scaled_ = false;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // scales.
    if (!(scale > 0.f) || scale >= 0.999f) return;
    // A scale of 0.5 makes 1920 pixels 960. Below 0.1 it is held at 0.1, giving 192, and the outer
    // max keeps at least one pixel for tiny windows.
    int w = std::max(1, int(float(width_) * std::clamp(scale, 0.1f, 1.f)));
    int h = std::max(1, int(float(height_) * std::clamp(scale, 0.1f, 1.f)));
    if (!sceneFbo_) {
        glGenFramebuffers(1, &sceneFbo_);
        glGenRenderbuffers(1, &sceneColor_);
        glGenRenderbuffers(1, &sceneDepth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    // Storage is allocated again only when the size changes; otherwise last frame's buffers are
    // still attached and are reused.
    if (w != sceneW_ || h != sceneH_) {
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        sceneW_ = w;
        sceneH_ = h;
    }
    // Checked before width_ and height_ change, so the fallback leaves the full size in force and
    // only has to bind the window again.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Warn("Renderer: no reduced-resolution target; drawing at full resolution");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // The full size is kept for EndScene. Until then width_ and height_ describe the small target,
    // so SetViewport judges against what is really being drawn to.
    fullW_ = width_;
    fullH_ = height_;
    width_ = w;
    height_ = h;
    scaled_ = true;
    glViewport(0, 0, w, h);
}

// Stretches the reduced scene over the window and restores the full size. It has to run before the
// GUI, which would otherwise be drawn into the small target.
void RenderDevice::EndScene() {
    if (!scaled_) return;
    // A blit obeys the scissor test, so a box left by a camera's viewport would cut the copied
    // picture.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only colour is copied, with linear filtering for the stretch. The scene's depth stays
    // behind, so later drawing in the window cannot test against it.
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, fullW_, fullH_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    width_ = fullW_;
    height_ = fullH_;
    scaled_ = false;
    glViewport(0, 0, width_, height_);
}

void RenderDevice::SetViewport(int x, int y, int w, int h) {
    // x and y count from the lower left corner, as GL does. glClear ignores the viewport but
    // respects the scissor box, so the box is set to the same area. On an 800 x 600 target a
    // viewport at (400, 300) of size 400 x 300 is not full and gets one.
    glViewport(x, y, w, h);
    // Clears stay inside the viewport (a camera drawing into a corner of the screen).
    bool full = x <= 0 && y <= 0 && x + w >= width_ && y + h >= height_;
    if (full) {
        glDisable(GL_SCISSOR_TEST);
    } else {
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);
    }
}

// Clears whichever of the two buffers is asked for, within the area set by SetViewport; with
// neither, no GL call is made.
void RenderDevice::Clear(bool color, bool depth, Color c) {
    GLbitfield bits = 0;
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // The depth mask also blocks clearing, so it is switched on first; it stays on afterwards.
        glDepthMask(GL_TRUE);
        glClearDepthf(1.f);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

// Only stores the camera and raises the counter; each surface program picks it up at its next use.
// The product applies the view first and then the projection, and DrawSky inverts it.
void RenderDevice::SetCamera(const Mat4& view, const Mat4& proj, Vec3 cameraPosition) {
    view_ = view;
    proj_ = proj;
    viewProj_ = proj * view;
    camPos_ = cameraPosition;
    ++camVersion_;
}

// Works like SetCamera: nothing is sent until a program is next used. A change to the environment
// takes effect only through another call, since the counter would not move otherwise.
void RenderDevice::SetEnvironment(const Environment& env) {
    env_ = env;
    ++envVersion_;
}

// Finds or builds the surface program for a key, whose flag bits become defines and whose fog mode
// becomes the FOG number. May leave a newly built program bound.
RenderDevice::Program* RenderDevice::MainVariant(int key) {
    auto it = variants_.find(key);
    if (it != variants_.end()) return it->second.get();
    std::string h = VersionHeader();
    if (key & kDistort) h += "#define DISTORT\n";
    if (key & kRefr) h += "#define REFR\n";
    if (key & kCutoff) h += "#define CUTOFF\n";
    if (key & kLights) h += "#define LIGHTS\n";
    if (key & kTex) h += "#define TEX\n";
    if (key & kWater) h += "#define WATER\n";
    if (key & kFogPixel) h += "#define FOG_PIXEL\n";
    // Two bits hold the fog mode, put there by ApplyMaterialState. They match the FOG cases in
    // kFogFunction: with 2, a density of 0.01 leaves exp(-1), about 37 percent of the surface's
    // colour, at distance 100.
    h += "#define FOG " + std::to_string((key >> kFogShift) & 3) + "\n";
    h += kFogFunction;
    auto p = std::make_unique<Program>();
    if (!p->Build(kMainVS, kMainFS, "surface", h)) {
        // The failure is remembered as a null entry, so the build is not tried and logged again at
        // every draw.
        variants_[key] = nullptr;
        return nullptr;
    }
    glUseProgram(p->id);
    // Units 0 to 2 follow the order of the textures in ApplyMaterialState, and 3 is the water's
    // height texture. Samplers missing from this variant have location -1 and are skipped.
    glUniform1i(p->L(Uni::uMainTex), 0);
    glUniform1i(p->L(Uni::uDistortTex), 1);
    glUniform1i(p->L(Uni::uRefrTex), 2);
    glUniform1i(p->L(Uni::uDepthTex), 3);
    // Another program was just bound without UseMain knowing, so its record is cleared and it will
    // bind afresh.
    current_ = nullptr;
    Log::Debug("Renderer: surface variant {:#x} built ({} in all)", key, variants_.size() + 1);
    return (variants_[key] = std::move(p)).get();
}

// Returns a bound program whose camera and environment uniforms are up to date, or null if not
// even the plain variant can be built.
RenderDevice::Program* RenderDevice::UseMain(int key) {
    Program* p = MainVariant(key);
    if (!p) {
        // Fall back to the plainest variant rather than drawing nothing.
        p = MainVariant(0);
        if (!p) return nullptr;
    }
    // Skips the bind when consecutive draws share a program. current_ is trusted here, so code
    // that binds programs elsewhere sets it to null.
    if (p != current_) {
        glUseProgram(p->id);
        current_ = p;
    }
    if (p->camVersion != camVersion_) {
        glUniformMatrix4fv(p->L(Uni::uViewProj), 1, GL_FALSE, glm::value_ptr(viewProj_));
        glUniform3fv(p->L(Uni::uCamPos), 1, glm::value_ptr(camPos_));
        p->camVersion = camVersion_;
    }
    if (p->envVersion != envVersion_) {
        const Environment& env = env_;
        glUniform3fv(p->L(Uni::uAmbient), 1, glm::value_ptr(env.ambient));
        // The shaders use the direction in dot products as if it had length 1.
        Vec3 sd = Vector3::Normalized(env.sunDirection);
        glUniform3fv(p->L(Uni::uSunDir), 1, glm::value_ptr(sd));
        glUniform3fv(p->L(Uni::uSunColor), 1, glm::value_ptr(env.sunColor));
        glUniform3f(p->L(Uni::uFogParams), env.fogStart, env.fogEnd, env.fogDensity);
        glUniform3fv(p->L(Uni::uTop), 1, glm::value_ptr(env.skyTop));
        glUniform3fv(p->L(Uni::uHorizon), 1, glm::value_ptr(env.skyHorizon));
        glUniform1f(p->L(Uni::uTime), env.time);
        // Lights past kMaxLights are dropped in list order. The constant must not exceed the 8
        // elements of the shader's light arrays.
        int n = std::min<int>(kMaxLights, int(env.lights.size()));
        Vec4 posRange[kMaxLights], color[kMaxLights], dirCos[kMaxLights];
        float inner[kMaxLights];
        for (int i = 0; i < n; ++i) {
            const LightData& l = env.lights[i];
            // The shader divides the distance by the range, so the range is kept above zero.
            posRange[i] = Vec4(l.position, std::max(l.range, 0.01f));
            color[i] = Vec4(l.color, 1);
            // A cosine is never below -1, so -2 in w can mark a point light; the shader applies
            // the cone only where w is above -1.5.
            dirCos[i] = Vec4(Vector3::Normalized(l.direction), l.spot ? l.cosOuter : -2.f);
            // smoothstep is undefined unless its first edge is below the second, so the inner
            // cosine stays a little above the outer one: with both at 0.8, inner becomes 0.801.
            inner[i] = l.spot ? std::max(l.cosInner, l.cosOuter + 1e-3f) : 1.f;
        }
        glUniform1i(p->L(Uni::uLightCount), n);
        // Without lights the old array contents can stay, as the shader's loop stops at the count
        // of 0.
        if (n) {
            glUniform4fv(p->L(Uni::uLightPosRange), n, glm::value_ptr(posRange[0]));
            glUniform4fv(p->L(Uni::uLightColor), n, glm::value_ptr(color[0]));
            glUniform4fv(p->L(Uni::uLightDirCos), n, glm::value_ptr(dirCos[0]));
            glUniform1fv(p->L(Uni::uLightInner), n, inner);
        }
        p->envVersion = envVersion_;
        p->switches = -1;  // the fog colour is set with the switches
    }
    return p;
}

namespace {
// The distance over which the fog goes from clear to thick (or a third of the way, for the
// exponential kinds).
float FogDepth(const Environment& env) {
    // Linear fog from 50 to 300 has a depth of 250; exponential fog of density 0.01 has 100. Zero
    // density gives a huge depth, so nothing counts as large beside it.
    if (env.fogMode == FogMode::Linear) return std::abs(env.fogEnd - env.fogStart);
    return env.fogDensity > 0.f ? 1.f / env.fogDensity : 1e9f;
}
// The mesh's radius in world units, using the largest axis scale: radius 2 with scales 1, 3 and
// 0.5 gives 6. ApplyMaterialState compares it with the fog's depth.
float Reach(const Mesh& mesh, const Mat4& model) {
    float s = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    return mesh.bounds().radius() * s;
}
}  // namespace

// Sets blending, culling, depth testing, program, textures and material uniforms for one draw. The
// caller still sets the depth mask and, unless instanced, the model and normal matrices. Null
// means there is nothing to draw with, and the draw is skipped.
RenderDevice::Program* RenderDevice::ApplyMaterialState(const Material& mat, bool instanced, float radius) {
    bool transparent = mat.isTransparent();
    if (transparent) {
        // Additive surfaces add their colour times alpha and leave what is behind undimmed.
        // Ordinary ones blend, with separate factors for alpha so that the target's coverage
        // builds up instead of being multiplied by the source alpha twice.
        glEnable(GL_BLEND);
        if (mat.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (mat.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    // The GUI turns depth testing off, so it is set for each draw. Less-or-equal lets a surface
    // drawn again at the same depth pass.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    // An entry is null if the material lacks the property; it may also exist without a texture,
    // hence the double tests below.
    const Material::TextureProperty* props[3] = {mat.FindTextureProperty("_MainTex"),
                                                 mat.FindTextureProperty("_DistortTex"),
                                                 mat.FindTextureProperty("_RefractionLayer")};
    // The program: what the pixels do.
    int key = 0;
    if (mat.alphaCutoff > 0.f) key |= kCutoff;
    if (props[0] && props[0]->texture) key |= kTex;
    // Distortion only shifts where the main texture is read, so it brings kTex along; if there is
    // no main texture, white is bound below.
    if (props[1] && props[1]->texture) key |= kDistort | kTex;
    if (props[2] && props[2]->texture) key |= kRefr;
    // With extra lights all lighting moves to the pixel shader, sun included; without them the
    // cheaper per-vertex light, kLit, is used.
    if (!mat.unlit && !env_.lights.empty()) key |= kLights;
    // The water shader reads its waves from the main texture, so it needs kTex. It ignores the
    // flags removed here, and dropping them avoids building several programs that draw the same.
    // With water detail at 0 the surface is drawn like any other.
    if (mat.water && waterDetail_ > 0 && (key & kTex)) key = (key & ~(kLights | kDistort | kRefr | kCutoff)) | kWater;
    key |= int(env_.fogMode) << kFogShift;
    // Fog per vertex is off by up to the size of a triangle; what reaches far compared with
    // the fog's depth (a wall as large as the fog is deep, the sea) is fogged per pixel.
    if (env_.fogMode != FogMode::Off && !(key & kWater) && (mat.water || radius > 0.1f * FogDepth(env_))) key |= kFogPixel;
    // The switches: what the vertices do, and how additive surfaces fog.
    int sw = 0;
    if (instanced) sw |= kInstanced;
    if (mat.vertexColors && !(key & kWater)) sw |= kVColor;
    // Exactly one place may light the surface: a LIGHTS variant has no per-vertex light, so the
    // switch is on only without it.
    if (!mat.unlit && !(key & kLights)) sw |= kLit;
    if (mat.metricUV) sw |= kMetric;
    if (mat.additive) sw |= kAdditive;
    // This may be the plain fallback rather than the variant asked for; uniforms it lacks are
    // ignored by GL.
    Program* p = UseMain(key);
    if (!p) return nullptr;
    if (p->switches != sw) {
        glUniform1i(p->L(Uni::uInstanced), (sw & kInstanced) ? 1 : 0);
        glUniform1i(p->L(Uni::uVColor), (sw & kVColor) ? 1 : 0);
        glUniform1i(p->L(Uni::uLit), (sw & kLit) ? 1 : 0);
        glUniform1i(p->L(Uni::uMetric), (sw & kMetric) ? 1 : 0);
        glUniform1i(p->L(Uni::uAdditive), (sw & kAdditive) ? 1 : 0);
        // Fading towards black makes an additive surface add less and less with distance; the real
        // fog colour would brighten what lies behind it.
        Vec3 fog = (sw & kAdditive) ? Vec3(0.f) : env_.fogColor;
        glUniform3fv(p->L(Uni::uFogColor), 1, glm::value_ptr(fog));
        p->switches = sw;
    }
    if (key & kWater) {
        (waterDepth_.texture ? waterDepth_.texture : Texture::White())->Bind(3);
        glUniform4fv(p->L(Uni::uDepthST), 1, glm::value_ptr(waterDepth_.worldToUV));
        // Without a height texture the ground is put at -1000 with no variation. Water at height 0
        // then has a depth of 1000: deep colour everywhere and no foam.
        glUniform2f(p->L(Uni::uDepthRange), waterDepth_.texture ? waterDepth_.base : -1000.f,
                    waterDepth_.texture ? waterDepth_.range : 0.f);
    }
    const Uni stNames[3] = {Uni::uMainST, Uni::uDistortST, Uni::uRefrST};
    for (int unit = 0; unit < 3; ++unit) {
        const Material::TextureProperty* tp = props[unit];
        if (tp && tp->texture) tp->texture->Bind(unit);
        else if (unit == 0 && (key & kTex)) Texture::White()->Bind(0);
        // A missing property means no scaling and no shift. The values are sent anyway, since the
        // program still holds those of the last material.
        Vec2 sc = tp ? tp->scale : Vec2(1.f), o = tp ? tp->offset : Vec2(0.f);
        glUniform4f(p->L(stNames[unit]), sc.x, sc.y, o.x, o.y);
    }
    // Back to unit 0, so that texture calls that pick no unit do not land on the last one bound
    // above.
    glActiveTexture(GL_TEXTURE0);
    // Instanced draws carry each instance's colour in the tint.
    if (instanced) glUniform4f(p->L(Uni::uColor), 1, 1, 1, 1);
    else glUniform4f(p->L(Uni::uColor), mat.color.r, mat.color.g, mat.color.b, mat.color.a);
    glUniform3f(p->L(Uni::uEmission), mat.emission.r, mat.emission.g, mat.emission.b);
    glUniform1f(p->L(Uni::uCutoff), mat.alphaCutoff);
    glUniform1f(p->L(Uni::uDistortion), mat.distortion);
    glUniform1i(p->L(Uni::uTwoSided), mat.doubleSided ? 1 : 0);
    return p;
}

// Draws one mesh with its own transform. The fog variant depends on how far the mesh reaches in
// the world, so the same mesh may use another program when scaled up.
void RenderDevice::DrawMesh(Mesh& mesh, const Material& mat, const Mat4& model) {
    if (mesh.indexCount() == 0) return;
    Program* p = ApplyMaterialState(mat, false, Reach(mesh, model));
    if (!p) return;
    // Transparent surfaces are tested against depth but do not write it, or they would hide what
    // is drawn behind them later.
    glDepthMask(mat.isTransparent() ? GL_FALSE : GL_TRUE);
    glUniformMatrix4fv(p->L(Uni::uModel), 1, GL_FALSE, glm::value_ptr(model));
    // The inverse transpose keeps normals perpendicular to the surface when the axes are scaled
    // unevenly; the model matrix itself would tilt them.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
    glUniformMatrix3fv(p->L(Uni::uNormalMat), 1, GL_FALSE, glm::value_ptr(nm));
    // A mirrored transform (negative scale) turns the winding inside out.
    bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    // A scale of (-1, 1, 1) has determinant -1 and reverses each triangle, so culling would remove
    // the visible side. The front face is put back after the draw, since other draws count on
    // clockwise.
    if (mirrored) glFrontFace(GL_CCW);
    mesh.Bind();
    const size_t n = mesh.indexCount();
    glDrawElements(GL_TRIANGLES, GLsizei(n), GL_UNSIGNED_INT, nullptr);
    if (mirrored) glFrontFace(GL_CW);
    stats_.drawCalls++;
    stats_.triangles += int64_t(n / 3);
}

// Draws count copies in one call. Winding is set once for the whole call, so mirrored and
// unmirrored instances have to come in separate batches.
void RenderDevice::DrawInstanced(Mesh& mesh, const Material& mat, const Instance* inst, int count, bool mirrored) {
    if (mesh.indexCount() == 0 || count <= 0) return;
    float reach = 0.f;
    // One program serves the whole batch, so the largest instance decides whether fog is worked
    // out per pixel.
    for (int i = 0; i < count; ++i) reach = std::max(reach, Reach(mesh, inst[i].model));
    Program* p = ApplyMaterialState(mat, true, reach);
    if (!p) return;
    glDepthMask(mat.isTransparent() ? GL_FALSE : GL_TRUE);
    mesh.Bind();
    if (!instVbo_) glGenBuffers(1, &instVbo_);
    // The attribute pointers set below refer to the buffer bound now, and they go into the vertex
    // array bound for the mesh, so both binds have to come first.
    glBindBuffer(GL_ARRAY_BUFFER, instVbo_);
    size_t bytes = size_t(count) * sizeof(Instance);
    if (bytes > instCap_) {
        // At least doubles, so a slowly growing count does not reallocate every frame: from 1000
        // bytes, a need of 1200 gives 2000, and a need of 5000 gives 5000.
        instCap_ = std::max(bytes, instCap_ * 2);
        glBufferData(GL_ARRAY_BUFFER, instCap_, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, inst);
    // Five vec4 per instance: the model's four columns, then the tint. For i = 4 the offset is 64
    // bytes and the location 8, aTint. Instance must keep this order without gaps.
    for (int i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(4 + i);
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), (void*)(sizeof(Vec4) * i));
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex.
        glVertexAttribDivisor(4 + i, 1);
    }
    if (mirrored) glFrontFace(GL_CCW);
    const size_t n = mesh.indexCount();
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(n), GL_UNSIGNED_INT, nullptr, count);
    if (mirrored) glFrontFace(GL_CW);
    stats_.drawCalls++;
    stats_.triangles += int64_t(n / 3) * count;
}

// Draws triangles made on the CPU, streamed through one shared pair of buffers that is overwritten
// at each call. Positions are already in world space, so model and normal matrices are identity.
void RenderDevice::DrawDynamic(const std::vector<Vertex>& verts, const std::vector<uint32_t>& indices,
                               const Material& mat, bool depthWrite) {
    if (indices.empty()) return;
    Program* p = ApplyMaterialState(mat, false);
    if (!p) return;
    // Streamed triangles may face either way. This has to follow ApplyMaterialState, which can
    // turn culling on.
    glDisable(GL_CULL_FACE);
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    Mat4 id(1.f);
    glm::mat3 nm(1.f);
    glUniformMatrix4fv(p->L(Uni::uModel), 1, GL_FALSE, glm::value_ptr(id));
    glUniformMatrix3fv(p->L(Uni::uNormalMat), 1, GL_FALSE, glm::value_ptr(nm));
    glBindVertexArray(dynVao_);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo_);
    size_t vb = verts.size() * sizeof(Vertex), ib = indices.size() * sizeof(uint32_t);
    // Grows like the instance buffer. glBufferData gives new storage without contents, and the
    // upload after it fills the part in use.
    if (vb > dynVboCap_) {
        dynVboCap_ = std::max(vb, dynVboCap_ * 2);
        glBufferData(GL_ARRAY_BUFFER, dynVboCap_, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, vb, verts.data());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynEbo_);
    if (ib > dynEboCap_) {
        dynEboCap_ = std::max(ib, dynEboCap_ * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, dynEboCap_, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ib, indices.data());
    // The indices are read from the element buffer, so the pointer argument is an offset of zero.
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
    // Writing depth is switched back on, so a draw without it does not affect what follows.
    glDepthMask(GL_TRUE);
    stats_.drawCalls++;
    stats_.triangles += int64_t(indices.size() / 3);
}

// Fills the pixels the scene left empty. Relies on SetCamera and SetEnvironment for the view, sun
// and fog, and sends its uniforms every time, as the sky programs have no version tracking.
void RenderDevice::DrawSky(Vec3 top, Vec3 horizon, Vec3 ground, Color tint) {
    // Two programs are kept, so a sky without clouds does not pay for a texture read at every
    // pixel.
    bool clouds = clouds_.texture && clouds_.cover > 0.f;
    std::unique_ptr<Program>& slot = clouds ? skyClouds_ : sky_;
    if (!slot) {
        // The slot stays filled even when the build fails, with id 0, so later frames return early
        // instead of compiling again.
        slot = std::make_unique<Program>();
        if (slot->Build(kSkyVS, kSkyFS, "sky", VersionHeader() + (clouds ? "#define CLOUDS\n" : "")) && clouds) {
            glUseProgram(slot->id);
            glUniform1i(slot->L(Uni::uCloudTex), 0);
        }
    }
    Program* sky = slot.get();
    if (!sky->id) return;  // the error was logged when it was built
    glUseProgram(sky->id);
    // The sky program is bound behind UseMain's back, so the next surface draw must bind its own
    // again.
    current_ = nullptr;
    // The shader takes each screen point back through this at the near and far plane; the
    // difference is the view direction.
    Mat4 inv = glm::inverse(viewProj_);
    glUniformMatrix4fv(sky->L(Uni::uInvViewProj), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(sky->L(Uni::uTop), 1, glm::value_ptr(top));
    glUniform3fv(sky->L(Uni::uHorizon), 1, glm::value_ptr(horizon));
    glUniform3fv(sky->L(Uni::uGround), 1, glm::value_ptr(ground));
    glUniform4f(sky->L(Uni::uTint), tint.r, tint.g, tint.b, tint.a);
    Vec3 sd = Vector3::Normalized(env_.sunDirection);
    glUniform3fv(sky->L(Uni::uSunDir), 1, glm::value_ptr(sd));
    glUniform3fv(sky->L(Uni::uSunColor), 1, glm::value_ptr(env_.sunColor));
    glUniform3fv(sky->L(Uni::uAmbient), 1, glm::value_ptr(env_.ambient));
    glUniform3fv(sky->L(Uni::uFogColor), 1, glm::value_ptr(env_.fogColor));
    glUniform1f(sky->L(Uni::uFogOn), env_.fogMode != FogMode::Off ? 1.f : 0.f);
    if (clouds) clouds_.texture->Bind(0);
    glUniform4f(sky->L(Uni::uCloudST), clouds_.drift.x, clouds_.drift.y, clouds_.scale, clouds ? clouds_.cover : 0.f);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Drawn after the opaque pass at the far plane: only pixels nothing covered get sky.
    glEnable(GL_DEPTH_TEST);
    // The shader puts the sky just in front of the cleared depth of 1, so it passes there and
    // fails wherever something nearer was drawn. It writes no depth itself.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    skyQuad_->Bind();
    glDrawElements(GL_TRIANGLES, GLsizei(skyQuad_->indices.size()), GL_UNSIGNED_INT, nullptr);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    stats_.drawCalls++;
    stats_.triangles += int64_t(skyQuad_->indices.size() / 3);
}

// Sets up state once for a run of DrawGui calls. They rely on the program, vertex array and buffer
// bound here, so no other drawing may come in between before EndGui.
void RenderDevice::BeginGui(int width, int height) {
    glViewport(0, 0, width, height);
    glUseProgram(gui_->id);
    current_ = nullptr;
    glUniform2f(gui_->L(Uni::uScreen), float(width), float(height));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(guiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, guiVbo_);
}

// Draws a triangle list, three vertices per triangle without indices, using one texture, or white
// if tex is null. A null clip means the whole target.
void RenderDevice::DrawGui(const std::vector<GuiVertex>& verts, Texture* tex, const Rect* clip) {
    if (verts.empty()) return;
    if (clip) {
        glEnable(GL_SCISSOR_TEST);
        // Rounded outwards so that partly covered pixels stay visible: a clip from x = 10.3 to
        // 20.2 starts at 10 and is 11 wide. A negative size would be a GL error, hence the max
        // with 0.
        int x = int(std::floor(clip->x)), y = int(std::floor(clip->y));
        int w = std::max(0, int(std::ceil(clip->xMax())) - x), h = std::max(0, int(std::ceil(clip->yMax())) - y);
        // The clip counts from the top and GL's box from the bottom. With height_ 600, a clip at y
        // = 100 and 50 high starts at 600 - 150 = 450.
        glScissor(x, height_ - (y + h), w, h);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    (tex ? tex : Texture::White().get())->Bind(0);
    size_t vb = verts.size() * sizeof(GuiVertex);
    // The array buffer is still the one bound by BeginGui, so both the resize and the upload go to
    // it.
    if (vb > guiVboCap_) {
        guiVboCap_ = std::max(vb, guiVboCap_ * 2);
        glBufferData(GL_ARRAY_BUFFER, guiVboCap_, nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, vb, verts.data());
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(verts.size()));
    stats_.drawCalls++;
    stats_.triangles += int64_t(verts.size() / 3);
}

// Undoes what would disturb later drawing. Blending and culling are left as they are, because the
// scene draws set them anyway.
void RenderDevice::EndGui() {
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

// Copies the bottom left width x height pixels of the current read target, as RGBA with the top
// row first. On false the output vector has not been touched.
bool RenderDevice::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> raw(size_t(width) * height * 4);
    // Rows are packed without padding, which the row arithmetic below depends on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    size_t row = size_t(width) * 4;
    // GL delivers the bottom row first, so the rows are copied in reverse: with height 3, output
    // row 0 comes from raw row 2.
    for (int y = 0; y < height; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
    return true;
}

}  // namespace wf
