#pragma once
// The trees of the forests as meshes one metre tall standing on the origin (a forest scales
// each copy to its height): a pine of three stacked tiers on a trunk and a broadleaf tree
// with a lumpy round crown, each in a detailed version for near the camera and a cheap one
// (a few dozen triangles, no trunk) for further out. Coloured by vertex: bark, and greens
// that darken towards the underside of the foliage.
#include <memory>

namespace wf {
class Mesh;
}

namespace TreeMeshes {
std::shared_ptr<wf::Mesh> Pine(bool detailed);
std::shared_ptr<wf::Mesh> Broadleaf(bool detailed);
// Radius of the crown at its widest, per metre of height (collision shapes use it).
constexpr float kPineCrown = 0.23f;
constexpr float kBroadleafCrown = 0.31f;
}  // namespace TreeMeshes
