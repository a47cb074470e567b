#pragma once
// The in-flight text layer on "Main Camera": the goal line with its turning arrow, the
// score lines of the running mission, the centred alert line, the end-of-mission message,
// the pause title, and the typewriter that types step-by-step instructions into a panel.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"
#include "game/core/Param2Point.h"

namespace wf {
class Texture;
class UIText;
class AudioSource;
class GUIStyle;
}  // namespace wf

class Write : public wf::Component {
public:
    // Goal line.
    std::string msgTopLeft;
    wf::Color colorTopLeft = wf::Color::White();
    bool labelTopLeft = false;
    bool hasRadar = false;
    wf::Ptr<wf::Transform> radarTarget;
    wf::Ptr<wf::Transform> radarFrom;
    Param2Point myParam2Point;
    std::shared_ptr<wf::Texture> RadarTexture;
    wf::Rect radarRectTopLeft{0, 0, 0, 0};
    wf::Vec2 radarCenter{0, 0};

    // End-of-mission message and failure explanation.
    std::string msgMission;
    wf::Color colorMission = wf::Color::White();
    bool labelMission = false;
    bool hasFailedExplication = false;
    std::string failedExplication;

    // Alert line.
    std::string msgLimit;
    bool labelLimit = false;

    bool isPause = false;
    bool isFin = false;

    wf::Rect labelRectTopLeft{0, 0, 0, 0}, labelRectMission{0, 0, 0, 0}, labelRectPause{0, 0, 0, 0},
        labelRectLeft{0, 0, 0, 0};
    // Bottom edge (pixels) of the last score line drawn in this pass, 0 when none is shown:
    // what the mission tools draw under the score lines starts below it.
    float scoreLinesBottom = 0.f;
    bool initLabelTopLeft = false, initLabelMission = false, initPause = false, initLabelLeft = false;

    wf::Color colorRouge{0.88f, 0.f, 0.f, 1.f};
    wf::Color colorVert{0.f, 0.88f, 0.f, 1.f};

    // Typewriter.
    bool isInstruction = false;
    wf::Ptr<wf::GameObject> InstructionCanvas;
    wf::Ptr<wf::UIText> InstructionText;
    wf::Ptr<wf::AudioSource> audioTypeWriter;
    std::string msgInstruction;
    int countLettreInstruction = 0;
    float countTotalInstruction = 0, countDelayInstruction = 0, countTimeInstruction = 0, delayInstruction = 0;
    float waitTime = 0.06f;
    bool isArabic = false;

    // ---- operations used by missions, screens and the manager ----
    void ecrireTopLeft(const std::string& msg, int color, bool radar);
    void ecrireMission(const std::string& msg, int color);
    void ecrireLimit(bool write, const std::string& msg);
    void ecrirePause();
    void clearPause();
    void changeTextFin();
    void changeBeacon(wf::Transform* t);
    void Clear();
    void InstructionMsg(const std::string& msg, float time, float delay);
    void InstructionBegin();
    void InstructionEnd();

    // The two score lines the running mission shows (empty line1: none).
    struct ScoreLines {
        std::string line1, line2;
        wf::Color color1 = wf::Color::White(), color2 = wf::Color::White();
    };
    ScoreLines CurrentScoreLines() const;
    // What the instruction panel shows now.
    std::string InstructionShown() const;

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<Write>& t);

private:
    void TypewriterStep(float dt);
    void ShowInstructionText(const std::string& s);
    wf::Rect LayoutTopRight(const std::string& text, int size, wf::Color color);
    void DrawTopRight(const wf::Rect& r, const std::string& text, int size, wf::Color color);
    std::string PauseTitle() const;
    std::string shownInstruction_;
};
