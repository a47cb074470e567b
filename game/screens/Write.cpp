/*
 * Draws the texts over the flight: pause title, mission result, limit warning, a corner message
 * with a direction arrow, the score lines of the current mission type, and an instruction panel
 * typed letter by letter. Callers only store a text and raise its flag; Update then advances the
 * typing and the arrow angle, and OnGUI picks what to draw, with pause and mission result hiding
 * everything else. Corner labels are measured once and their rectangles kept, so a call that
 * changes such a text must also lower its init flag. Score lines are rebuilt from Config at each
 * draw.
 */
#include "game/screens/Write.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gui/GUI.h"
#include "engine/gui/UI.h"
#include "engine/render/Texture.h"
#include "game/core/Config.h"
#include "game/localization/FPLocalization.h"
#include "game/localization/TextTables.h"

#include "game/missions/NoEscapeRocket.h"
#include "game/missions/ChaseMission1.h"

using wf::Color;
using wf::Rect;

void Write::Reflect(wf::TypeBuilder<Write>& t) {
    t.Field("InstructionCanvas", &Write::InstructionCanvas);
    t.Field("InstructionText", &Write::InstructionText);
    t.Field("audioTypeWriter", &Write::audioTypeWriter);
    t.Field("radarTarget", &Write::radarTarget);
    t.Field("colorRouge", &Write::colorRouge);
    t.Field("colorVert", &Write::colorVert);
    t.Method("Clear", &Write::Clear);
    t.Method("InstructionEnd", &Write::InstructionEnd);
    t.Method("InstructionBegin", &Write::InstructionBegin);
    t.Method("ecrirePause", &Write::ecrirePause);
    t.Method("clearPause", &Write::clearPause);
    t.Method("changeTextFin", &Write::changeTextFin);
}
WF_COMPONENT(Write)

namespace {

// Halves round away from zero, so a size of 19 at a ratio of 1.5 gives 28.5 and then 29.
int RoundI(float x) { return int(std::lround(x)); }

const Color kDanger{0.9f, 0.18f, 0.18f, 1.f};
const Color kWarning{0.9f, 0.46f, 0.17f, 1.f};

// Score numbers as the game writes them: "2" for 2, "1.5" for 1.5.
std::string Plain(float v) { return fmt::format("{}", v); }
std::string T(const std::string& k) { return FPLocalization::TS(k); }
std::string D(const std::string& s) { return FPLocalization::Digits(s); }
std::string L(std::initializer_list<std::string> parts) { return FPLocalization::Line(parts); }

bool RocketSingle() {
    return NoEscapeRocket::single;
}
float ChasingProgress() {
    return float(ChaseMission1::chasingProgress);
}
bool Chasing() {
    return ChaseMission1::isCHASING;
}
// A push-off is being played (its vehicles are counted).
bool EscapeCount() {
    wf::GameObject* m = wf::GameObject::Find("Mission");
    return m && m->GetComponent<NoescapeMain>();
}

// Reads the leading number of a text, so "12.5" gives 12.5. std::stof throws on empty, non-numeric
// or out-of-range text, and 0 is returned then, which keeps a score not yet written from ending
// the draw with an exception.
float ToNumber(const std::string& s) {
    try {
        return std::stof(s);
    } catch (...) {
        return 0.f;
    }
}

}  // namespace

void Write::Awake() {
    // Seconds per typed letter: a message of 50 letters takes about 3 s.
    waitTime = 0.06f;
    isArabic = FPLocalization::replaceFonts || FPLocalization::laterByLater;
    if (isArabic) waitTime = 0.f;
    colorRouge = {0.88f, 0.f, 0.f, 1.f};
    colorVert = {0.f, 0.88f, 0.f, 1.f};
    RadarTexture = wf::Resources::Load<wf::Texture>("img/fleche");
    const float r = Config::WidthRatio;
    labelRectTopLeft = labelRectMission = labelRectPause = labelRectLeft = Rect{0, 0, 0, 0};
    // The x of 0 is a placeholder; OnGUI moves the arrow next to the corner text once that text is
    // measured. The centre below is half of the 54-unit side.
    radarRectTopLeft = Rect{0, r * 2, r * 54, r * 54};
    radarCenter = wf::Vec2(27 * r, 27 * r);
    // The player may not exist yet at this point; Update repeats the search while radarFrom is
    // null.
    if (wf::GameObject* p = wf::GameObject::Find("Player")) radarFrom = p->transform();
    // Scenes may leave the panel unassigned: the shared "screens/MissionTexts" names it.
    if (!InstructionCanvas) InstructionCanvas = wf::GameObject::FindIncludingInactive("InstructionPanel");
    if (!InstructionText)
        if (wf::GameObject* t = wf::GameObject::FindIncludingInactive("InstructionText"))
            InstructionText = t->GetComponent<wf::UIText>();
    myParam2Point = Param2Point();
    isFin = isPause = isInstruction = false;
    colorTopLeft = Color::White();
    if (InstructionCanvas) InstructionCanvas->SetActive(false);
    Clear();
}

// ---------------------------------------------------------------- operations

void Write::ecrireTopLeft(const std::string& msg, int color, bool radar) {
    // Despite the name, the text is drawn at the right edge of the screen. Colour 0 is white, 1
    // red and 2 green; another value keeps the colour of the previous message.
    msgTopLeft = msg;
    labelTopLeft = true;
    if (color == 0) colorTopLeft = Color::White();
    else if (color == 1) colorTopLeft = colorRouge;
    else if (color == 2) colorTopLeft = colorVert;
    hasRadar = radar;
    // Each call aims the arrow at the object named "Beacon" if there is one, so a different target
    // has to be set with changeBeacon after this call, not before. With no such object the earlier
    // target stays.
    if (wf::GameObject* b = wf::GameObject::Find("Beacon")) radarTarget = b->transform();
    initLabelTopLeft = false;
}

void Write::ecrireMission(const std::string& msg, int color) {
    // The typed instruction gives way to the result, and its typing sound must not run on behind
    // it.
    InstructionEnd();
    // An explanation flag left over without a text adds no empty line.
    msgMission = hasFailedExplication && !failedExplication.empty() ? msg + "\n" + failedExplication : msg;
    colorMission = color == 0 ? Color::White() : colorRouge;
    labelMission = true;
    initLabelMission = false;
}

void Write::ecrireLimit(bool write, const std::string& msg) {
    // The same call shows and hides the warning. It has no init flag because its rectangle does
    // not depend on the text.
    labelLimit = write;
    msgLimit = msg;
}

void Write::ecrirePause() {
    isPause = true;
    // The title depends on the mission step, so it is measured again at each pause.
    initPause = false;
}

void Write::clearPause() {
    isPause = false;
    // Both labels are measured again after a pause, with the screen size and ratios valid by then.
    initLabelTopLeft = false;
    initLabelMission = false;
}

// Switches the follow and escort score from the current distance to the final maximum; Clear
// switches it back.
void Write::changeTextFin() { isFin = true; }

// A null target hides the arrow, as both Update and OnGUI test for it.
void Write::changeBeacon(wf::Transform* t) { radarTarget = t; }

// Removes the messages but leaves the pause state, the arrow's flag and target, and
// hasFailedExplication as they are. The explanation text itself is emptied, so a flag left set
// adds nothing to the next result.
void Write::Clear() {
    labelTopLeft = false;
    labelMission = false;
    labelLimit = false;
    msgTopLeft.clear();
    msgMission.clear();
    msgLimit.clear();
    failedExplication.clear();
    InstructionEnd();
    isFin = false;
    // Makes the next draw set the fonts of the score lines again.
    initLabelLeft = false;
}

// Both times count from this call, so a delay of 2 and a time of 6 leave the text on screen for 4
// s. The time must therefore be longer than the delay. A time of 0 stands for no limit in
// practice: 99999 s is more than a day.
void Write::InstructionMsg(const std::string& msg, float time, float delay) {
    msgInstruction = msg;
    countLettreInstruction = 0;
    countTimeInstruction = 0;
    countDelayInstruction = 0;
    delayInstruction = delay;
    countTotalInstruction = time == 0 ? 99999.f : time;
    ShowInstructionText("");
    // The panel opens at once and stays empty during the delay; the corner texts are hidden from
    // this moment too.
    if (InstructionCanvas) InstructionCanvas->SetActive(true);
    isInstruction = true;
}

// Enters the instruction state without a text: the empty message stops the typing step at its
// first line and the panel is not opened, but OnGUI keeps the corner texts hidden until
// InstructionEnd.
void Write::InstructionBegin() {
    msgInstruction.clear();
    ShowInstructionText("");
    isInstruction = true;
}

// Can be called when nothing is shown. The message and the shown text are kept, so
// InstructionShown still returns the last one afterwards.
void Write::InstructionEnd() {
    isInstruction = false;
    if (InstructionCanvas) InstructionCanvas->SetActive(false);
    if (audioTypeWriter && audioTypeWriter->isPlaying()) audioTypeWriter->Stop();
}

std::string Write::InstructionShown() const { return shownInstruction_; }

void Write::ShowInstructionText(const std::string& s) {
    // The copy is kept even when the scene has no text object, so InstructionShown works without
    // one.
    shownInstruction_ = s;
    if (InstructionText) InstructionText->text = s;
}

// ---------------------------------------------------------------- every frame

void Write::Update() {
    // The arrow's angle depends on where the player is and which way it faces, so it is worked out
    // anew each frame.
    if (hasRadar && radarTarget) {
        if (!radarFrom)
            if (wf::GameObject* p = wf::GameObject::Find("Player")) radarFrom = p->transform();
        if (radarFrom)
            myParam2Point.calculParam(radarFrom->position(), radarTarget->position(), radarFrom->eulerAngles().y);
    }
    if (isInstruction) TypewriterStep(wf::Time::deltaTime());
}

void Write::TypewriterStep(float dt) {
    if (msgInstruction.empty()) return;
    // One clock serves the delay and the end. It has to run before the text is shown, so that
    // messages displayed whole also wait and expire.
    if (countDelayInstruction < countTotalInstruction) {
        countDelayInstruction += dt;
        if (countDelayInstruction < delayInstruction) return;  // not started yet
        if (countDelayInstruction > countTotalInstruction) {
            InstructionEnd();
            return;
        }
    }
    // In this mode the whole message appears at once, with no letter count and no typing sound.
    if (isArabic) {
        ShowInstructionText(msgInstruction);
        return;
    }
    // Letters are whole characters, never parts of one.
    const std::u32string letters = l10n::ToUtf32(msgInstruction);
    // The length is in code points, so an accented letter that takes two bytes in UTF-8 still
    // counts as one.
    const int length = int(letters.size());
    // The equal case is needed to show the full text: three letters are drawn with counts 0, 1, 2
    // and 3, and only count 4 reaches the branch that stops the sound.
    if (countLettreInstruction <= length) {
        countTimeInstruction += dt;
        ShowInstructionText(l10n::ToUtf8(letters.substr(0, size_t(countLettreInstruction))));
        if (countTimeInstruction > waitTime) {
            // Subtracting rather than zeroing keeps the remainder, so the pace holds: at 60 frames
            // per second the fourth frame reaches about 0.067 and carries 0.007 over. At most one
            // letter is added per frame, so very long frames slow the typing.
            countTimeInstruction -= waitTime;
            ++countLettreInstruction;
            if (audioTypeWriter && !audioTypeWriter->isPlaying()) audioTypeWriter->Play();
        }
    } else if (audioTypeWriter && audioTypeWriter->isPlaying()) {
        audioTypeWriter->Stop();
    }
}

// ---------------------------------------------------------------- score lines

Write::ScoreLines Write::CurrentScoreLines() const {
    // An empty first line means that nothing is drawn, which is also the result without a current
    // mission.
    ScoreLines s;
    const OneMission* m = Config::currentMISSION;
    if (!m) return s;
    const std::string sc = Plain(Config::currentScore);
    // The Config score fields change their meaning with the mission type: currentScore is a flag
    // for a touched ring on a ring course, the largest distance when following or escorting, and a
    // count in most other cases.
    switch (m->Type) {
        case Config::typeCheckpoint:
            s.line1 = L({T("time"), " : ", D(Config::winScore), " ", T("sec")});
            if (Config::currentScore != 0) {
                s.line2 = L({T("touched_ring"), " : ", T("yes")});
                s.color2 = colorRouge;
            } else {
                s.line2 = L({T("touched_ring"), " : ", T("no")});
            }
            break;
        case Config::typeFollowMe:
        case Config::typeEscortShip:
            if (isFin) {
                // After changeTextFin, winScore is shown as the maximum distance and the live line
                // is dropped.
                s.line1 = L({T("max_distance"), " : ", D(Config::winScore), " ", T("m")});
            } else if (Config::currentScore != -1) {
                s.line1 = L({T("distance"), " : ", D(Config::winScore), " ", T("m")});
                // The distance arrives as text and has to be parsed before it can be compared with
                // the mission's limits.
                const float d = ToNumber(Config::winScore);
                // The higher limit is tested first. With opt1 at 50 and opt2 at 80, a distance of
                // 85 is red, 50 to just under 80 is orange, and less keeps the default colour.
                if (d >= m->opt2) s.color1 = kDanger;
                else if (d >= m->opt1) s.color1 = kWarning;
                s.line2 = L({T("max_distance"), " : ", D(fmt::format("{:.1f}", Config::currentScore)), " ", T("m")});
            } else {
                // A currentScore of -1 means no distance has been measured yet, so dashes stand in
                // for the numbers.
                s.line1 = L({T("distance"), " : -- ", T("m")});
                s.line2 = L({T("max_distance"), " : -- ", T("m")});
            }
            break;
        case Config::typeDemolitionCount:
            s.line1 = L({T("explode_things"), ": ", D(sc + " / 9")});
            break;
        case Config::typeTutorial:
            // The line appears only while currentScore3 is 1; at other times the lesson shows no
            // score at all.
            if (Config::currentScore3 == 1) s.line1 = L({T("stars_collected"), ": ", D(sc), D(" / 2")});
            break;
        case Config::typeRescueHeli:
        case Config::typeTempest:
            s.line1 = L({T("stars_collected"), ": ", D(sc + " / 2")});
            break;
        case Config::typeCanadair:
            s.line1 = L({T("stars_collected"), ": ", D(sc + " / 2")});
            if (Config::currentScore2 != 0) {
                s.line2 = L({T("above_fire"), " : ", T("yes")});
                s.color2 = colorVert;
            } else {
                s.line2 = L({T("above_fire"), " : ", T("no")});
            }
            break;
        case Config::typeTruck:
            s.line1 = L({T("time"), " : ", D(Config::winScore), " ", T("sec")});
            if (Config::currentScore2 != 0) {
                s.line2 = L({T("backwards"), " : ", T("yes")});
                s.color2 = colorVert;
            } else {
                s.line2 = L({T("backwards"), " : ", T("no")});
            }
            break;
        case Config::typeWreck:
            s.line1 = L({T("stars_collected"), ": ", D(sc), D(" / 2")});
            break;
        case Config::typeDockerBoat:
            s.line1 = L({T("stars_collected"), ": ", D(sc), D(" / 1")});
            // The sense is reversed here: 0 is the good state and any other value gives the red
            // "no".
            if (Config::currentScore3 == 0) {
                s.line2 = L({T("correct_side_up"), " : ", T("yes")});
            } else {
                s.line2 = L({T("correct_side_up"), " : ", T("no")});
                s.color2 = colorRouge;
            }
            break;
        case Config::typeNoEscape:
            // The push-off counts like the rocket escapes. The capture chase shares the kind's
            // number and shows no count.
            if (!EscapeCount()) break;
            // The push-off shares the label choice below as well, so NoEscapeRocket::single also
            // decides its wording.
            [[fallthrough]];
        case Config::typeNoEscapeRocket:
            s.line1 = L({T(RocketSingle() ? "vehicles_destroyed" : "gangsters_crashed"), ": ", D(sc + " / 3")});
            break;
        case Config::typeNoEscapeMagnet:
            s.line1 = L({T("gangsters_crashed"), ": ", D(sc + " / 2")});
            break;
        case Config::typeSpotlightFind:
            // Progress is rounded to a whole number, so 49.6 reads as 50%.
            s.line1 = L({T("target_capture"), ": ", D(fmt::format("{:.0f}", ChasingProgress())) + "%"});
            if (Chasing()) s.color1 = Color{0.f, 1.f, 0.f, 1.f};
            s.line2 = L({T("time"), " : ", D(Config::winScore), " ", T("sec")});
            break;
        default:
            break;
    }
    return s;
}

// ---------------------------------------------------------------- GUI

std::string Write::PauseTitle() const {
    if (Config::MissionStep != 0) return L({T("pause"), " : ", T("mission")});
    return T("pause");
}

// Measures a text and returns its rectangle against the right edge. With ratios of 1, an 800-pixel
// screen and a text 200 wide, the margin is 10, x is 590 and the width 210. The font size and
// padding are set first because the measurement depends on them.
Rect Write::LayoutTopRight(const std::string& text, int size, Color color) {
    const float r = Config::WidthRatio;
    wf::GUIStyle& st = wf::GUI::CurrentSkin().GetStyle("GameLabelTopLeft");
    st.fontSize = RoundI(r * float(size));
    st.padding.right = RoundI(r * 10);
    st.normal.textColor = color;
    const wf::Vec2 sz = st.CalcSize(wf::GUIContent(text));
    const float margin = float(RoundI(r * 10));
    return Rect{float(wf::Screen::width()) - (sz.x + margin), Config::HeightRatio * 12, sz.x + margin, sz.y + r * 4};
}

// The size passed here must be the one given to LayoutTopRight, or the text no longer fits the
// stored rectangle.
void Write::DrawTopRight(const Rect& rect, const std::string& text, int size, Color color) {
    wf::GUIStyle& st = wf::GUI::CurrentSkin().GetStyle("GameLabelTopLeft");
    // The style is shared by three labels of different sizes: set it before each draw.
    st.fontSize = RoundI(Config::WidthRatio * float(size));
    st.padding.right = RoundI(Config::WidthRatio * 10);
    st.normal.textColor = color;
    // The score lines leave their own tint in this global, which would otherwise colour this label
    // too.
    wf::GUI::color = Color::White();
    wf::GUI::Label(rect, wf::GUIContent(text), st);
}

// Goes from the most to the least urgent text and returns early, so the order of the blocks is the
// priority.
void Write::OnGUI() {
    if (Config::guiskin) wf::GUI::skin = Config::guiskin;
    wf::GUI::depth = 1;
    const float r = Config::WidthRatio;
    const float W = float(wf::Screen::width()), H = float(wf::Screen::height());

    if (isPause) {
        const std::string title = PauseTitle();
        if (!initPause) {
            labelRectPause = LayoutTopRight(title, 22, Color::White());
            initPause = true;
        }
        DrawTopRight(labelRectPause, title, 22, Color::White());
        return;
    }
    if (labelMission) {
        if (!initLabelMission) {
            labelRectMission = LayoutTopRight(msgMission, 30, colorMission);
            initLabelMission = true;
        }
        DrawTopRight(labelRectMission, msgMission, 30, colorMission);
        return;
    }

    // Does not return, so the warning appears together with the corner texts, and also while an
    // instruction is shown or showGUI is off.
    if (labelLimit) {
        wf::GUIStyle& st = wf::GUI::CurrentSkin().GetStyle("GameLabelLimit");
        st.fontSize = RoundI(r * 32);
        wf::GUI::Label(Rect{0, H * 0.15f, W, r * 50}, wf::GUIContent(msgLimit), st);
    }
    if (isInstruction || !Config::showGUI) return;

    if (labelTopLeft) {
        if (!initLabelTopLeft) {
            labelRectTopLeft = LayoutTopRight(msgTopLeft, 19, colorTopLeft);
            initLabelTopLeft = true;
            // Places the arrow left of the text with a tenth of its width overlapping: a text at x
            // 590 and a width of 54 give 541.4.
            if (hasRadar) radarRectTopLeft.x = labelRectTopLeft.x - 0.9f * radarRectTopLeft.width;
        }
        DrawTopRight(labelRectTopLeft, msgTopLeft, 19, colorTopLeft);
        if (hasRadar && radarTarget) {
            // The rotation acts on the whole GUI matrix, so it is restored right after the arrow;
            // everything drawn later would be turned as well.
            const wf::Mat4 saved = wf::GUI::matrix;
            wf::GUIUtility::RotateAroundPivot(
                myParam2Point.angleXZ,
                wf::Vec2(radarRectTopLeft.x + radarCenter.x, radarRectTopLeft.y + radarCenter.y));
            wf::GUI::DrawTexture(radarRectTopLeft, RadarTexture.get());
            wf::GUI::matrix = saved;
        }
    }

    if (Config::MissionStep != Config::mstepInGame) return;
    wf::GUIStyle& left = wf::GUI::CurrentSkin().GetStyle("GameLabelLeft");
    wf::GUIStyle& left2 = wf::GUI::CurrentSkin().GetStyle("GameLabelLeft2");
    if (!initLabelLeft) {
        left.fontSize = RoundI(r * 15);
        left2.fontSize = RoundI(r * 13);
        left.padding.right = left2.padding.right = RoundI(r * 10);
        left.normal.textColor = left2.normal.textColor = Color::White();
        initLabelLeft = true;
    }
    const ScoreLines s = CurrentScoreLines();
    scoreLinesBottom = 0.f;
    if (s.line1.empty()) return;
    wf::Vec2 sz = left.CalcSize(wf::GUIContent(s.line1));
    if (!s.line2.empty()) {
        const wf::Vec2 sz2 = left2.CalcSize(wf::GUIContent(s.line2));
        // The wider line sets the size of both rows, so neither is cut off at the side.
        if (sz2.x > sz.x) sz = sz2;
    }
    const float margin = float(RoundI(r * 10));
    // Sits below the corner text: with ratios of 1, a label at y 12 and 28 high puts this line at
    // y 46. The label's last rectangle is used even when that label is hidden.
    labelRectLeft = Rect{W - (sz.x + margin), labelRectTopLeft.y + labelRectTopLeft.height + Config::HeightRatio * 6,
                         sz.x + margin, sz.y + r * 6};
    wf::GUI::color = s.color1;
    wf::GUI::Label(labelRectLeft, wf::GUIContent(s.line1), left);
    scoreLinesBottom = labelRectLeft.y + labelRectLeft.height;
    if (!s.line2.empty()) {
        Rect r2 = labelRectLeft;
        // The second row starts one scaled unit below the first, and scoreLinesBottom then moves
        // down to its lower edge.
        r2.y += labelRectLeft.height + r;
        wf::GUI::color = s.color2;
        wf::GUI::Label(r2, wf::GUIContent(s.line2), left2);
        scoreLinesBottom = r2.y + r2.height;
    }
}
