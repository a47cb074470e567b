#pragma once
// The four full-screen dialogs of a flight map (pause, win, lose, loading) share one canvas;
// ManageDialog, on their common parent, shows one panel at a time. It also lets keyboard and
// game-pad players work the buttons of the open panel: arrows or the pad's cross move a
// highlight, Return or the pad's South button presses it.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class Canvas;
class UIButton;
}  // namespace wf

class ManageDialog : public wf::Component {
public:
    wf::Ptr<wf::GameObject> Canvas;          // the canvas object of the four panels
    wf::Ptr<wf::GameObject> PauseUI, WinUI, LostUI, LoadingMission;
    // The button each panel highlights first for keyboard and pad players.
    wf::Ptr<wf::UIButton> PauseFirst, WinFirst, LostFirst, LoadingFirst;

    // true: canvas and that panel on, the three others off; false: canvas off.
    void showPause(bool yes);
    void showWin(bool yes);
    void showLost(bool yes);
    void showLoadingMission(bool yes);

    // The panel shown now (nullptr while the canvas is off).
    wf::GameObject* ShownPanel() const;
    // The highlighted button of the shown panel, or nullptr.
    wf::UIButton* Focused() const;
    // Buttons of the shown panel a player can press now, rows from the top, each row from
    // the left.
    std::vector<wf::UIButton*> PressableButtons() const;

    // The dialogs' manager of a flight map (on the parent of the screens, else "Dialogs").
    static ManageDialog* Find(const wf::Component* from);

    // Right-to-left languages read the panels mirrored: every widget's place and the alignment
    // of its text swap sides (sliders keep their direction). Done once, at Start.
    void MirrorForRightToLeft();
    bool mirrored() const { return mirrored_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    static void Reflect(wf::TypeBuilder<ManageDialog>& t);

private:
    void Show(wf::GameObject* panel, bool yes, wf::UIButton* first);
    void FitCanvas();
    void MoveFocus(int step);
    void SetFocus(wf::UIButton* b);
    wf::Ptr<wf::UIButton> focus_;
    bool mirrored_ = false;
};
