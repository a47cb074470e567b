#pragma once
// The publisher's services layer: interstitial and reward-box adverts, its privacy policy,
// customer service and other-games pages, and clearing the account's data on this device.
// A phone build plugs in the publisher's SDK through SetProvider. The desktop has no advert
// network: an advert request is logged and kept in a short list (the last 32) with the
// consent it carried; the pages open in the system's browser through the link opener, and
// clearing erases the progress store in one transaction.
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace PublisherLayer {

inline const char* const kPrivacyUrl = "https://tallow.games/privacy";
inline const char* const kSupportUrl = "https://tallow.games/support";
inline const char* const kMoreGamesUrl = "https://tallow.games/games";

// One advert request as the layer received it.
struct AdRequest {
    std::string kind;               // "interstitial" or "rewardbox"
    std::vector<std::string> args;  // the argument list the game passed
    bool personalised = false;      // the player's consent at the time of the request
};

// A platform's layer. Members left empty keep the desktop behaviour.
struct Provider {
    std::function<void(const std::vector<std::string>& args, bool personalised)> interstitial, rewardBox;
    std::function<void()> privacyPolicy, customerService, moreGames;
    // Erases the account's data on the device; true when it is gone.
    std::function<bool()> clearAccountData;
};
void SetProvider(Provider p);

// `personalised`: the player agreed to personalised adverts.
void ShowInterstitial(const std::vector<std::string>& args, bool personalised);
void ShowRewardBox(const std::vector<std::string>& args, bool personalised);
void ShowPrivacyPolicy();
void ContactCustomerService();
void ShowMoreGames();
// Erases every stored value (progress, helicopters, paint, settings, consent, identifiers)
// in one committed transaction, together with whatever `refill` writes back (the start-up
// stamp): a kill leaves either the old store or the cleared one. Files outside the store
// (service settings, downloaded images) are kept. False, with the file on disk as it was,
// when the commit fails.
bool ClearAccountData(const std::function<void()>& refill = {});

// Desktop record of advert requests (tests read it).
const std::deque<AdRequest>& Recent();
void ClearForTests();

}  // namespace PublisherLayer
