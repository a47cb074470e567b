/*
 * Animates scenery and menu objects through engine callbacks: Awake, Start and OnEnable fetch
 * references and starting values, Update applies the change for each frame, and FixedUpdate and
 * OnCollisionEnter act on rigid bodies. The components do not call one another and meet only
 * through the objects they sit on. BeginKine, for example, releases a kinematic body, and an
 * AddGravity on the same object starts pulling it from then on. One-shot components such as
 * TerrainDetail, SnapToGround and DestroyTime read their fields once, so those fields must be set
 * before the callback runs. References are tested before use, because scene data may leave them
 * empty.
 */
#include "game/world/Props.h"

#include <cmath>
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/terrain/Terrain.h"

using namespace wf;

namespace {
constexpr float kTwoPi = 6.2831855f;
}

// ---------------------------------------------------------------- textures

void randomTexture::Reflect(TypeBuilder<randomTexture>& t) {
    t.Field("rend", &randomTexture::rend).Field("img", &randomTexture::img);
}
void randomTexture::Start() {
    if (!rend || img.empty()) return;
    // The pick happens once per object and is kept; the early return above guarantees at least one
    // entry to choose from.
    int i = Random::Range(0, int(img.size()));
    if (Material* m = rend->material()) m->SetMainTexture(img[size_t(i)].ptr);
}

void Red_UVScroller::Reflect(TypeBuilder<Red_UVScroller>& t) {
    t.Field("targetMaterialSlot", &Red_UVScroller::targetMaterialSlot)
        .Field("speedY", &Red_UVScroller::speedY)
        .Field("speedX", &Red_UVScroller::speedX);
}
void Red_UVScroller::Awake() { rend = GetComponent<Renderer>(); }
// Writes one offset to each texture property named by Properties(), which is how the refraction
// variant reuses this code with other names. Any slot other than 0 turns the scroller into a
// no-op, although the timers keep counting.
void Red_UVScroller::Apply(Vec2 offset) {
    // Our renderers carry one material: slot 0.
    if (!rend || targetMaterialSlot != 0) return;
    if (Material* m = rend->material())
        for (const char* p : Properties()) m->SetTextureOffset(p, offset);
}
// Each enabling restarts the scroll from zero, so a reused object does not continue from its old
// offset. Awake has to run first, since Apply does nothing until rend is set.
void Red_UVScroller::OnEnable() {
    timeWentX = timeWentY = 0.f;
    Apply({0, 0});
}
void Red_UVScroller::Update() {
    timeWentY += Time::deltaTime() * speedY;
    timeWentX += Time::deltaTime() * speedX;
    Apply({timeWentX, timeWentY});
}

void TextureAnimatorLac::Reflect(TypeBuilder<TextureAnimatorLac>& t) {
    t.Field("Speed", &TextureAnimatorLac::Speed)
        .Field("Amplitude", &TextureAnimatorLac::Amplitude)
        .Field("frameSkip", &TextureAnimatorLac::frameSkip);
}
void TextureAnimatorLac::Start() {
    rend_ = GetComponent<Renderer>();
    if (!rend_) return;
    // The reset goes to the shared material, so other renderers using it are affected too. It
    // comes before material() so that this object's own copy starts from a zero offset.
    if (auto shared = rend_->sharedMaterial()) shared->SetMainTextureOffset({0, 0});
    rend_->material();  // its own copy from now on
}
void TextureAnimatorLac::Update() {
    ++frameCounter;
    // With frameSkip 3 the counter reaches 1 and 2 and returns, then at 3 the offset is updated
    // and the counter restarts. Zero or a negative value updates every frame.
    if (frameSkip > 0 && frameCounter < frameSkip) return;
    if (frameSkip > 0) frameCounter = 0;
    // This is the time of the current frame only; skipped frames add nothing to the phase, so a
    // larger frameSkip also slows the motion.
    float dt = Time::deltaTime();
    curCount.x += dt * Speed.x;
    curCount.y += dt * Speed.y;
    // Dropping to 0 after a full turn is barely visible, because the cosine is 1 at both ends: a
    // phase of 6.30 gives about 0.9999 and becomes 1. It keeps the phase small during long
    // sessions.
    if (curCount.x > kTwoPi) curCount.x = 0;
    if (curCount.y > kTwoPi) curCount.y = 0;
    // Cosine makes the texture sway back and forth instead of scrolling. With Amplitude.x 0.2 the
    // offset runs between 0.2 and -0.2, and a phase of 0 gives the full 0.2.
    curPos = {std::cos(curCount.x) * Amplitude.x, std::cos(curCount.y) * Amplitude.y};
    if (rend_)
        if (Material* m = rend_->material()) m->SetMainTextureOffset(curPos);
}

// ---------------------------------------------------------------- spinners

void RotateObjectAround::Reflect(TypeBuilder<RotateObjectAround>& t) {
    t.Field("SensitivityX", &RotateObjectAround::SensitivityX).Field("RotateObject", &RotateObjectAround::RotateObject);
}
// The press is remembered in ButtonDown until the release, so the object follows the mouse for the
// whole drag and goes back to its slow idle turn afterwards. Without a RotateObject the component
// turns its own object.
void RotateObjectAround::Update() {
    if (Input::GetMouseButtonDown(0)) ButtonDown = true;
    if (Input::GetMouseButtonUp(0)) ButtonDown = false;
    Transform* t = RotateObject ? RotateObject.get() : transform();
    if (ButtonDown)
        t->Rotate(Vec3(0, 1, 0), -(Input::mouseDelta().x * SensitivityX), Space::Self);
    else
        t->Rotate(Vec3(0, 1, 0), -15.f * Time::deltaTime(), Space::Self);
}

void RotateY::Reflect(TypeBuilder<RotateY>& t) { t.Field("rotationSpeedInit", &RotateY::rotationSpeedInit); }
// The speed is fixed at 500 here, replacing whatever rotationSpeedInit held before, including a
// value from scene data.
void RotateY::Start() {
    rotationSpeedInit = 500.f;
    rotation = {0, 500.f, 0};
}
void RotateY::Update() { transform()->Rotate(rotation * Time::deltaTime(), Space::Self); }

void RotateYMenu::Reflect(TypeBuilder<RotateYMenu>& t) {
    t.Field("rotationSpeedInit", &RotateYMenu::rotationSpeedInit)
        .Field("Car1", &RotateYMenu::Car1)
        .Field("Car2", &RotateYMenu::Car2)
        .Field("Car3", &RotateYMenu::Car3)
        .Field("thisTransform", &RotateYMenu::thisTransform);
}
// The speed is turned into a vector once, so changing rotationSpeedInit after Start does not alter
// the spin.
void RotateYMenu::Start() { rotation = {0, rotationSpeedInit, 0}; }
void RotateYMenu::Update() {
    if (thisTransform) thisTransform->Rotate(rotation * Time::deltaTime(), Space::Self);
}
// Moves the spin to another car; the previous one stops at the angle it has reached. An index
// outside 0 to 2 keeps the current choice, while an unset car leaves nothing spinning.
void RotateYMenu::SetCarActive(int i) {
    if (i == 0) thisTransform = Car1;
    else if (i == 1) thisTransform = Car2;
    else if (i == 2) thisTransform = Car3;
}

void Rotatewh::Reflect(TypeBuilder<Rotatewh>& t) { t.Field("wh", &Rotatewh::wh); }
void Rotatewh::Update() {
    if (wh) transform()->SetEulerAngles(wh->eulerAngles());
}

void SinRotate::Reflect(TypeBuilder<SinRotate>& t) {
    t.Field("HzX", &SinRotate::HzX).Field("DistX", &SinRotate::DistX);
}
// The starting y angle becomes the middle of the swing, so the object must be placed before Start
// runs.
void SinRotate::Start() { Init = transform()->localEulerAngles().y; }
void SinRotate::Update() {
    timeX += Time::deltaTime() * HzX;
    // Subtracting a full turn keeps the remainder, so the sine continues without a jump.
    if (timeX > kTwoPi) timeX -= kTwoPi;
    Vec3 e = transform()->localEulerAngles();
    // With Init 90 and DistX 45 the y angle swings between 45 and 135. x and z are read back each
    // frame, so other code may change them, but y is always overwritten.
    transform()->SetLocalEulerAngles({e.x, Init + std::sin(timeX) * DistX, e.z});
}

void Muehlenrad::Update() { transform()->Rotate(Vec3(0, 0, 1), 10.f * Time::deltaTime(), Space::Self); }

void copyRotation::Reflect(TypeBuilder<copyRotation>& t) { t.Field("tr", &copyRotation::tr); }
void copyRotation::Update() {
    if (tr) transform()->SetRotation(tr->rotation());
}

void changeZ::Start() {
    Vec3 p = transform()->localPosition();
    transform()->SetLocalPosition({p.x, p.y, 0.53f});
}

// ---------------------------------------------------------------- billboards

void BillboardLook::Reflect(TypeBuilder<BillboardLook>& t) { t.Field("m_Camera", &BillboardLook::m_Camera); }
void BillboardLook::Awake() {
    if (!m_Camera) m_Camera = Camera::main();
}
// The lookup is repeated here because no main camera may exist yet when Awake runs.
void BillboardLook::Update() {
    if (!m_Camera) m_Camera = Camera::main();
    if (!m_Camera) return;
    Transform* cam = m_Camera->transform();
    // The target is a point straight ahead along the camera's own direction, not the camera's
    // position. All billboards therefore stand parallel to the screen and do not fan out towards
    // the viewer, and the camera's up vector makes them roll with it.
    transform()->LookAt(transform()->position() + cam->forward(), cam->up());
}

void BillboardOne::Reflect(TypeBuilder<BillboardOne>& t) {
    t.Field("theMesh", &BillboardOne::theMesh).Field("theBB", &BillboardOne::theBB);
    t.Method("SetMESH", &BillboardOne::SetMESH).Method("SetBB", &BillboardOne::SetBB).Method("SetNO", &BillboardOne::SetNO);
}
// Repeated calls for the same state return early, so callers may call this every frame. It also
// means that objects switched on or off elsewhere are not put right until the state changes.
void BillboardOne::SetMESH() {
    if (currentState == 0) return;
    currentState = 0;
    if (theMesh) theMesh->SetActive(true);
    if (theBB) theBB->SetActive(false);
}
void BillboardOne::SetBB() {
    if (currentState == 1) return;
    currentState = 1;
    if (theMesh) theMesh->SetActive(false);
    if (theBB) theBB->SetActive(true);
}
void BillboardOne::SetNO() {
    if (currentState == 2) return;
    currentState = 2;
    if (theMesh) theMesh->SetActive(false);
    if (theBB) theBB->SetActive(false);
}

// ---------------------------------------------------------------- physics props

void AddGravity::FixedUpdate() {
    Rigidbody* rb = GetComponent<Rigidbody>();
    // Acceleration mode gives heavy and light bodies the same pull. Kinematic bodies are skipped
    // because forces do not move them.
    if (rb && !rb->isKinematic) rb->AddForce(Vec3(0, -8.f, 0), ForceMode::Acceleration);
}

// Only a touch by an object on layer 8 releases the prop; other contacts leave it fixed. After the
// first release isKinematic is false, so later hits change nothing here.
void BeginKine::OnCollisionEnter(const Collision& c) {
    if (!c.gameObject || c.gameObject->layer() != 8) return;
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (rb && rb->isKinematic) {
        rb->isKinematic = false;
        // A body at rest may be asleep, so it is woken to start moving at once.
        rb->WakeUp();
    }
}

void DestroyTime::Reflect(TypeBuilder<DestroyTime>& t) { t.Field("timeDestroy", &DestroyTime::timeDestroy); }
// The countdown starts at creation and removes the whole object, not just this component.
void DestroyTime::Awake() { Destroy(gameObject(), timeDestroy); }

// ---------------------------------------------------------------- terrains

void TerrainDetail::Reflect(TypeBuilder<TerrainDetail>& t) {
    t.Field("heightmapMaximumLOD", &TerrainDetail::heightmapMaximumLOD)
        .Field("heightmapPixelError", &TerrainDetail::heightmapPixelError)
        .Field("basemapDistance", &TerrainDetail::basemapDistance)
        .Field("castShadows", &TerrainDetail::castShadows)
        .Field("draw", &TerrainDetail::draw)
        .Field("treeDistance", &TerrainDetail::treeDistance)
        .Field("detailObjectDistance", &TerrainDetail::detailObjectDistance)
        .Field("detailObjectDensity", &TerrainDetail::detailObjectDensity)
        .Field("treeBillboardDistance", &TerrainDetail::treeBillboardDistance)
        .Field("treeCrossFadeLength", &TerrainDetail::treeCrossFadeLength)
        .Field("treeMaximumFullLODCount", &TerrainDetail::treeMaximumFullLODCount);
}
void TerrainDetail::Awake() {
    Terrain* t = GetComponent<Terrain>();
    if (!t) return;
    t->heightmapPixelError = heightmapPixelError;
    // When a ReliefTerrain sits on the same object, the terrain keeps its own basemapDistance.
    if (!gameObject()->GetComponentByTypeName("ReliefTerrain")) t->basemapDistance = basemapDistance;
    // Clearing draw hides trees and details by setting their distances to zero, while the
    // configured distances stay in this component.
    t->treeDistance = draw ? treeDistance : 0.f;
    t->detailObjectDistance = draw ? detailObjectDistance : 0.f;
    t->detailObjectDensity = detailObjectDensity;
    t->treeBillboardDistance = treeBillboardDistance;
    t->treeCrossFadeLength = treeCrossFadeLength;
    // Maximum LOD, shadows and the full-detail tree count have no counterpart in our
    // terrain renderer; they stay on this component for the scenes.
}

void SnapToGround::Reflect(TypeBuilder<SnapToGround>& t) { t.Field("height", &SnapToGround::height); }
void SnapToGround::Awake() {
    Terrain* t = Terrain::activeTerrain();
    if (!t) return;
    Vec3 p = transform()->position();
    // Both values are world heights: waterLevel is relative to the terrain object, so its y is
    // added. With ground at 12, water at 15 and height 2, the object ends up at y 17; its former y
    // is discarded.
    float ground = std::max(t->WorldHeight(p.x, p.z), t->transform()->position().y + t->waterLevel);
    transform()->SetPosition({p.x, ground + height, p.z});
}

void TerrainHeight1::Reflect(TypeBuilder<TerrainHeight1>& t) {
    t.Field("TerrainParent", &TerrainHeight1::TerrainParent).Field("cube", &TerrainHeight1::cube);
}
// Takes a snapshot of the tiles, so terrains moved, resized or added later are not noticed until
// this runs again. Children without a Terrain are left out of both lists, which keeps their
// indices matched.
void TerrainHeight1::Awake() {
    terrains.clear();
    terrainRects.clear();
    if (!TerrainParent) return;
    for (Transform* c : TerrainParent->transform()->children()) {
        Terrain* t = c->gameObject()->GetComponent<Terrain>();
        if (!t) continue;
        terrains.emplace_back(c);
        Vec3 p = c->position();
        // The Rect lies flat on the ground: its y holds world z and its height holds the tile's z
        // size. The tile's position is taken as its lowest x and z corner.
        terrainRects.emplace_back(p.x, p.z, t->size.x, t->size.z);
    }
}
Terrain* TerrainHeight1::GetTerrainTile(Vec3 p) {
    for (size_t i = 0; i < terrainRects.size() && i < terrains.size(); ++i) {
        const Rect& r = terrainRects[i];
        // Both edges count as inside, so a point on a shared border goes to the tile listed first.
        // With tiles covering x 0 to 500 and 500 to 1000, x 500 gives the first. A tile whose
        // transform is gone is passed over.
        if (p.x >= r.x && p.x <= r.xMax() && p.z >= r.y && p.z <= r.yMax() && terrains[i])
            return terrains[i]->gameObject()->GetComponent<Terrain>();
    }
    return nullptr;
}
float TerrainHeight1::GetTerrainHeight(Vec3 p) {
    Terrain* t = GetTerrainTile(p);
    // -1 stands for a point outside every known tile.
    return t ? t->SampleHeight(p) : -1.f;
}
// A debugging aid: it logs the height under cube every frame and stays silent while cube is unset.
void TerrainHeight1::Update() {
    if (!cube) return;
    Vec3 p = cube->position();
    Log::Debug("Position: ({:.1f}, {:.1f}, {:.1f}) height: {}", p.x, p.y, p.z, GetTerrainHeight(p));
}

WF_COMPONENT(randomTexture)
WF_COMPONENT(Red_UVScroller)
WF_COMPONENT(Red_UVScroller_refr)
WF_COMPONENT(TextureAnimatorLac)
WF_COMPONENT(RotateObjectAround)
WF_COMPONENT(RotateY)
WF_COMPONENT(RotateYMenu)
WF_COMPONENT(Rotatewh)
WF_COMPONENT(SinRotate)
WF_COMPONENT(Muehlenrad)
WF_COMPONENT(copyRotation)
WF_COMPONENT(changeZ)
WF_COMPONENT(BillboardLook)
WF_COMPONENT(BillboardOne)
WF_COMPONENT(AddGravity)
WF_COMPONENT(BeginKine)
WF_COMPONENT(DestroyTime)
WF_COMPONENT(TerrainDetail)
WF_COMPONENT(TerrainHeight1)
WF_COMPONENT(SnapToGround)
