/*
 * Sends each publisher request to the installed Provider's function, or to the desktop behaviour
 * when that member is empty. Advert requests are also recorded in a bounded list, whichever way
 * they are served. Provider and list are shared statics, created on first use.
 */
#include "game/services/PublisherLayer.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace {
PublisherLayer::Provider& Current() {
    static PublisherLayer::Provider p;
    return p;
}
std::deque<PublisherLayer::AdRequest>& Log() {
    static std::deque<PublisherLayer::AdRequest> l;
    return l;
}
void Record(const char* kind, const std::vector<std::string>& args, bool personalised) {
    auto& l = Log();
    // The newest goes in at the back and the oldest leaves at the front: the 33rd request pushes
    // out the first.
    l.push_back({kind, args, personalised});
    while (l.size() > 32) l.pop_front();
}
}  // namespace

namespace PublisherLayer {

void SetProvider(Provider p) { Current() = std::move(p); }

void ShowInterstitial(const std::vector<std::string>& args, bool personalised) {
    // Recorded before the provider is tried, because the branch below returns early.
    Record("interstitial", args, personalised);
    if (Current().interstitial) return Current().interstitial(args, personalised);
    wf::Log::Info("advert: interstitial requested ({}), no advert network on this platform",
                  personalised ? "personalised" : "not personalised");
}

void ShowRewardBox(const std::vector<std::string>& args, bool personalised) {
    Record("rewardbox", args, personalised);
    if (Current().rewardBox) return Current().rewardBox(args, personalised);
    wf::Log::Info("advert: reward box requested ({}), no advert network on this platform",
                  personalised ? "personalised" : "not personalised");
}

void ShowPrivacyPolicy() {
    if (Current().privacyPolicy) return Current().privacyPolicy();
    wf::Application::OpenURL(kPrivacyUrl);
}

void ContactCustomerService() {
    if (Current().customerService) return Current().customerService();
    wf::Application::OpenURL(kSupportUrl);
}

void ShowMoreGames() {
    if (Current().moreGames) return Current().moreGames();
    wf::Application::OpenURL(kMoreGamesUrl);
}

bool ClearAccountData(const std::function<void()>& refill) {
    // The provider erases its side first. If it reports failure, the local store is left untouched
    // and refill does not run.
    if (Current().clearAccountData && !Current().clearAccountData()) return false;
    // One Save: the delete and the refill are a single transaction.
    wf::Prefs::DeleteAll();
    // Must run between DeleteAll and Save: earlier its values would be erased, later they would
    // miss this commit.
    if (refill) refill();
    const bool ok = wf::Prefs::Save();
    if (!ok) wf::Log::Error("account data: the store could not be cleared");
    else wf::Log::Info("account data: every stored value on this device was erased");
    return ok;
}

const std::deque<AdRequest>& Recent() { return Log(); }
void ClearForTests() {
    Log().clear();
    // An empty Provider brings back the desktop behaviour.
    Current() = {};
}

}  // namespace PublisherLayer
