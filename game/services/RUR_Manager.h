#pragma once
// Cross-promotion of the publisher's other games. A feed on the publisher's server lists
// adverts in numbered slots (an image and a store link each); the manager downloads it, keeps
// the adverts and their images in memory and in a cache on the device, moves each slot on to
// its next advert when a screen asks (RefreshBanners), skips adverts for this game and for
// games already installed, and reports views and clicks to the publisher's tracker.
//
// The service only runs when "feedServer" is set in settings.json; otherwise the manager stays
// empty, every refresh finds no slot and the advert elements stay hidden.
//
// Everything that comes from the feed is untrusted: replies and images are capped in size and
// time, file names on the device are built from the parsed slot only, the image cache is
// bounded, and any failure leaves the previous state with a log line and an error report.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace wf {
class Texture;
}

// ---- the feed, as the server sends it (field names as on the wire)
struct JsonSlotData {
    std::string slotid;      // slot number and letter: "1a", "2b"
    int64_t updatetime = 0;  // version stamp of the image
    bool active = false;
    std::string adurl;   // store link, the package after "id="
    std::string imgurl;  // image address, its type after "/uploads/adverts/"
};
struct JsonFileData {
    std::vector<JsonSlotData> slots;
    std::vector<JsonSlotData> containers;  // not used
};

// ---- working data, kept in memory and cached on the device
struct AdData {
    char16_t slotChar = 0;
    std::string fileName;  // "1a.png"
    bool isTextureFileCached = false;
    bool isTextureReady = false;
    bool isInstalled = false;
    bool isSelf = false;
    bool isActive = false;
    bool isDownloading = false;
    int64_t lastUpdated = 0;
    int64_t newUpdateTime = 0;
    std::string imgUrl, adUrl, packageName;
    int adTextureId = -1;  // index into advertTextures
};
struct AdSlotData {
    int slotInt = 0;
    std::vector<AdData> advert;
    int lastSlotId = 0;
};
struct AdJsonFileData {
    std::vector<AdSlotData> slotInts;
};
using AdvertList = std::vector<AdJsonFileData>;

// The installed packages whose names start with a prefix, as one text with every name followed
// by a comma ("" when there are none or the platform cannot tell). A phone build plugs in the
// system's package listing; the desktop has none.
namespace PackageLister {
std::string GetPackageList(const std::string& prefix);
void SetProvider(std::function<std::string(const std::string& prefix)> provider);
}  // namespace PackageLister

class RUR_Manager : public wf::Component {
public:
    enum class Platform { Standard = 0, TV = 1 };

    static inline RUR_Manager* Instance = nullptr;

    int internalScriptVersion = 21;
    Platform platform = Platform::Standard;
    // Feed paths on the feed server, one per jsonFileId.
    std::vector<std::string> jsonUrls{"/ad/1.json"};
    int slotIdDecimalOffset = 97;
    std::vector<std::string> installedApps;
    bool useStorageCache = true;
    bool advancedLogging = false;
    int maxAdsToPreload = 3;
    bool logAdImpressions = true;
    bool logAdClicks = true;
    std::vector<int> blacklistedSlots;
    int framesUntilRURSave = -1;
    bool hasQuitForceSaveBeenCalled = false;
    std::string bundleId, appVersion;
    // Limits on what comes from outside.
    int maxFeedBytes = 1 << 20;
    int maxImageBytes = 1 << 20;
    int maxCacheBytes = 8 << 20;  // all "RUR_" files together
    int requestTimeoutSeconds = 15;

    AdvertList advertData;
    std::vector<std::shared_ptr<wf::Texture>> advertTextures;

    // Notifications to the advert elements, by owner.
    class Signal {
    public:
        void Add(const void* owner, std::function<void()> fn) { subs_.emplace_back(owner, std::move(fn)); }
        void Remove(const void* owner);
        void Raise();

    private:
        std::vector<std::pair<const void*, std::function<void()>>> subs_;
    };
    static inline Signal OnRURImageDownloaded, OnForceChangeWanted;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    static void Reflect(wf::TypeBuilder<RUR_Manager>& t);

    // ---- used by the screens and the advert elements
    static void RefreshBanners(int jsonFileId, int wantedSlotInt, bool forceChangeActive = false,
                               AdvertList* customData = nullptr);
    static bool IsAdReady(int jsonFileId, int wantedSlotInt, int offset);
    static std::shared_ptr<wf::Texture> GetAdTexture(int jsonFileId, int wantedSlotInt, int offset);
    static std::string GetAdURL(int jsonFileId, int wantedSlotInt, int offset);
    static std::string GetAdPackageName(int jsonFileId, int wantedSlotInt, int offset);
    static void OnImpression(const std::string& packageName, bool isBackscreen);
    static void OnClick(const std::string& packageName, bool isBackscreen);

    // ---- the service
    // The feed server's address for each jsonUrls entry ("" when no feed server is set).
    std::vector<std::string> FeedAddresses() const;
    wf::Routine DownloadRURData(bool cachedDataLoaded);
    bool LoadRURData();
    void SaveRURData(bool forceSave);
    std::string EncodeRURData();  // "" when it failed (reported)
    AdvertList DecodeRURData(const std::string& rawBase64Data);
    void UpdateInstalledPackages();
    bool IsPackageInstalled(const std::string& packageName) const;
    void RefreshActiveAdSlots();
    void RefreshActiveAdSlots(int jsonFileId, AdvertList* customData = nullptr);
    void RandomizeAdSlots(int jsonFileId, AdvertList& data);
    // The character code of the advert a slot shows at `offset`, 0 when none.
    int GetSlotChar(int jsonFileId, int wantedSlotInt, int offset, AdvertList* customData = nullptr);
    void IncSlotChar(int jsonFileId, int wantedSlotInt, AdvertList* customData = nullptr);
    int GetUniqueUsableAdCount(int jsonFileId, int wantedSlotInt, AdvertList* customData = nullptr);
    wf::Routine DownloadAdTexture(int jsonFileId, int wantedSlotInt);

    AdSlotData* GetAdSlotData(int jsonFileId, int wantedSlotInt, AdvertList* customData = nullptr);
    AdData* GetAdDataByChar(int jsonFileId, int wantedSlotInt, int slotChar, AdvertList* customData = nullptr);
    // The advert chosen for `offset` (through GetSlotChar).
    AdData* GetAdData(int jsonFileId, int wantedSlotInt, int offset);
    int GetSlotIndex(int jsonFileId, int wantedSlotInt, AdvertList* customData = nullptr);
    int GetAdIndex(int jsonFileId, int wantedSlotInt, int slotChar, AdvertList* customData = nullptr);
    bool DoesSlotFileIdExist(int jsonFileId, AdvertList* customData = nullptr);
    bool DoesSlotIntExist(int jsonFileId, int wantedSlotInt, AdvertList* customData = nullptr);
    bool DoesSlotCharExist(int jsonFileId, int wantedSlotInt, int slotChar, AdvertList* customData = nullptr);
    static AdvertList DeepCopyAsJsonFileData(const AdvertList& data);
    static std::string ConvertToSecureProtocol(const std::string& inputURL);

    // ---- pieces of the feed processing, public for tests and fuzzing
    // Reads a feed reply; nothing (and `error` set to the report text) when it is unusable.
    static std::optional<nlohmann::json> ReadFeed(const std::string& body, std::string& error);
    // One feed entry; nothing (and `missing` set) when a field is missing or of the wrong type.
    static std::optional<JsonSlotData> ReadSlot(const nlohmann::json& entry, std::string& missing);
    static std::optional<int> SlotIntOf(const std::string& slotid);
    static std::optional<char> SlotCharOf(const std::string& slotid);
    static std::string PackageNameOf(const std::string& adurl);
    // The cached file's name: the parsed slot and letter and the image type from the address.
    static std::string FileNameFor(int slotInt, char slotChar, const std::string& imgurl);

    // The last problem reported (tests read it).
    std::string lastReport;

private:
    void Report(const std::string& message);
    void Note(const std::string& message) const;
    AdvertList& Data(AdvertList* customData) { return customData ? *customData : advertData; }
    std::string CacheFile(const std::string& fileName) const;
    // Makes room for `bytes` more in the image cache; false when it cannot be cached.
    bool MakeCacheRoom(size_t bytes, const std::string& keep);
    bool service_ = false;  // a feed server is configured
    bool cachedDataLoaded_ = false;
    bool started_ = false;
};
