#pragma once
// MeshFilter (which mesh: a procedural shape by name, a stored mesh, or one set from code) and
// MeshRenderer (how it looks). A renderer is visible while it is enabled and its object is
// active.
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace wf {

class MeshFilter : public Component {
public:
    std::string shape = "box";
    Vec3 size{1.f};
    Vec3 offset{0.f};
    int segments = 16;
    // A stored mesh by resource name ("heli/Heli3:Body", see MeshFile.h); drawn instead of
    // the shape when it loads.
    Res<Mesh> meshAsset;

    static void Reflect(TypeBuilder<MeshFilter>& t);

    // The mesh drawn: the one set from code, else the shape (built once and shared).
    std::shared_ptr<Mesh> mesh();
    void SetMesh(std::shared_ptr<Mesh> m) { custom_ = std::move(m); }
    // Rebuilds the shape after `shape`, `size`, `offset` or `segments` changed.
    void RefreshShape() {
        built_.reset();
        unit_.reset();
    }
    // For drawing: shapes that scale exactly (box, sphere, cylinder, cone, plane, quad, wedge)
    // share one unit mesh placed by `local`, so that many differently sized props draw as
    // instances of a few meshes. Others return mesh() with an identity `local`.
    Mesh* renderMesh(Mat4& local);

private:
    std::shared_ptr<Mesh> custom_, built_, unit_;
    Mat4 unitLocal_{1.f};
    std::string builtKey_;
};

// Base of everything drawn with a material (MeshRenderer, BlobShadow, TextMesh...).
class Renderer : public Component {
public:
    bool castShadow = true;  // kept for the scenes; ground shadows are blob shadows

    // The material this renderer draws with. Asking for `material()` gives this renderer its
    // own copy first when the material is shared with other renderers.
    Material* material();
    std::shared_ptr<Material> sharedMaterial();
    void SetSharedMaterial(std::shared_ptr<Material> m);
    void SetMaterial(std::shared_ptr<Material> m);  // own instance, not shared
    bool isVisible() const { return isActiveAndEnabled(); }

protected:
    // Builds the material from the component's fields the first time it is needed.
    virtual std::shared_ptr<Material> BuildMaterial() { return std::make_shared<Material>(); }
    std::shared_ptr<Material> material_;
    bool shared_ = false;
};

// The fields are the initial look, turned into a material the first time it is drawn or
// asked for; change the look at run time through material() / sharedMaterial().
class MeshRenderer : public Renderer {
public:
    Color color = Color::White();
    std::string texture;
    Vec2 textureScale{1.f};
    Vec2 textureOffset{0.f};
    Color emission = Color(0, 0, 0, 1);
    bool unlit = false;
    bool transparent = false;
    bool doubleSided = false;
    bool vertexColors = false;
    bool water = false;     // see Material::water
    bool metricUV = false;  // see Material::metricUV
    bool additive = false;
    float alphaCutoff = 0.f;
    // Optional: a material shared by every renderer naming it (assets/materials/<name>.json,
    // or the first user's settings when no file exists).
    std::string materialName;
    std::string distortTexture;
    std::string refractionTexture;

    MeshRenderer();
    ~MeshRenderer() override;
    static void Reflect(TypeBuilder<MeshRenderer>& t);

    static const std::vector<MeshRenderer*>& Registry();
    MeshFilter* filter();  // the MeshFilter of the same object (cached)

protected:
    std::shared_ptr<Material> BuildMaterial() override;
    Ptr<MeshFilter> filter_;
};

}  // namespace wf
