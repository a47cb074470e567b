/*
 * Decides which mesh and which material an object is drawn with. MeshFilter prefers a mesh set
 * from code, then a stored one, then a procedural shape, which it resolves on first use and keeps.
 * Renderer creates its material on first request and tracks in shared_ whether it must be cloned
 * before editing. MeshRenderer supplies that material from its reflected fields and lists itself
 * in a registry for as long as it lives. None of these caches or lists is locked.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace wf {

// ---------------- MeshFilter ----------------

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.Field("shape", &MeshFilter::shape);
    t.Field("size", &MeshFilter::size);
    t.Field("offset", &MeshFilter::offset);
    t.Field("segments", &MeshFilter::segments);
    t.Field("mesh", &MeshFilter::meshAsset);
}

// Gives the shape at its exact size, with size and offset built into the vertices, unlike the unit
// meshes of renderMesh.
std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (custom_) return custom_;
    if (meshAsset.ptr) return meshAsset.ptr;
    if (built_) return built_;
    int seg = std::clamp(segments, 3, 256);
    built_ = MeshBuilder::SharedShape(shape, size, offset, seg);
    if (!built_) {
        Log::Error("MeshFilter on \"{}\": unknown shape \"{}\"; drawing a box", gameObject() ? gameObject()->name() : "?",
                   shape);
        // The box is kept in built_ like a real result, so the error is logged once and not on
        // every call, until RefreshShape clears it.
        built_ = MeshBuilder::SharedShape("box", size, offset, seg);
    }
    return built_;
}

// The returned pointer is borrowed from this filter's members; replacing the mesh or calling
// RefreshShape may leave it dangling.
Mesh* MeshFilter::renderMesh(Mat4& local) {
    if (custom_ || meshAsset.ptr) {
        local = Mat4(1.f);
        return custom_ ? custom_.get() : meshAsset.ptr.get();
    }
    // Skipped once either cache is filled. If mesh() has already made the exact shape, that one is
    // drawn, with an identity transform.
    if (!unit_ && !built_) {
        int seg = std::clamp(segments, 3, 256);
        Vec3 scale(1.f);
        const char* unitShape = nullptr;
        if (shape == "box" || shape == "cube" || shape == "wedge") {
            unitShape = shape == "wedge" ? "wedge" : "box";
            scale = size;
        } else if (shape == "sphere") {
            unitShape = "sphere";
            // Only size.x counts for a sphere; the other two are ignored.
            scale = Vec3(size.x);
        } else if (shape == "cylinder" || shape == "cone") {
            unitShape = shape == "cone" ? "cone" : "cylinder";
            scale = Vec3(size.x, size.y, size.x);
        } else if (shape == "plane" || shape == "quad") {
            unitShape = "plane";
            // A plane has no height, so y stays 1 and a size.y of 0 doesn't trip the zero check
            // below.
            scale = Vec3(size.x, 1.f, size.z);
        }
        // A zero size would make the transform singular; such shapes build exactly instead.
        if (unitShape && scale.x != 0.f && scale.y != 0.f && scale.z != 0.f) {
            unit_ = MeshBuilder::SharedShape(unitShape, Vec3(1.f), Vec3(0.f), seg);
            // Scales first, then moves, so the offset itself is not scaled. With size 2 and offset
            // 1, a vertex at 0.5 lands at 0.5 * 2 + 1 = 2; the other order would give 3.
            unitLocal_ = glm::translate(Mat4(1.f), offset) * glm::scale(Mat4(1.f), scale);
        }
    }
    if (unit_) {
        local = unitLocal_;
        return unit_.get();
    }
    local = Mat4(1.f);
    // The temporary shared_ptr may go away here because built_ still owns the mesh.
    return mesh().get();
}

// ---------------- Renderer ----------------

std::shared_ptr<Material> Renderer::sharedMaterial() {
    if (!material_) {
        material_ = BuildMaterial();
        if (!material_) material_ = std::make_shared<Material>();
    }
    return material_;
}

Material* Renderer::material() {
    // Must come before shared_ is read: the first call may run BuildMaterial, which sets that
    // flag.
    auto m = sharedMaterial();
    if (shared_) {
        material_ = m->Clone();
        shared_ = false;
    }
    return material_.get();
}

// Passing null makes the next sharedMaterial() call build a material again; in MeshRenderer that
// also sets shared_ anew.
void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    shared_ = true;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    material_ = std::move(m);
    shared_ = false;
}

// ---------------- MeshRenderer ----------------

namespace {
// A static inside a function is constructed on first use, so the list exists even for a renderer
// created during static initialisation.
std::vector<MeshRenderer*>& MeshRenderers() {
    static std::vector<MeshRenderer*> v;
    return v;
}
}  // namespace

MeshRenderer::MeshRenderer() { MeshRenderers().push_back(this); }
// The registry holds raw pointers, so each renderer has to remove itself. Creating or destroying
// one while looping over Registry() invalidates iterators.
MeshRenderer::~MeshRenderer() { std::erase(MeshRenderers(), this); }
const std::vector<MeshRenderer*>& MeshRenderer::Registry() { return MeshRenderers(); }

MeshFilter* MeshRenderer::filter() {
    // A failed lookup isn't remembered, so a MeshFilter added later is still found.
    if (!filter_ && gameObject()) filter_ = gameObject()->GetComponent<MeshFilter>();
    return filter_.get();
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("color", &MeshRenderer::color);
    t.Field("texture", &MeshRenderer::texture);
    t.Field("textureScale", &MeshRenderer::textureScale);
    t.Field("textureOffset", &MeshRenderer::textureOffset);
    t.Field("emission", &MeshRenderer::emission);
    t.Field("unlit", &MeshRenderer::unlit);
    t.Field("transparent", &MeshRenderer::transparent);
    t.Field("doubleSided", &MeshRenderer::doubleSided);
    t.Field("vertexColors", &MeshRenderer::vertexColors);
    t.Field("water", &MeshRenderer::water);
    t.Field("metricUV", &MeshRenderer::metricUV);
    // Declared in Renderer, so this is a pointer to a base class member, which Field has to
    // accept.
    t.Field("castShadow", &MeshRenderer::castShadow);
    t.Field("additive", &MeshRenderer::additive);
    t.Field("alphaCutoff", &MeshRenderer::alphaCutoff);
    t.Field("material", &MeshRenderer::materialName);
    t.Field("distortTexture", &MeshRenderer::distortTexture);
    t.Field("refractionTexture", &MeshRenderer::refractionTexture);
}


// Copies the fields once; changing them afterwards does not reach a material already built.
std::shared_ptr<Material> MeshRenderer::BuildMaterial() {
    auto apply = [&](Material& m) {
        m.color = color;
        m.emission = Color(emission.r, emission.g, emission.b, 1);
        m.unlit = unlit;
        m.transparent = transparent;
        m.doubleSided = doubleSided;
        m.vertexColors = vertexColors;
        m.water = water;
        m.metricUV = metricUV;
        m.additive = additive;
        m.alphaCutoff = alphaCutoff;
        auto tex = [&](const std::string& prop, const std::string& name) {
            if (name.empty()) return;
            auto t = Resources::Load<Texture>(name);
            if (!t) Log::Error("MeshRenderer on \"{}\": texture \"{}\" not found", gameObject() ? gameObject()->name() : "?", name);
            m.SetTexture(prop, t);
        };
        tex("_MainTex", texture);
        m.SetTextureScale("_MainTex", textureScale);
        m.SetTextureOffset("_MainTex", textureOffset);
        tex("_DistortTex", distortTexture);
        tex("_RefractionLayer", refractionTexture);
    };
    if (!materialName.empty()) {
        // Shared by name: the first renderer without a material file defines its look.
        auto m = Material::Shared(materialName);
        bool hasFile = Resources::Exists("materials/" + materialName + ".json");
        // The marker lives in the shared material itself, so all renderers see it. If a red and
        // then a blue renderer name the same material without a file, both draw red.
        if (!hasFile && !m->GetFloat("__defined")) {
            apply(*m);
            m->SetFloat("__defined", 1.f);
        }
        // Makes material() clone before handing out a pointer, so edits don't spread to the other
        // users of the name.
        shared_ = true;
        return m;
    }
    auto m = std::make_shared<Material>();
    m->name = gameObject() ? gameObject()->name() : "material";
    apply(*m);
    shared_ = false;
    return m;
}

}  // namespace wf

WF_COMPONENT(wf::MeshFilter)
WF_COMPONENT(wf::MeshRenderer)
