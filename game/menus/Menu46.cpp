#include "game/menus/Menu46.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIStyle.h"
#include "engine/gui/UI.h"
#include "engine/render/Texture.h"
#include "engine/web/WebRequest.h"
#include "game/core/AnselUtils.h"
#include "game/core/Config.h"
#include "game/core/ProgressStore.h"
#include "game/localization/FPLocalization.h"
#include "game/menus/MenuInput.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/RUR_Manager.h"
#include "game/services/ServiceSettings.h"
#include "game/services/StatPing.h"

using namespace wf;

namespace {
void Show(const Ptr<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void SetText(const Ptr<UIText>& t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

bool Menu46::ShouldOfferRating() {
    int sum = 0;
    for (const OneMission& m : Config::AllMissions) sum += Prefs::GetInt(Progress::MissionKey(m.Id), 0);
    return sum > 6 && Prefs::GetInt("already_rate", 0) == 0;
}

void Menu46::Awake() {
    StepLoading = 0;
    if (optLefthand) optLefthand->SetIsOn(Config::leftHand, false);
    if (optSound) optSound->SetIsOn(Config::muteAll, false);
}

void Menu46::OnEnable() {
    auto* music = GetComponent<AudioSource>();
    if (!music) return;
    music->SetTime(Config::AudioTime);
    if (!music->isPlaying() && !Config::muteMusic) music->Play();
}

void Menu46::OnDisable() { StopAllCoroutines(); }

void Menu46::OnApplicationPause(bool paused) {
    if (!paused && Config::muteAll) AudioListener::SetPause(true);
}

void Menu46::RefreshTotals() {
    SetText(KMtext, FPLocalization::Line({FPLocalization::TS("total_dist"), " ",
                                          FPLocalization::Digits(fmt::format("{:.1f}", Config::DistanceKM)), " ",
                                          FPLocalization::TS("km")}));
    SetText(Speedtext, FPLocalization::Line({FPLocalization::TS("max_speed_tips"), " ",
                                             FPLocalization::Digits(fmt::format("{:.0f}", Config::MaxSpeed * Config::SpeedAdjust)),
                                             " ", FPLocalization::TS("km/h")}));
    SetText(StarNbLabel, FPLocalization::Line({": ", FPLocalization::Digits(std::to_string(Config::STARS))}));
}

void Menu46::Start() {
    RefreshTotals();
    myCar = GameObject::Find("Player");
    if (GameObject* c = GameObject::Find("ClicButton")) audioClic = c->GetComponent<AudioSource>();
    if (!Config::muteAll) AudioListener::SetPause(false);
    if (!Config::StatOnce) {
        Config::StatOnce = true;
        SendStat();
    }
    SelectUi("Menu");
    showRate = ShouldOfferRating();
    if (testMove) {
        Config::CAR = 5 + 1;
        onClickGarage();
    }
}

void Menu46::SelectUi(const std::string& name) {
    for (auto* p : {&uiMenu, &uiOption, &uiAbout, &uiPub, &uiLoading, &uiAds, &IASi6}) Show(*p, false);
    Show(myCar, false);
    auto bg = [&](const Res<Texture>& tex) {
        if (background && tex) background->SetSprite(tex);
    };
    // The main panel shows the first promotion slot; every other panel moves the second on.
    if (name == "Menu") RUR_Manager::RefreshBanners(0, 1, false, nullptr);
    else if (name != "None") RUR_Manager::RefreshBanners(0, 2, false, nullptr);
    if (name == "Menu") {
        Show(chooseUI, false);
        Show(uiMenu, true);
        Show(IASi6, true);
        Show(myCar, true);
        bg(background1);
    } else if (name == "Option") {
        Show(uiOption, true);
        bg(background2);
    } else if (name == "About") {
        Show(uiAbout, true);
        bg(background2);
    } else if (name == "Select") {
        Show(chooseUI, true);
        bg(background4);
    } else if (name == "Loading") {
        Show(uiLoading, true);
        bg(background3);
    } else if (name == "Quit") {
        Show(uiPub, true);
        Show(uiPubQuit, true);
        Show(uiPubRur, false);
        Show(uiPubQuitYNR, showRate);
        Show(uiPubQuitYN, !showRate);
        bg(background2);
    } else if (name == "None") {
        bg(background1);
    }
    StepDraw = name;
}

void Menu46::Click() {
    if (audioClic) audioClic->Play();
}

void Menu46::onClickOption() {
    Click();
    SelectUi("Option");
}
void Menu46::onClickAbout() {
    Click();
    SelectUi("About");
}
void Menu46::onClickPub() {
    Click();
    SelectUi("Pub");
}
void Menu46::onClickBack() {
    Click();
    SelectUi("Menu");
}
void Menu46::onClickQuit() {
    Click();
    SelectUi("Quit");
}
void Menu46::onClickQuitNo() {
    Click();
    SelectUi("Menu");
}
void Menu46::onClickQuitYes() { Application::Quit(); }

void Menu46::onClickQuitRate() {
    Click();
    Prefs::SetInt("already_rate", 1);
    Prefs::Save();
    GoogleAnalytics::LogEvent("Rate", "Rate the game", "", 0);
    Application::OpenURL("market://details?id=" + Config::BundleID);
}

void Menu46::moreGames() {
    Application::OpenURL(moreGamesUrl);
    GoogleAnalytics::LogEvent("OnClick", "More Games", "", 0);
}

void Menu46::onClickFB() {
    GoogleAnalytics::LogEvent("Facebook", "Facebook button", "", 0);
    Application::OpenURL(socialUrl);
}

void Menu46::onClickOptionSound() {
    if (optSound) Config::muteAll = optSound->isOn;
    Click();
    Prefs::SetInt("muteall", Config::muteAll ? 1 : 0);
    Prefs::Save();
    AudioListener::SetPause(Config::muteAll);
}

void Menu46::onClickOptionLefthand() {
    if (optLefthand) Config::leftHand = optLefthand->isOn;
    Click();
    Prefs::SetInt("lefthand", Config::leftHand ? 1 : 0);
    Prefs::Save();
}

void Menu46::openChoose() { SelectUi("Select"); }
void Menu46::backChoose() {
    Show(chooseUI, false);
    SelectUi("Menu");
}

void Menu46::clickMap1() {
    Show(chooseUI, false);
    onClickLoading(1);
    Click();
}
void Menu46::clickMap2() {
    Show(chooseUI, false);
    onClickLoading(2);
    Click();
}

void Menu46::KeepMusicPosition() {
    auto* music = GetComponent<AudioSource>();
    if (!music) return;
    if (music->isPlaying()) Config::AudioTime = music->time();
    music->Stop();
}

void Menu46::onClickLoading(int mapN) {
    if (StepLoading != 0) return;  // one load at a time
    Click();
    const std::string n = std::to_string(mapN);
    SetText(Startext, FPLocalization::Line({FPLocalization::TS("bonus_stars_tips"), " ",
                                            FPLocalization::Digits(std::to_string(Prefs::GetInt(Progress::FindStarsKey(mapN), 0))) +
                                                FPLocalization::Digits(" / 10")}));
    mapNubmer = mapN;
    SelectUi("Loading");
    StepLoading = 1;
    countLoadingLabel = 0.f;
    StepLoadingLabel = 0;
    SetText(Loading, FPLocalization::TS("loading"));
    KeepMusicPosition();
    Show(BtGo, false);
    Show(BtLoading, true);
    if (loadingBar) loadingBar->fillAmount = 0.f;
    AsyncOperation* op = SceneManager::LoadSceneAsync("FreeFlight" + n);
    if (!op) {
        Log::Error("menu: map {} could not be loaded", mapN);
        return;
    }
    op->allowSceneActivation = false;
    // The engine keeps finished operations alive; hold a non-owning handle.
    loadingLevel = std::shared_ptr<AsyncOperation>(op, [](AsyncOperation*) {});
}

void Menu46::onClickPlay() {
    if (StepLoading != 2 || !loadingLevel) return;
    loadingLevel->allowSceneActivation = true;
    loadingLevel.reset();
}

void Menu46::onClickPlayAbort() {
    // The held map is dropped, never activated: building a whole flight map only to replace
    // it would cost seconds, and its activation could land after the menu's.
    loadingLevel.reset();
    StepLoading = 0;
    SceneManager::LoadScene("Menu");
}

void Menu46::onClickGarage() {
    KeepMusicPosition();
    SelectUi("None");
    GoogleAnalytics::LogEvent("OnClick", "Garage(Main Menu)", "", 0);
    RUR_Manager::RefreshBanners(0, 2, false, nullptr);
    SceneManager::LoadScene("Garage");
}

void Menu46::Update() {
    Trace::Set("menu.panel", StepDraw);
    Trace::Set("menu.loading", StepLoading);
    if (GoGarage) {
        GoGarage = false;
        onClickGarage();
    }
    if (MenuInput::BackPressed()) {
        if (StepDraw == "Menu") {
            Click();
            SelectUi("Quit");
        } else if (StepLoading != 0) {
            onClickPlayAbort();
        } else {
            Click();
            SelectUi("Menu");
        }
    }
    if (StepLoading == 1) {
        countLoadingLabel += Time::deltaTime();
        if (countLoadingLabel > 0.2f) {
            countLoadingLabel = 0.f;
            static const char* const kDots[] = {nullptr, ".", "..", "...", "..", "."};
            if (StepLoadingLabel > 0) SetText(Loading, FPLocalization::TS("loading") + kDots[StepLoadingLabel]);
            StepLoadingLabel = StepLoadingLabel >= 5 ? 0 : StepLoadingLabel + 1;
        }
        const float progress = loadingLevel ? loadingLevel->progress() : 0.f;
        if (loadingBar) loadingBar->fillAmount = std::min(1.f, progress / 0.9f);
        if (progress > 0.8f) {
            StepLoading = 2;
            Show(BtGo, true);
            Show(BtLoading, false);
        }
    }
}

void Menu46::SendStat() {
    const bool first = Prefs::GetInt("firstlaunch", 0) == 0;
    auto url = StatPing::Url(ServiceSettings::StatServer(), first);
    if (!url) return;  // no statistics server configured: no request
    StartCoroutine(WaitForGetRequest(first, *url));
}

Routine Menu46::WaitForGetRequest(bool firstLaunch, std::string url) {
    WebRequest::Options o;
    o.timeoutSeconds = 10;
    o.maxBytes = 4096;  // two short lines are all we read
    auto req = WebRequest::Get(url, o);
    co_await req->Wait();
    if (!req->ok()) {
        if (Config::DEBUG)
            AnselUtils::Log("Stat Error : " + (req->error().empty() ? "HTTP " + std::to_string(req->status()) : req->error()));
        co_return;
    }
    if (Config::DEBUG) AnselUtils::Log(firstLaunch ? "Stat Ok : FirstLaunch" : "Stat Ok : ReLaunch");
    StatPing::ApplyReply(req->text());
}

void Menu46::Reflect(TypeBuilder<Menu46>& t) {
    t.Field("uiMenu", &Menu46::uiMenu).Field("uiOption", &Menu46::uiOption).Field("uiAbout", &Menu46::uiAbout);
    t.Field("uiPub", &Menu46::uiPub).Field("uiPubRur", &Menu46::uiPubRur).Field("uiPubQuit", &Menu46::uiPubQuit);
    t.Field("uiPubQuitYN", &Menu46::uiPubQuitYN).Field("uiPubQuitYNR", &Menu46::uiPubQuitYNR);
    t.Field("uiLoading", &Menu46::uiLoading).Field("uiAds", &Menu46::uiAds).Field("chooseUI", &Menu46::chooseUI);
    t.Field("IASi6", &Menu46::IASi6).Field("background", &Menu46::background);
    t.Field("background1", &Menu46::background1).Field("background2", &Menu46::background2);
    t.Field("background3", &Menu46::background3).Field("background4", &Menu46::background4);
    t.Field("optSound", &Menu46::optSound).Field("optLefthand", &Menu46::optLefthand);
    t.Field("Loading", &Menu46::Loading).Field("KMtext", &Menu46::KMtext).Field("Speedtext", &Menu46::Speedtext);
    t.Field("Startext", &Menu46::Startext).Field("StarNbLabel", &Menu46::StarNbLabel);
    t.Field("BtGo", &Menu46::BtGo).Field("BtLoading", &Menu46::BtLoading).Field("loadingBar", &Menu46::loadingBar);
    t.Field("testMove", &Menu46::testMove).Field("moreGamesUrl", &Menu46::moreGamesUrl).Field("socialUrl", &Menu46::socialUrl);
    t.Method("onClickOption", &Menu46::onClickOption).Method("onClickAbout", &Menu46::onClickAbout);
    t.Method("onClickPub", &Menu46::onClickPub).Method("onClickBack", &Menu46::onClickBack);
    t.Method("onClickQuit", &Menu46::onClickQuit);
    t.Method("openChoose", &Menu46::openChoose).Method("backChoose", &Menu46::backChoose);
    t.Method("clickMap1", &Menu46::clickMap1).Method("clickMap2", &Menu46::clickMap2);
    t.Method("onClickPlay", &Menu46::onClickPlay).Method("onClickPlayAbort", &Menu46::onClickPlayAbort);
    t.Method("onClickGarage", &Menu46::onClickGarage);
    t.Method("onClickQuitYes", &Menu46::onClickQuitYes).Method("onClickQuitNo", &Menu46::onClickQuitNo);
    t.Method("onClickQuitRate", &Menu46::onClickQuitRate);
    t.Method("onClickOptionSound", &Menu46::onClickOptionSound);
    t.Method("onClickOptionLefthand", &Menu46::onClickOptionLefthand);
    t.Method("onClickFB", &Menu46::onClickFB).Method("moreGames", &Menu46::moreGames);
}

WF_COMPONENT(Menu46)

// ---------------------------------------------------------------- credits

void CreditText::Start() {
    sizeTitre = int(std::lround(Config::WidthRatio * 30.f));
    sizeText = int(std::lround(Config::WidthRatio * 20.f));
}

void CreditText::OnGUI() {
    if (Config::guiskin) GUI::skin = Config::guiskin;
    GUISkin& skin = GUI::CurrentSkin();
    skin.GetStyle("CreditTitre").fontSize = sizeTitre;
    skin.GetStyle("CreditText").fontSize = sizeText;
    const float w = float(Screen::width()), a = float(sizeTitre) * 0.9f, mid = float(Screen::height()) / 2.f;
    struct Line {
        int k;
        const char* style;
        std::string text;
    };
    const Line lines[] = {
        {-7, "CreditTitre", FPLocalization::TS("credit_title")},
        {-6, "CreditText", FPLocalization::TS("credit_studio")},
        {-5, "CreditText", FPLocalization::TS("credit_contact")},
        {-3, "CreditTitre", FPLocalization::TS("credit_music")},
        {-2, "CreditText", FPLocalization::TS("credit_composer")},
        {1, "CreditTitre", FPLocalization::TS("credit_assets")},
        {2, "CreditText", FPLocalization::TS("credit_parking_sign")},
        {5, "CreditTitre", FPLocalization::TS("credit_thanks")},
    };
    for (const Line& l : lines) GUI::Label(Rect(0.f, mid + float(l.k) * a, w, float(sizeTitre)), l.text, l.style);
}

void CreditText::Reflect(TypeBuilder<CreditText>& t) {
    t.Field("sizeTitre", &CreditText::sizeTitre).Field("sizeText", &CreditText::sizeText);
}

WF_COMPONENT(CreditText)
