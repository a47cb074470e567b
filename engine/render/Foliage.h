#pragma once
// Thousands of small copies of a few meshes scattered over the land (trees, bushes), drawn
// as instances gathered per grid cell instead of one renderer each: the detailed mesh of a
// kind near the camera, its cheaper mesh further out where only `farDensity` of the copies
// are drawn, nothing beyond `drawDistance`. A copy may name a body object: while that object
// is inactive the copy is not drawn (a mission clearing a spot hides tree and trunk at once).
#include <memory>
#include <vector>
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderDevice.h"

namespace wf {

class GameObject;

class Foliage : public Component {
public:
    struct Kind {
        std::shared_ptr<Mesh> nearMesh, farMesh;  // far may be null: the near mesh all the way
    };
    struct Plant {
        Vec3 position{0.f};
        Vec3 scale{1.f};
        float yaw = 0.f;  // degrees about Y
        int kind = 0;
        Color tint = Color::White();
        float rank = 0.f;  // 0..1: the lower ranks stay when the far copies thin out
        Ptr<GameObject> body;
    };

    float nearDistance = 150.f;  // whole cells within it use the detailed mesh
    float drawDistance = 1250.f;
    float farDensity = 1.f;      // 0..1: share of the copies drawn beyond nearDistance
    float cellSize = 64.f;

    Foliage();
    ~Foliage() override;
    static void Reflect(TypeBuilder<Foliage>& t);
    static const std::vector<Foliage*>& Registry();

    void SetKinds(std::vector<Kind> kinds);
    const std::vector<Kind>& kinds() const { return kinds_; }
    void Add(const Plant& p);
    const std::vector<Plant>& plants() const { return plants_; }
    // Lit, coloured by the meshes' vertex colours times each copy's tint.
    const Material& material();

    // The grid the drawing walks; rebuilt after plants were added.
    struct Cell {
        Vec3 center{0.f};
        float radius = 0.f;
        std::vector<uint32_t> members;  // plant indices, lowest rank first
    };
    const std::vector<Cell>& cells();
    const RenderDevice::Instance& instance(uint32_t plant) const { return instances_[plant]; }
    // How many of a cell's copies are drawn at distance d (nearest point of the cell).
    size_t DrawnCount(const Cell& c, float d) const;

private:
    std::vector<Kind> kinds_;
    std::vector<Plant> plants_;
    std::vector<RenderDevice::Instance> instances_;
    std::vector<Cell> cells_;
    bool dirty_ = true;
    std::shared_ptr<Material> material_;
};

}  // namespace wf
