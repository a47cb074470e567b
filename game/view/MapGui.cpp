/*
 * Runs the animated level map and a tool that exports the marker positions as a PNG. StartMe has
 * to come first: it measures the corner button, derives the pixel sizes and the metres-to-pixels
 * ratio, and resets Step. wholemapShow and wholemapHide then go through Begin, Update moves
 * currentW towards its target width, and OnGUI scales what it draws by that width. The tool
 * gathers marker coordinates in Awake, and Generate paints them and writes the file; it shares the
 * 3000 m world square with the map, but no state.
 */
#include "game/view/MapGui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <stb/stb_image_write.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/render/Texture.h"
#include "game/controls/GuiButton.h"
#include "game/core/Config.h"
#include "game/core/ManageMission.h"
#include "game/core/StartMission.h"

using namespace wf;

// ---- MapGui ----

void MapGui::Reflect(TypeBuilder<MapGui>& t) {
    t.Field("txtMap", &MapGui::txtMap)
        .Field("txtPlayer", &MapGui::txtPlayer)
        .Field("txtLevel", &MapGui::txtLevel)
        .Field("txtStarOn", &MapGui::txtStarOn)
        .Field("txtStarOff", &MapGui::txtStarOff)
        .Field("Speed", &MapGui::Speed)
        .Field("ZoomMiniMap", &MapGui::ZoomMiniMap)
        .Field("mapN", &MapGui::mapN)
        .Field("garageButton", &MapGui::garageButton)
        .Field("wholeMapScreenShare", &MapGui::wholeMapScreenShare);
    t.Method("StartMe", &MapGui::StartMe);
    t.Method("wholemapShow", &MapGui::wholemapShow);
    t.Method("wholemapHide", &MapGui::wholemapHide);
}

void MapGui::Awake() { myButton = GetComponent<GuiButtonRect>(); }

// Sizes come from the present screen and button, so a second call measures them again. It also
// shuts an open map at once, because Step returns to 0.
void MapGui::StartMe() {
    isActive = true;
    if (GameObject* p = GameObject::Find("Player")) playerPosition = p->transform();
    FindMarkers();
    if (!myButton) myButton = GetComponent<GuiButtonRect>();
    wMiniMap = myButton ? myButton->myRect.width : 0.f;
    const float sw = float(Screen::width()), sh = float(Screen::height());
    // Capped at the screen height so that the square fits. A 200 px button on a 1080 px high
    // screen gives min(1080, 660) = 660.
    wWholeMap = std::min(sh, 3.3f * wMiniMap);
    // Without a corner button the map still opens, over most of the screen height.
    if (wWholeMap <= 0.f) wWholeMap = sh * wholeMapScreenShare;
    ZoomMiniMapDIV2 = 0.5f * ZoomMiniMap;
    currentW = wMiniMap;
    wMiniPlayer = 0.1f * wMiniMap;
    wWholePlayer = wWholeLevel = 0.05f * wWholeMap;
    // Pixels per metre on the fully open map. With a 660 px side this is 0.22, so MapCoord puts
    // world x = 500 at 0.22 * 500 + 330 = 440 px.
    ratioMap2D3D = wWholeMap / 3000.f;
    wStar = 0.6f * wWholePlayer;
    Step = 0;
    rectMap = Rect(sw - wMiniMap, 0, wMiniMap, wMiniMap);
    rectMiniPlayer = Rect(rectMap.x + (wMiniMap - wMiniPlayer) / 2.f, rectMap.y + (wMiniMap - wMiniPlayer) / 2.f,
                          wMiniPlayer, wMiniPlayer);
    centerPlayer = Vec2(rectMiniPlayer.x + wMiniPlayer / 2.f, rectMiniPlayer.y + wMiniPlayer / 2.f);
    rectMiniMap = Rect(0, 0, ZoomMiniMap, ZoomMiniMap);
}

// Rebuilds the list from scratch, so repeated calls add no duplicates. Without a "Missions" object
// it stays empty, and OnGUI tries again while the map is showing.
void MapGui::FindMarkers() {
    allLevelPositions.clear();
    GameObject* m = GameObject::FindIncludingInactive("Missions");
    if (!m) return;
    manageMission = m->GetComponent<ManageMission>();
    for (StartMission* s : m->GetComponentsInChildren<StartMission>(true)) allLevelPositions.emplace_back(s);
}

void MapGui::Begin(int step) {
    Step = step;
    timeStep = 0.f;
    // Starting from the present width rather than an end size lets a reversal halfway continue
    // without a jump.
    wFrom = currentW;
    if (AudioSource* a = GetComponent<AudioSource>()) a->Play();
}

void MapGui::wholemapShow() {
    // A closing map (Step 2) may be turned round, but a repeat during opening would restart the
    // phase and the sound.
    if (!isActive || Step == 1 || Step == 3) return;
    if (garageButton) garageButton->SetActive(false);
    Begin(1);
}

void MapGui::wholemapHide() {
    if (!isActive || Step == 0 || Step == 2) return;
    if (garageButton) garageButton->SetActive(true);
    Begin(2);
}

void MapGui::Update() {
    if (Step != 1 && Step != 2) return;
    // timeStep is a phase from 0 to 1, not seconds: at the default Speed of 10 a change takes 0.1
    // s, however much width is left to cover.
    timeStep += Time::deltaTime() * Speed;
    const float target = Step == 1 ? wWholeMap : wMiniMap;
    if (timeStep >= 1.f) {
        currentW = target;
        Step = Step == 1 ? 3 : 0;
    } else {
        currentW = wFrom + (target - wFrom) * timeStep;
    }
    // The right edge stays at the screen's right edge, so the map grows to the left and downwards.
    rectMap = Rect(float(Screen::width()) - currentW, 0, currentW, currentW);
}

void MapGui::OnGUI() {
    // wWholeMap is the divisor below and stays 0 until StartMe has run.
    if (Step == 0 || currentW <= 1.f || wWholeMap <= 0.f) return;
    if (allLevelPositions.empty()) FindMarkers();  // the markers may come after the controls
    // Drawn at the current width: markers and the helicopter scale with the opening map.
    const float k = currentW / wWholeMap;
    const Rect r = rectMap;
    if (txtMap) GUI::DrawTexture(r, txtMap);
    // Screen y grows downwards, so z is taken from the full side: with a 660 px map, z = 500 lands
    // 660 - 440 = 220 px below the top edge.
    auto at = [&](Vec3 p) {
        // North (+z) up on screen.
        return Vec2(r.x + MapCoord(p.x) * k, r.y + (wWholeMap - MapCoord(p.z)) * k);
    };
    const float lw = wWholeLevel * k, sw = wStar * k;
    for (const auto& m : allLevelPositions) {
        if (!m) continue;
        const Vec2 c = at(m->transform()->position());
        if (txtLevel) GUI::DrawTexture(Rect(c.x - lw / 2, c.y - lw / 2, lw, lw), txtLevel);
        // The row of three is centred on the marker and sits directly on its top edge; the first
        // nbStar stars are drawn as won.
        for (int s = 0; s < 3; ++s) {
            const auto& tex = s < m->nbStar ? txtStarOn : txtStarOff;
            if (tex) GUI::DrawTexture(Rect(c.x - 1.5f * sw + s * sw, c.y - lw / 2 - sw, sw, sw), tex);
        }
    }
    if (playerPosition) {
        const Vec2 c = at(playerPosition->position());
        const float pw = wWholePlayer * k;
        const Vec2 pivot(c.x, c.y);
        GUIUtility::RotateAroundPivot(playerPosition->eulerAngles().y, pivot);
        if (txtPlayer) GUI::DrawTexture(Rect(c.x - pw / 2, c.y - pw / 2, pw, pw), txtPlayer);
        // Turns the GUI back by the same angle, so that later drawing is not rotated with the
        // helicopter.
        GUIUtility::RotateAroundPivot(-playerPosition->eulerAngles().y, pivot);
    }
}

// ---- GenerateMap ----

void GenerateMap::Reflect(TypeBuilder<GenerateMap>& t) {
    t.Field("sizePNG", &GenerateMap::sizePNG).Field("outputPath", &GenerateMap::outputPath);
    // Bound to the void wrapper, so a call by name drops the success flag.
    t.Method("Generate", &GenerateMap::GenerateNow);
}

void GenerateMap::Awake() { Collect(); }

void GenerateMap::Collect() {
    positions.clear();
    if (GameObject* m = GameObject::Find("Missions"))
        for (StartMission* s : m->GetComponentsInChildren<StartMission>(true)) {
            const Vec3 p = s->transform()->position();
            positions.emplace_back(p.x, p.z);
        }
    sizePNG = std::max(sizePNG, 1);
    ratioMap2D3D = float(sizePNG) / 3000.f;
    texture = Paint({}, sizePNG);
}

std::shared_ptr<Texture> GenerateMap::Paint(const std::vector<Vec2>& markers, int size) {
    size = std::max(size, 1);
    auto tex = std::make_shared<Texture>(size, size, std::vector<uint8_t>(size_t(size) * size * 4, 0), "Minimap");
    const float ratio = float(size) / 3000.f;
    const Color red(1, 0, 0, 1);
    for (const Vec2& m : markers) {
        // The world origin goes to the picture's centre. At size 512, x = 1000 gives 0.1707 * 1000
        // + 256 = 426.67, rounded to column 427.
        const int x = int(std::lround(ratio * m.x + size / 2.f));
        const int y = int(std::lround(ratio * m.y + size / 2.f));
        const int dx[] = {0, 1, -1, 0, 0}, dy[] = {0, 0, 0, 1, -1};
        // Each pixel is checked against the border by itself, so a marker just outside still shows
        // the arm that reaches in.
        for (int k = 0; k < 5; ++k) {
            const int px = x + dx[k], py = y + dy[k];
            // Texture rows are stored top row first; the picture has north (+z) up.
            if (px >= 0 && py >= 0 && px < size && py < size) tex->SetPixel(px, size - 1 - py, red);
        }
    }
    tex->Apply();
    return tex;
}

// Encodes into memory before opening the file, so a failed encoding leaves an existing picture
// untouched.
bool GenerateMap::WritePng(const Texture& t, const std::string& path) {
    std::vector<unsigned char> png;
    auto append = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(ctx);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    const int w = t.width(), h = t.height();
    if (w <= 0 || h <= 0 || !stbi_write_png_to_func(append, &png, w, h, 4, t.pixels().data(), w * 4) || png.empty()) {
        Log::Error("Map picture: cannot encode {}", path);
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // Buffered data may only fail when it is flushed, so a full fwrite count is not enough. The
    // flush comes before "&& ok" and the close has its own test, so both run after a short write
    // too and the handle is released.
    ok = f && std::fflush(f) == 0 && ok;
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) Log::Error("Map picture: cannot write {}", path);
    return ok;
}

// Paints the positions from the last Collect; markers that moved since then need another Collect
// first.
bool GenerateMap::Generate() {
    texture = Paint(positions, sizePNG);
    // The picture goes into the profile folder rather than above it.
    const std::string path =
        outputPath.empty() ? (std::filesystem::path(Application::PersistentDataPath()) / "Minimap.png").string() : outputPath;
    const bool ok = WritePng(*texture, path);
    if (ok) Log::Info("Map picture: {} markers written to {}", positions.size(), path);
    return ok;
}

void GenerateMap::OnGUI() {
    if (GUI::Button(Rect(0, 0, 100, 50), "Generate Map")) Generate();
}

WF_COMPONENT(MapGui)
WF_COMPONENT(GenerateMap)
