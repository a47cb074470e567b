#pragma once
// The menu scene's driver: one panel at a time (main, options, about, map choice, loading,
// quit), the player's totals, the background load of the chosen flight map held until Go,
// the garage button, the Back key, the menu music position, the stored options and the
// statistics ping once per process.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Resources.h"

namespace wf {
class AsyncOperation;
class AudioSource;
class GameObject;
class Texture;
class Toggle;
class UIImage;
class UIText;
}  // namespace wf

class Menu46 : public wf::Component {
public:
    // Panels.
    wf::Ptr<wf::GameObject> uiMenu, uiOption, uiAbout, uiPub, uiPubRur, uiPubQuit, uiPubQuitYN, uiPubQuitYNR,
        uiLoading, uiAds, chooseUI, IASi6;
    wf::Ptr<wf::UIImage> background;
    wf::Res<wf::Texture> background1, background2, background3, background4;
    wf::Ptr<wf::Toggle> optSound, optLefthand;
    wf::Ptr<wf::UIText> Loading, KMtext, Speedtext, Startext, StarNbLabel;
    wf::Ptr<wf::GameObject> BtGo, BtLoading;
    wf::Ptr<wf::UIImage> loadingBar;  // filled image showing the background load
    bool testMove = false;
    std::string moreGamesUrl = "market://search?q=pub:Tallow";
    std::string socialUrl = "https://tallow.games/social";

    // Run-time state.
    std::string StepDraw;
    int StepLoading = 0;
    int StepLoadingLabel = 0;
    float countLoadingLabel = 0.f;
    wf::Ptr<wf::GameObject> myCar;
    wf::Ptr<wf::AudioSource> audioClic;
    bool showRate = false;

    static inline std::shared_ptr<wf::AsyncOperation> loadingLevel;
    static inline bool GoGarage = false;
    static inline int mapNubmer = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;

    void SelectUi(const std::string& name);
    void onClickOption();
    void onClickAbout();
    void onClickPub();
    void onClickBack();
    void onClickQuit();  // the main panel's quit button: as the Back key there
    void openChoose();
    void backChoose();
    void clickMap1();
    void clickMap2();
    void onClickLoading(int mapN);
    void onClickPlay();
    void onClickPlayAbort();
    void onClickGarage();
    void onClickQuitYes();
    void onClickQuitNo();
    void onClickQuitRate();
    void onClickOptionSound();
    void onClickOptionLefthand();
    void onClickFB();
    void moreGames();
    void SendStat();

    // The rating rule: more than 6 stars over the catalogue and never rated.
    static bool ShouldOfferRating();

    static void Reflect(wf::TypeBuilder<Menu46>& t);

private:
    void Click();
    void KeepMusicPosition();
    void RefreshTotals();
    wf::Routine WaitForGetRequest(bool firstLaunch, std::string url);
};

// The credits page, drawn with the immediate-mode GUI while the about panel is shown.
class CreditText : public wf::Component {
public:
    int sizeTitre = 30, sizeText = 20;
    void Start() override;
    void OnGUI() override;
    static void Reflect(wf::TypeBuilder<CreditText>& t);
};
