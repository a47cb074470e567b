/*
 * Fetches advert lists from the configured feed server, chooses which advert each slot shows,
 * loads the images and hands image, link and package name to the elements on screen. Awake
 * restores the last list from the preferences, and Start launches DownloadRURData, which builds a
 * new list beside advertData and swaps it in only after each feed address was read. A refresh
 * moves a slot on and starts DownloadAdTexture, which fills advertTextures from a cache file or
 * the web and raises OnRURImageDownloaded. Coroutines share advertData and it may be replaced
 * while one waits, so a record has to be looked up again after a wait.
 */
#include "game/services/RUR_Manager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <nlohmann/json.hpp>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/render/Texture.h"
#include "engine/web/WebRequest.h"
#include "game/core/Config.h"
#include "game/services/GoogleAnalytics.h"
#include "game/services/ServiceSettings.h"

namespace fs = std::filesystem;
using nlohmann::json;

// ------------------------------------------------------------------ package lister

namespace PackageLister {
namespace {
// A static inside the function is built on first use, so SetProvider may be called before this
// file's other globals exist.
std::function<std::string(const std::string&)>& Provider() {
    static std::function<std::string(const std::string&)> p;
    return p;
}
}  // namespace
// With no provider set the list is empty, and UpdateInstalledPackages then finds no installed
// games.
std::string GetPackageList(const std::string& prefix) { return Provider() ? Provider()(prefix) : std::string(); }
void SetProvider(std::function<std::string(const std::string&)> provider) { Provider() = std::move(provider); }
}  // namespace PackageLister

namespace {

// SaveRURData writes and LoadRURData reads under this one key; a changed key leaves an already
// stored list unread.
constexpr const char* kCacheKey = "RURAdvertData";

// ---- Base64 for the cached record list (stored as text)
const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Takes three bytes at a time as 24 bits and writes them as four 6-bit digits. "Man" is 0x4D616E,
// which splits into 19, 22, 5 and 46 and gives "TWFu".
std::string Base64Encode(const std::string& in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts to uint8_t keep a byte above 127 from turning negative and spilling ones into
        // the higher bits.
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kB64[(v >> s) & 63];
    }
    // One or two bytes are left over. They fill the high end of the 24 bits and '=' stands for the
    // digits that carry nothing: "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < in.size()) {
        uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        if (i + 1 < in.size()) v |= uint32_t(uint8_t(in[i + 1])) << 8;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kB64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// The reverse of Base64Encode, and strict: line breaks, other alphabets and missing padding are
// refused with a text in error. An empty input is valid and gives an empty string.
std::optional<std::string> Base64Decode(const std::string& in, std::string& error) {
    if (in.size() % 4 != 0) {
        error = "length is not a multiple of 4";
        return std::nullopt;
    }
    std::string out;
    out.reserve(in.size() / 4 * 3);
    for (size_t i = 0; i < in.size(); i += 4) {
        uint32_t v = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = in[i + k];
            int d;
            // Padding counts only in the last two places of the last group. After one '=' any
            // other character is refused, so "TQ=A" fails while "TQ==" passes.
            if (c == '=' && i + 4 == in.size() && k >= 2) {
                d = 0;
                ++pad;
            } else if (pad) {
                error = "padding in the middle";
                return std::nullopt;
            } else {
                // The search covers exactly 64 characters, which leaves out the terminating zero
                // of kB64; a zero byte in the input is therefore an invalid character.
                const char* p = std::char_traits<char>::find(kB64, 64, c);
                if (!p) {
                    error = "invalid character";
                    return std::nullopt;
                }
                d = int(p - kB64);
            }
            v = v << 6 | uint32_t(d);
        }
        out += char((v >> 16) & 0xFF);
        // Each '=' takes one byte off the group: "TQ==" has pad 2 and yields one byte, "TWE=" has
        // pad 1 and yields two.
        if (pad < 2) out += char((v >> 8) & 0xFF);
        if (pad < 1) out += char(v & 0xFF);
    }
    return out;
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, hence the cast before the
    // call.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
std::string Trim(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    // Text of nothing but blanks has to return here, since there is no first character for substr
    // to start at.
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}
// The comma-terminated package list: trimmed, its last character dropped, split at commas.
std::vector<std::string> SplitPackages(const std::string& text) {
    std::string t = Trim(text);
    // Whatever the last character is, it goes. The text must therefore end in a comma: "a.b,c.d,"
    // gives "a.b" and "c.d", but without the final comma the second name would come out as "c.".
    if (!t.empty()) t.pop_back();
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= t.size()) {
        const size_t comma = t.find(',', start);
        const std::string part = t.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Two commas in a row, or an empty text, give no entry.
        if (!part.empty()) out.push_back(part);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Tells ConvertToSecureProtocol which links may stay on plain http.
bool IsLoopback(const std::string& url) {
    for (const char* p : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        const size_t n = std::char_traits<char>::length(p);
        // The character after the host must end it. Without this test a longer host name that
        // merely begins with "localhost" would pass too.
        if (url.compare(0, n, p) == 0 && (url.size() == n || url[n] == ':' || url[n] == '/')) return true;
    }
    return false;
}

// A cached file name as this manager writes them: "<digits><letter>[.<type>]".
bool IsOurFileName(const std::string& name) {
    // One to nine digits, one lowercase letter, then nothing or a dot with one to eight letters or
    // digits. "12b" and "12b.png" pass; "b.png", "12B.png" and "12b." do not. No path separator
    // gets through, which CacheFile relies on when it builds a path from the name. The limits
    // match what SlotIntOf and FileNameFor can produce.
    size_t i = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    if (i == 0 || i > 9 || i >= name.size() || name[i] < 'a' || name[i] > 'z') return false;
    ++i;
    if (i == name.size()) return true;
    // The length counted here includes the dot, so 2 to 9 means a type of one to eight characters.
    if (name[i] != '.' || name.size() - i < 2 || name.size() - i > 9) return false;
    for (++i; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// The key names are a contract with FromJson, which reads them with at() and gives up the whole
// list when one that it reads is absent.
json ToJson(const AdvertList& data) {
    json files = json::array();
    for (const AdJsonFileData& f : data) {
        json slots = json::array();
        for (const AdSlotData& s : f.slotInts) {
            json ads = json::array();
            for (const AdData& a : s.advert)
                ads.push_back({{"slotChar", int(a.slotChar)}, {"fileName", a.fileName},
                               {"isTextureFileCached", a.isTextureFileCached}, {"isTextureReady", a.isTextureReady},
                               {"isInstalled", a.isInstalled}, {"isSelf", a.isSelf}, {"isActive", a.isActive},
                               {"isDownloading", a.isDownloading}, {"lastUpdated", a.lastUpdated},
                               {"newUpdateTime", a.newUpdateTime}, {"imgUrl", a.imgUrl}, {"adUrl", a.adUrl},
                               {"packageName", a.packageName}, {"adTextureId", a.adTextureId}});
            slots.push_back({{"slotInt", s.slotInt}, {"lastSlotId", s.lastSlotId}, {"advert", std::move(ads)}});
        }
        files.push_back({{"slotInts", std::move(slots)}});
    }
    return files;
}

// Throws json exceptions on wrong types; drops records that could not have come from us.
AdvertList FromJson(const json& j) {
    // Caught in DecodeRURData together with the json exceptions, so the caller sees an empty list.
    if (!j.is_array()) throw std::runtime_error("the cached record list is not a list");
    AdvertList out;
    for (const json& f : j) {
        AdJsonFileData file;
        for (const json& s : f.at("slotInts")) {
            AdSlotData slot;
            slot.slotInt = s.at("slotInt").get<int>();
            slot.lastSlotId = s.at("lastSlotId").get<int>();
            // Slots count from 1, as the loops in RefreshActiveAdSlots and RandomizeAdSlots do; a
            // slot of 0 or less could not be reached by them.
            if (slot.slotInt <= 0) continue;
            for (const json& a : s.at("advert")) {
                AdData ad;
                const int c = a.at("slotChar").get<int>();
                ad.fileName = a.at("fileName").get<std::string>();
                // A value out of range drops just this advert, whereas a missing key or a wrong
                // type throws and discards the list.
                if (c < 'a' || c > 'z' || !IsOurFileName(ad.fileName)) continue;
                ad.slotChar = char16_t(c);
                ad.isTextureFileCached = a.at("isTextureFileCached").get<bool>();
                ad.isInstalled = a.at("isInstalled").get<bool>();
                ad.isSelf = a.at("isSelf").get<bool>();
                ad.isActive = a.at("isActive").get<bool>();
                ad.newUpdateTime = a.at("newUpdateTime").get<int64_t>();
                ad.imgUrl = a.at("imgUrl").get<std::string>();
                ad.adUrl = a.at("adUrl").get<std::string>();
                ad.packageName = a.at("packageName").get<std::string>();
                // What is in memory never comes from the store.
                ad.isTextureReady = ad.isDownloading = false;
                ad.lastUpdated = 0;
                ad.adTextureId = -1;
                slot.advert.push_back(std::move(ad));
            }
            // Adverts may have been dropped above, so the stored position is checked against what
            // is left: with lastSlotId 2 and three adverts cut to two, it goes back to 0. In a
            // slot without adverts only 0 is accepted.
            const int n = int(slot.advert.size());
            if (slot.lastSlotId < 0 || slot.lastSlotId >= std::max(1, n)) slot.lastSlotId = 0;
            file.slotInts.push_back(std::move(slot));
        }
        // The file is added even when it kept no slot, because its position in the list is the
        // jsonFileId that the elements ask for.
        out.push_back(std::move(file));
    }
    return out;
}

// The size is checked before the buffer is made, so an oversized file costs no memory. On failure
// the result is empty and error says why.
std::optional<std::vector<unsigned char>> ReadFile(const fs::path& p, size_t max, std::string& error) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    if (size > max) {
        error = "file larger than " + std::to_string(max) + " bytes";
        return std::nullopt;
    }
    std::ifstream in(p, std::ios::binary);
    std::vector<unsigned char> bytes(size);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
        error = "cannot read " + p.filename().string();
        return std::nullopt;
    }
    return bytes;
}

// Written beside and renamed into place: a crash never leaves half an image under the name.
bool WriteFile(const fs::path& p, const std::vector<unsigned char>& bytes, std::string& error) {
    // The temporary file lies in the same directory as the target, so the rename does not have to
    // cross file systems.
    const fs::path tmp = p.string() + ".part";
    {
        // The stream lives only in this inner block and is closed at its end, before the rename
        // moves the file.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()))) {
            error = "cannot write " + tmp.filename().string();
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    if (ec) {
        error = ec.message();
        // The message was copied out first, because this call overwrites ec.
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------ signals

void RUR_Manager::Signal::Remove(const void* owner) {
    // Drops each subscription of the owner, and does nothing if it has none, so OnDisable and
    // OnDestroy of an element can both call it.
    std::erase_if(subs_, [owner](const auto& s) { return s.first == owner; });
}

void RUR_Manager::Signal::Raise() {
    // A handler may subscribe or leave while this runs.
    auto copy = subs_;
    // The copy keeps the running function alive even if it removes its own owner. Before each call
    // the live list is asked whether the owner is still there, so a handler removed by an earlier
    // one is not run. One added during the loop waits for the next Raise.
    for (auto& [owner, fn] : copy)
        if (std::any_of(subs_.begin(), subs_.end(), [o = owner](const auto& s) { return s.first == o; })) fn();
}

// ------------------------------------------------------------------ lifecycle

void RUR_Manager::Awake() {
    // The first manager stays. A second one asks for its own destruction, and Start and
    // OnApplicationPause test Instance so that it does no work in the meantime.
    if (Instance && Instance != this) {
        wf::Destroy(this);
        return;
    }
    Instance = this;
    // Has to come before FeedAddresses is called, which builds the addresses from jsonUrls.
    if (platform == Platform::TV && !jsonUrls.empty()) jsonUrls[0] = "/ad/6.json";
    bundleId = Config::BundleID;
    appVersion = wf::Application::Version();
    // Only a configured feed server starts the service: no settings, no request. The cache is
    // read here, at creation, so that the first screen's refresh already finds its adverts.
    if (FeedAddresses().empty()) return;
    service_ = true;
    // LoadRURData is not even tried when useStorageCache is off. The result is kept for Start,
    // which passes it on to the download.
    cachedDataLoaded_ = useStorageCache && LoadRURData();
    // Must be done before DownloadRURData runs, since that marks each advert through
    // IsPackageInstalled.
    UpdateInstalledPackages();
}

void RUR_Manager::Start() {
    // service_ is set only by an Awake that found a feed address, and started_ keeps a second call
    // from launching another download.
    if (Instance != this || started_ || !service_) return;
    started_ = true;
    StartCoroutine(DownloadRURData(cachedDataLoaded_));
}

void RUR_Manager::Update() {
    // Counts down the delay set by SaveRURData(false) and writes at the step from 1 to 0. The idle
    // value -1 fails the first test, so nothing happens then.
    if (framesUntilRURSave > 0 && --framesUntilRURSave == 0) SaveRURData(true);
}

void RUR_Manager::OnApplicationPause(bool paused) {
    if (Instance != this) return;
    if (!paused) {
        // Back in the foreground: the next pause may save again.
        hasQuitForceSaveBeenCalled = false;
        return;
    }
    // Quitting also comes through here, so a pause followed directly by a quit writes the list
    // once.
    if (!hasQuitForceSaveBeenCalled) {
        hasQuitForceSaveBeenCalled = true;
        SaveRURData(true);
    }
}

void RUR_Manager::OnApplicationQuit() { OnApplicationPause(true); }

void RUR_Manager::OnDestroy() {
    // A surplus manager destroyed by Awake must not clear the pointer to the one in use.
    if (Instance == this) Instance = nullptr;
}

// ------------------------------------------------------------------ reports

void RUR_Manager::Report(const std::string& message) {
    // Unlike Note, which writes only with advancedLogging, a report is kept in lastReport, logged
    // as a warning and sent to analytics.
    lastReport = message;
    wf::Log::Warn("cross-promotion: {}", message);
    GoogleAnalytics::RURLogError(message, false);
}

void RUR_Manager::Note(const std::string& message) const {
    if (advancedLogging) wf::Log::Info("cross-promotion: {}", message);
}

void RUR_Manager::OnImpression(const std::string& packageName, bool isBackscreen) {
    // Static, as the elements call it without holding a manager; with no manager the view is not
    // counted. RUR_AdElement passes adOffset != 0, so offset 0 is counted as "(main)" and later
    // offsets as "(backscreen)".
    if (!Instance || !Instance->logAdImpressions) return;
    GoogleAnalytics::RURLogEvent("RUR Views", Instance->bundleId + " " + (isBackscreen ? "(backscreen)" : "(main)"),
                                 packageName, 0);
}

void RUR_Manager::OnClick(const std::string& packageName, bool isBackscreen) {
    if (!Instance || !Instance->logAdClicks) return;
    GoogleAnalytics::RURLogEvent("RUR Clicks", Instance->bundleId + " " + (isBackscreen ? "(backscreen)" : "(main)"),
                                 packageName, 0);
}

// ------------------------------------------------------------------ feed

std::vector<std::string> RUR_Manager::FeedAddresses() const {
    std::vector<std::string> out;
    auto base = ServiceSettings::ServerBase(ServiceSettings::FeedServer(), "feed server");
    if (!base) return out;
    for (const std::string& path : jsonUrls) {
        // A path must begin with one slash and hold no "//", so that appending it to the base
        // cannot bring in another protocol or host. "/ad/6.json" passes, "ad/6.json" does not.
        if (path.empty() || path[0] != '/' || path.find("//") != std::string::npos) {
            wf::Log::Error("cross-promotion: feed path \"{}\" is not a path on the feed server; skipped", path);
            continue;
        }
        // The position in this result becomes the jsonFileId in DownloadRURData, and a skipped
        // path takes no position: if the second of three is skipped, the third becomes file 1.
        out.push_back(*base + path);
    }
    return out;
}

std::optional<json> RUR_Manager::ReadFeed(const std::string& body, std::string& error) {
    // Tested before parsing, so that a server's error text is reported as such and not as invalid
    // JSON.
    if (body.find("There was an error") != std::string::npos) {
        error = "JSON download error! Serverside system error!";
        return std::nullopt;
    }
    if (body.empty()) {
        error = "JSON download error! Empty JSON!";
        return std::nullopt;
    }
    json j;
    try {
        j = json::parse(body);
    } catch (const json::exception& e) {
        error = std::string("JSON data invalid!") + e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "Temp advert data was null!";
        return std::nullopt;
    }
    // An empty slot list is an error too. DownloadRURData then stops and the adverts already held
    // stay in use, instead of being replaced by nothing.
    if (!j.contains("slots") || !j["slots"].is_array() || j["slots"].empty()) {
        error = "Temp advert data has no slots!";
        return std::nullopt;
    }
    return j;
}

// Reads all five fields before deciding, and returns nothing if one is absent or of the wrong
// type. The parameter missing names the first fault found.
std::optional<JsonSlotData> RUR_Manager::ReadSlot(const json& e, std::string& missing) {
    if (!e.is_object()) {
        missing = "entry is not an object";
        return std::nullopt;
    }
    JsonSlotData s;
    auto text = [&](const char* k, std::string& out) {
        if (!e.contains(k) || !e[k].is_string()) {
            if (missing.empty()) missing = std::string("\"") + k + "\" missing or not a text";
            return false;
        }
        out = e[k].get<std::string>();
        return true;
    };
    bool ok = text("slotid", s.slotid);
    // The parser keeps non-negative whole numbers as unsigned, so both kinds are handled. A value
    // above INT64_MAX is refused, because the cast to int64_t would turn it negative and upset the
    // time comparisons.
    if (e.contains("updatetime") && e["updatetime"].is_number_integer() &&
        (e["updatetime"].is_number_unsigned() ? e["updatetime"].get<uint64_t>() <= uint64_t(INT64_MAX) : true)) {
        s.updatetime = e["updatetime"].is_number_unsigned() ? int64_t(e["updatetime"].get<uint64_t>())
                                                           : e["updatetime"].get<int64_t>();
    } else {
        if (missing.empty()) missing = "\"updatetime\" missing or not a whole number";
        ok = false;
    }
    if (e.contains("active") && e["active"].is_boolean()) {
        s.active = e["active"].get<bool>();
    } else {
        if (missing.empty()) missing = "\"active\" missing or not true/false";
        ok = false;
    }
    // The call stands before "&& ok", so it runs even after an earlier field has failed.
    ok = text("adurl", s.adurl) && ok;
    ok = text("imgurl", s.imgurl) && ok;
    if (!ok) return std::nullopt;
    return s;
}

std::optional<int> RUR_Manager::SlotIntOf(const std::string& slotid) {
    // Digits are collected wherever they stand: "12b" gives 12 and "007a" gives 7.
    std::string digits;
    for (char c : slotid)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return std::nullopt;
    const size_t nz = digits.find_first_not_of('0');
    // Leading zeros do not count towards the limit of nine digits. The largest result, 999999999,
    // fits an int and also the digit limit of IsOurFileName.
    if (nz != std::string::npos && digits.size() - nz > 9) return std::nullopt;  // beyond an int
    return std::atoi(digits.c_str());
}

// Exactly one lowercase letter is accepted. "12b" gives 'b'; "12B" has none and "12ab" has two, so
// both give nothing. Digits and other characters are passed over.
std::optional<char> RUR_Manager::SlotCharOf(const std::string& slotid) {
    std::string letters;
    for (char c : slotid)
        if (c >= 'a' && c <= 'z') letters += c;
    if (letters.size() != 1) return std::nullopt;
    return letters[0];
}

// Takes what follows the first "id=" up to '&', '?' or a line end: "details?id=com.x.golf&hl=en"
// gives "com.x.golf". A link without "id=" gives an empty name.
std::string RUR_Manager::PackageNameOf(const std::string& adurl) {
    const size_t at = adurl.find("id=");
    if (at == std::string::npos) return "";
    const size_t start = at + 3;
    const size_t end = adurl.find_first_of("&?\n", start);
    return adurl.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string RUR_Manager::FileNameFor(int slotInt, char slotChar, const std::string& imgurl) {
    // Slot number and letter alone make the name unique within a feed; the type is added only when
    // it can be read from the link.
    std::string name = std::to_string(slotInt) + slotChar;
    const std::string marker = "/uploads/adverts/";
    const size_t m = imgurl.find(marker);
    if (m == std::string::npos) return name;
    // The search begins behind the marker, so dots in the host name are not taken for the start of
    // the type.
    const size_t dot = imgurl.find('.', m + marker.size());
    if (dot == std::string::npos) return name;
    std::string type;
    // Stops at the first character that is not a letter. For slot 3, letter 'b' and a link ending
    // in "pic.PNG?v=2", the letters P, N, G are lowered and the '?' ends the type, giving
    // "3b.png". At most eight letters are taken, the limit IsOurFileName checks.
    for (size_t i = dot + 1; i < imgurl.size() && type.size() < 8; ++i) {
        const char c = imgurl[i];
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        type += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return type.empty() ? name : name + "." + type;
}

// Builds the new list in newData and leaves advertData alone until the end. A failed request, a
// bad document or an unreadable slotid ends the whole run with co_return, so the previous adverts
// stay in place.
wf::Routine RUR_Manager::DownloadRURData(bool cachedDataLoaded) {
    co_await wf::NextFrame{};
    Note("RUR downloading data..");
    const std::vector<std::string> urls = FeedAddresses();
    AdvertList newData;
    std::vector<bool> needsRefresh;
    for (size_t f = 0; f < urls.size(); ++f) {
        // Without a cached list each feed is refreshed at the end. With one, a feed is refreshed
        // only if an entry below turns out new or changed.
        needsRefresh.push_back(!cachedDataLoaded);
        wf::WebRequest::Options o;
        o.timeoutSeconds = requestTimeoutSeconds;
        // At least 1, since a negative setting cast to size_t would become an enormous limit.
        o.maxBytes = size_t(std::max(1, maxFeedBytes));
        auto req = wf::WebRequest::Get(urls[f], o);
        co_await req->Wait();
        if (!req->ok()) {
            Report("JSON download error! " +
                   (req->error().empty() ? "HTTP " + std::to_string(req->status()) : req->error()));
            co_return;
        }
        std::string error;
        std::optional<json> doc = ReadFeed(req->text(), error);
        // The parsed document holds its own data, so the reply can be freed before the loop below,
        // which lasts a frame for each entry.
        req.reset();
        if (!doc) {
            Report(error);
            co_return;
        }
        while (newData.size() <= f) newData.emplace_back();
        bool needsRandomizing = false;
        const json& entries = (*doc)["slots"];
        for (const json& entry : entries) {
            std::string missing;
            std::optional<JsonSlotData> e = ReadSlot(entry, missing);
            if (!e) {
                // An incomplete entry is skipped and the rest of the feed still counts, unlike the
                // slotid failures below.
                Note("Missing slot parameter! " + missing);
                co_await wf::NextFrame{};
                continue;
            }
            const std::optional<int> slotInt = SlotIntOf(e->slotid);
            if (!slotInt) {
                Report("Failed to parse slot int from '" + e->slotid + "'");
                co_return;
            }
            const std::optional<char> slotChar = SlotCharOf(e->slotid);
            if (!slotChar) {
                Report("Failed to parse slot char from '" + e->slotid + "'");
                co_return;
            }
            // The feed lists adverts one by one; the slot record is created by the first entry
            // that names its number.
            if (!DoesSlotIntExist(int(f), *slotInt, &newData)) newData[f].slotInts.push_back({*slotInt, {}, 0});
            const int slotIndex = GetSlotIndex(int(f), *slotInt, &newData);
            if (slotIndex < 0) {
                Report("Failed to get slotDataIndex!");
                co_return;
            }
            // Taken after the push_back above, which may move the slots and would leave an earlier
            // reference dangling.
            AdSlotData& slot = newData[f].slotInts[size_t(slotIndex)];
            // Two entries with the same slotid share one record, and the later one overwrites the
            // earlier.
            if (!DoesSlotCharExist(int(f), *slotInt, *slotChar, &newData)) {
                AdData ad;
                ad.slotChar = char16_t(*slotChar);
                slot.advert.push_back(ad);
            }
            // A slot already known keeps its place in the rotation. One unknown slot is enough to
            // have RandomizeAdSlots draw new places for the feed.
            if (AdSlotData* live = GetAdSlotData(int(f), *slotInt)) slot.lastSlotId = live->lastSlotId;
            else needsRandomizing = true;
            const int adIndex = GetAdIndex(int(f), *slotInt, *slotChar, &newData);
            if (adIndex < 0) {
                Report("Failed to get slotAdIndex! Could not find " + std::to_string(*slotInt) + ", " + *slotChar);
                co_return;
            }
            AdData& ad = slot.advert[size_t(adIndex)];
            ad.packageName = PackageNameOf(e->adurl);
            ad.fileName = FileNameFor(*slotInt, *slotChar, e->imgurl);
            // The test for an empty bundleId is needed because an empty text is found in any name,
            // which would mark each advert as the game's own and hide them all.
            ad.isSelf = !bundleId.empty() && ad.packageName.find(bundleId) != std::string::npos;
            ad.isActive = e->active;
            ad.isInstalled = IsPackageInstalled(ad.packageName);
            ad.adUrl = e->adurl;
            ad.imgUrl = e->imgurl;
            // This points into the live list. It is used up before the next co_await, as the list
            // may be replaced during a wait.
            const AdData* old = GetAdDataByChar(int(f), *slotInt, *slotChar);
            // The texture and cache state carry over only when the file name is the same and the
            // stored time is not older. With a stored time of 200, an entry with 200 keeps its
            // image, while one with 201 sets needsRefresh for this feed.
            if (old && old->fileName == ad.fileName && old->newUpdateTime != 0 && old->newUpdateTime >= e->updatetime) {
                ad.adTextureId = old->adTextureId;
                ad.isTextureReady = old->isTextureReady;
                ad.lastUpdated = old->lastUpdated;
                ad.isTextureFileCached = old->isTextureFileCached;
                ad.isDownloading = old->isDownloading;
            } else {
                needsRefresh[f] = true;
            }
            ad.newUpdateTime = e->updatetime;
            // One entry per frame spreads the work, so a long feed does not hold up a single
            // frame.
            co_await wf::NextFrame{};
        }
        if (needsRandomizing) RandomizeAdSlots(int(f), newData);
    }
    // The swap. Pointers into the old list are invalid from here on, which is why
    // DownloadAdTexture finds its advert again after waiting.
    advertData = DeepCopyAsJsonFileData(newData);
    // Has to follow the swap, because the refresh moves and loads the slots of advertData.
    for (size_t f = 0; f < needsRefresh.size(); ++f)
        if (needsRefresh[f]) RefreshActiveAdSlots(int(f));
    SaveRURData(false);
    Note("RUR Done");
}

// ------------------------------------------------------------------ slots

void RUR_Manager::RandomizeAdSlots(int jsonFileId, AdvertList& data) {
    // Walks the slots from 1 and ends at the first missing number: with slots 1, 2 and 4, slot 4
    // is left as it is.
    for (int s = 1; AdSlotData* slot = GetAdSlotData(jsonFileId, s, &data); ++s) {
        const int n = int(slot->advert.size());
        slot->lastSlotId = n > 1 ? wf::Random::Range(0, n - 1) : 0;
    }
}

void RUR_Manager::RefreshActiveAdSlots() {
    for (int f = 0; f < int(advertData.size()); ++f) RefreshActiveAdSlots(f);
}

void RUR_Manager::RefreshActiveAdSlots(int jsonFileId, AdvertList* customData) {
    // As above, slot numbers must run from 1 without a gap to be reached. Each slot found moves on
    // and starts its own image download.
    for (int s = 1; DoesSlotIntExist(jsonFileId, s, customData); ++s) IncSlotChar(jsonFileId, s, customData);
}

// Returns the letter code of the advert that stands offset places after the next one in the
// rotation, or 0 if there is none. Adverts are found by letter, slotIdDecimalOffset plus a
// position from 0 to n - 1, so the letters of a slot should follow one another.
int RUR_Manager::GetSlotChar(int jsonFileId, int wantedSlotInt, int offset, AdvertList* customData) {
    AdSlotData* slot = GetAdSlotData(jsonFileId, wantedSlotInt, customData);
    if (!slot || slot->advert.empty()) return 0;
    const int n = int(slot->advert.size());
    const int L = slot->lastSlotId;
    int i = 0;
    // For custom data or a negative offset nothing is skipped: i stays 0 and the result is simply
    // offset + 1 places after lastSlotId.
    if (!customData && offset >= 0) {
        std::vector<std::string> chosen;
        // The variable o numbers the picks and i the adverts skipped. i is not reset between
        // picks, so a later pick goes on from where the earlier one stopped, and 2 * n skips end
        // the search even if no advert fits.
        for (int o = 1; o <= offset + 1 && i < 2 * n; ++o) {
            while (i < 2 * n) {
                const int k = std::abs(o + i + L) % n;
                const AdData* ad = GetAdDataByChar(jsonFileId, wantedSlotInt, slotIdDecimalOffset + k);
                // The game's own, inactive and already chosen adverts are passed over. Installed
                // games are refused only while i <= n, so they serve as a fallback: with two
                // adverts, both installed, and lastSlotId 0, the tries i = 0, 1, 2 fail and i = 3
                // takes position 0.
                const bool usable = ad && !ad->isSelf && ad->isActive &&
                                    std::find(chosen.begin(), chosen.end(), ad->packageName) == chosen.end() &&
                                    !(i <= n && ad->isInstalled);
                if (usable) {
                    chosen.push_back(ad->packageName);
                    break;
                }
                ++i;
            }
        }
    }
    // The same sum as k for the last pick, where o is offset + 1. With three adverts, lastSlotId
    // 0, offset 0 and position 1 unusable, i ends at 1 and the result is position (0 + 1 + 0 + 1)
    // % 3 = 2.
    const int idx = (offset + i + L + 1) % n;
    // Too few different adverts for this offset: with one usable advert, offset 3 and idx 0, the
    // second test gives -2 and the answer is 0, which no advert has as its letter.
    if (GetUniqueUsableAdCount(jsonFileId, wantedSlotInt, customData) < offset && idx - offset + 1 < 0) return 0;
    return slotIdDecimalOffset + idx;
}

int RUR_Manager::GetUniqueUsableAdCount(int jsonFileId, int wantedSlotInt, AdvertList* customData) {
    AdSlotData* slot = GetAdSlotData(jsonFileId, wantedSlotInt, customData);
    if (!slot) return 0;
    std::vector<std::string> names;
    // Adverts for the same package count once. Installed games are counted as well, because
    // GetSlotChar falls back on them.
    for (const AdData& a : slot->advert)
        if (!a.isSelf && a.isActive && std::find(names.begin(), names.end(), a.packageName) == names.end())
            names.push_back(a.packageName);
    return int(names.size());
}

void RUR_Manager::IncSlotChar(int jsonFileId, int wantedSlotInt, AdvertList* customData) {
    AdSlotData* slot = GetAdSlotData(jsonFileId, wantedSlotInt, customData);
    if (!slot || std::find(blacklistedSlots.begin(), blacklistedSlots.end(), wantedSlotInt) != blacklistedSlots.end()) {
        Note("Refresh failed, blacklisted? Slot " + std::to_string(wantedSlotInt));
        return;
    }
    // Only the live list moves on. With three usable adverts and lastSlotId 0, the slot goes to 1,
    // and offset 0 then shows position 2, the one after it.
    if (!customData) {
        slot->lastSlotId = GetSlotChar(jsonFileId, wantedSlotInt, 0) - slotIdDecimalOffset;
        Note(std::string("Last char was ") + char(slotIdDecimalOffset + slot->lastSlotId));
    }
    // Started after lastSlotId has changed, so the coroutine loads the adverts that the elements
    // will now ask for.
    StartCoroutine(DownloadAdTexture(jsonFileId, wantedSlotInt));
}

void RUR_Manager::RefreshBanners(int jsonFileId, int wantedSlotInt, bool forceChangeActive, AdvertList* customData) {
    if (!Instance) return;
    Instance->IncSlotChar(jsonFileId, wantedSlotInt, customData);
    // The new image may still be loading at this point. Elements that find it not ready keep their
    // old picture and try again at OnRURImageDownloaded.
    if (forceChangeActive) OnForceChangeWanted.Raise();
}

// ------------------------------------------------------------------ images

std::string RUR_Manager::CacheFile(const std::string& fileName) const {
    const std::string& dir = wf::Application::PersistentDataPath();
    // Callers must test for the empty result: it means there is no storage directory, or the name
    // is not one of ours.
    if (dir.empty() || !IsOurFileName(fileName)) return "";
    return (fs::path(dir) / ("RUR_" + fileName)).string();
}

// Deletes cached images until bytes more fit under maxCacheBytes, and returns whether they do. The
// name in keep is the file about to be written.
bool RUR_Manager::MakeCacheRoom(size_t bytes, const std::string& keep) {
    // An image larger than the whole limit is refused before anything is deleted for it. A limit
    // of 0 or less refuses each image that has bytes.
    if (bytes > size_t(std::max(0, maxCacheBytes))) return false;
    const std::string& dir = wf::Application::PersistentDataPath();
    struct Entry {
        fs::path path;
        std::string name;
        uintmax_t size;
        fs::file_time_type time;
        bool used;
    };
    std::vector<Entry> files;
    uintmax_t total = 0;
    std::error_code ec;
    // If the directory cannot be opened, ec is set and the loop simply does not run.
    for (const auto& de : fs::directory_iterator(dir, ec)) {
        const std::string fn = de.path().filename().string();
        // Files without the prefix belong to others in this directory and are neither counted nor
        // deleted. A ".part" file left by an interrupted write does have it, matches no advert and
        // so is among the first to go.
        if (fn.rfind("RUR_", 0) != 0 || !de.is_regular_file(ec)) continue;
        const std::string name = fn.substr(4);
        if (name == keep) continue;  // about to be replaced
        bool used = false;
        for (const auto& f : advertData)
            for (const auto& s : f.slotInts)
                for (const auto& a : s.advert) used = used || (a.fileName == name && a.isTextureFileCached);
        const uintmax_t size = de.file_size(ec);
        files.push_back({de.path(), name, ec ? 0 : size, de.last_write_time(ec), used});
        total += ec ? 0 : size;
    }
    // Files no advert uses go first, then the oldest.
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) {
        return a.used != b.used ? !a.used : a.time < b.time;
    });
    for (const Entry& e : files) {
        // Stops as soon as the new file fits. With a limit of 100, 90 in use and 30 to come,
        // deleting 15 leaves 75 + 30 = 105, still too much; deleting 10 more gives 95 and ends the
        // loop.
        if (total + bytes <= uintmax_t(maxCacheBytes)) break;
        fs::remove(e.path, ec);
        total -= e.size;
        // The records have to follow the deletion, or DownloadAdTexture would look for the file on
        // disk and report it missing.
        for (auto& f : advertData)
            for (auto& s : f.slotInts)
                for (auto& a : s.advert)
                    if (a.fileName == e.name) a.isTextureFileCached = false;  // kept in memory if loaded
        Note("cache full: removed RUR_" + e.name);
    }
    return total + bytes <= uintmax_t(maxCacheBytes);
}

wf::Routine RUR_Manager::DownloadAdTexture(int jsonFileId, int wantedSlotInt) {
    co_await wf::NextFrame{};
    // Only slot 1 loads ahead. As the loop includes last, a maxAdsToPreload of 2 loads offsets 0,
    // 1 and 2; other slots load just offset 0.
    const int last = wantedSlotInt == 1 ? maxAdsToPreload : 0;
    for (int i = 0; i <= last; ++i) {
        // Looked up in each round, because the wait at the end of the loop may have seen the list
        // replaced.
        AdSlotData* slot = GetAdSlotData(jsonFileId, wantedSlotInt);
        if (!slot || i >= int(slot->advert.size())) break;
        const int ch = GetSlotChar(jsonFileId, wantedSlotInt, i);
        AdData* ad = GetAdDataByChar(jsonFileId, wantedSlotInt, ch);
        // Nothing to load for this offset, or another coroutine is already loading it;
        // isDownloading keeps one advert from being fetched twice.
        if (!ad || ad->isDownloading) {
            co_await wf::NextFrame{};
            continue;
        }
        // Loads when no texture is in memory or the feed has a newer time than the one loaded. The
        // game's own and inactive adverts are not loaded, though the signal below is still raised.
        if ((!ad->isTextureReady || ad->lastUpdated < ad->newUpdateTime) && !ad->isSelf && ad->isActive) {
            ad->isDownloading = true;
            ad->lastUpdated = ad->newUpdateTime;
            // Copied because the record may be gone after the request; the name is compared again
            // then.
            const std::string fileName = ad->fileName;
            const std::string file = CacheFile(fileName);
            if (ad->isTextureFileCached) {
                std::error_code ec;
                // The flag came from the preferences while the file lies on disk, so the two can
                // disagree. Clearing the flag makes the next refresh use the web.
                if (file.empty() || !fs::exists(file, ec)) {
                    Report("Saved cached image was missing!");
                    ad->isTextureFileCached = false;
                    ad->isDownloading = false;  // fetched again at the next refresh
                    SaveRURData(false);
                    co_return;
                }
                std::string error;
                auto bytes = ReadFile(file, size_t(std::max(1, maxImageBytes)), error);
                auto tex = bytes ? wf::Texture::FromMemory(bytes->data(), bytes->size(), "RUR_" + fileName) : nullptr;
                if (!tex) {
                    Report("Failed to load cached file! " + (bytes ? std::string("not an image") : error));
                    // A file that cannot be read or decoded is deleted along with its flag,
                    // otherwise each later refresh would fail on it again.
                    fs::remove(file, ec);
                    ad->isTextureFileCached = false;
                    ad->isDownloading = false;
                    SaveRURData(false);
                    co_return;
                }
                // Textures are only appended, so the adTextureId of other adverts, an index into
                // this vector, stays valid.
                advertTextures.push_back(tex);
                ad->adTextureId = int(advertTextures.size()) - 1;
                ad->isTextureReady = true;
                ad->isDownloading = false;
            } else {
                wf::WebRequest::Options o;
                o.timeoutSeconds = requestTimeoutSeconds;
                o.maxBytes = size_t(std::max(1, maxImageBytes));
                auto req = wf::WebRequest::Get(ConvertToSecureProtocol(ad->imgUrl), o);
                co_await req->Wait();
                // The feed may have been replaced while waiting: find the advert again.
                ad = GetAdDataByChar(jsonFileId, wantedSlotInt, ch);
                // The same slot and letter may now stand for another image, for example "3b.jpg"
                // instead of "3b.png"; this result would then not belong to it.
                if (!ad || ad->fileName != fileName) co_return;
                // Captures ad by reference, so it clears the flag on the record just found again
                // and not on the one from before the wait.
                auto fail = [&](const std::string& why) {
                    Report(why);
                    ad->isDownloading = false;  // tried again at the next refresh
                };
                if (!req->ok()) {
                    fail("Image download error! " +
                         (req->error().empty() ? "HTTP " + std::to_string(req->status()) : req->error()));
                    co_return;
                }
                const std::vector<unsigned char>& bytes = req->bytes();
                // An error text can arrive with a successful status, so the body is searched as
                // well.
                if (req->text().find("There was an error") != std::string::npos) {
                    fail("Image download error! Serverside system error!");
                    co_return;
                }
                if (bytes.empty()) {
                    fail("Image download error! Empty result!");
                    co_return;
                }
                auto tex = wf::Texture::FromMemory(bytes.data(), bytes.size(), "RUR_" + fileName);
                if (!tex) {
                    fail("Image download error! Not an image!");
                    co_return;
                }
                advertTextures.push_back(tex);
                const int texId = int(advertTextures.size()) - 1;
                // The disk copy is optional: with no room, no directory or a failed write, the
                // texture in memory is still used below.
                if (!file.empty() && MakeCacheRoom(bytes.size(), fileName)) {
                    std::string error;
                    if (!WriteFile(file, bytes, error)) {
                        Report("Failed to create cache file! " + error);
                    } else {
                        ad = GetAdDataByChar(jsonFileId, wantedSlotInt, ch);  // the room making may not move it, but be sure
                        if (ad) ad->isTextureFileCached = true;
                        SaveRURData(false);
                    }
                }
                if (!ad) co_return;
                ad->isDownloading = false;
                ad->isTextureReady = true;
                ad->adTextureId = texId;
            }
        }
        // Reached also when the texture was already loaded. Elements that still lack a picture
        // call SetUp in response.
        OnRURImageDownloaded.Raise();
        co_await wf::NextFrame{};
    }
}

// Asks GetAdData anew at each call, so the answer follows the slot's current place in the
// rotation. The range test covers records whose adTextureId is still -1.
bool RUR_Manager::IsAdReady(int jsonFileId, int wantedSlotInt, int offset) {
    if (!Instance) return false;
    const AdData* ad = Instance->GetAdData(jsonFileId, wantedSlotInt, offset);
    return ad && ad->isTextureReady && ad->adTextureId >= 0 && ad->adTextureId < int(Instance->advertTextures.size());
}

std::shared_ptr<wf::Texture> RUR_Manager::GetAdTexture(int jsonFileId, int wantedSlotInt, int offset) {
    if (!IsAdReady(jsonFileId, wantedSlotInt, offset)) return nullptr;
    // No null test is needed: IsAdReady has just found the same record, and nothing waits in
    // between.
    return Instance->advertTextures[size_t(Instance->GetAdData(jsonFileId, wantedSlotInt, offset)->adTextureId)];
}

std::string RUR_Manager::GetAdURL(int jsonFileId, int wantedSlotInt, int offset) {
    // Needs only a record, not a loaded image, so an element should ask IsAdReady first, as SetUp
    // does.
    const AdData* ad = Instance ? Instance->GetAdData(jsonFileId, wantedSlotInt, offset) : nullptr;
    return ad ? ad->adUrl : "";
}

std::string RUR_Manager::GetAdPackageName(int jsonFileId, int wantedSlotInt, int offset) {
    const AdData* ad = Instance ? Instance->GetAdData(jsonFileId, wantedSlotInt, offset) : nullptr;
    return ad ? ad->packageName : "";
}

// ------------------------------------------------------------------ installed games

void RUR_Manager::UpdateInstalledPackages() {
    installedApps.clear();
    const std::string p = PackageLister::GetPackageList("com.tallow.");
    const std::string q = PackageLister::GetPackageList("com.bramblegames.");
    // The two lists are joined as text, so the first must end in a comma or its last name would
    // run into the first name of the second. A first list of two characters or fewer is left out.
    const std::string text = (p.size() > 2 ? p : std::string()) + q;
    if (text.empty()) {
        Note("Filtered package list was empty!");
    } else {
        for (const std::string& part : SplitPackages(text)) {
            // Stored in lower case, because IsPackageInstalled lowers the advert's name before
            // comparing.
            const std::string name = Lower(Trim(part));
            if (!name.empty()) installedApps.push_back(name);
        }
        if (installedApps.empty()) Note("No other installed packages found matching filter!");
    }
    // The totals are sent once; the flag is saved at once so that later starts skip them.
    if (wf::Prefs::GetInt("RURTotalGamesLogged", 0) != 1) {
        GoogleAnalytics::RURLogEvent("Total GameTallow games installed", std::to_string(SplitPackages(p).size()), "", 0);
        GoogleAnalytics::RURLogEvent("Total Bramble games installed", std::to_string(SplitPackages(q).size()), "", 0);
        wf::Prefs::SetInt("RURTotalGamesLogged", 1);
        wf::Prefs::Save();
    }
}

bool RUR_Manager::IsPackageInstalled(const std::string& packageName) const {
    const std::string name = Lower(packageName);
    // An installed name counts when it occurs anywhere in the advert's package name, so
    // "com.x.golf" also matches an advert for "com.x.golf.pro". Empty entries are ruled out
    // because they would match everything.
    return std::any_of(installedApps.begin(), installedApps.end(),
                       [&](const std::string& app) { return !app.empty() && name.find(app) != std::string::npos; });
}

// ------------------------------------------------------------------ cache

void RUR_Manager::SaveRURData(bool forceSave) {
    if (!forceSave) {
        // Each new request sets the count back to 15, so several changes close together end in one
        // write, made by Update.
        framesUntilRURSave = 15;
        return;
    }
    framesUntilRURSave = -1;
    // An empty list is not written, so the one stored earlier stays.
    if (advertData.empty()) return;
    const std::string encoded = EncodeRURData();
    if (encoded.empty()) return;
    wf::Prefs::SetString(kCacheKey, encoded);
    wf::Prefs::Save();
}

std::string RUR_Manager::EncodeRURData() {
    // Works on a copy, since clearing the texture state in advertData itself would blank the
    // running game's adverts.
    AdvertList copy = DeepCopyAsJsonFileData(advertData);
    for (auto& f : copy)
        for (auto& s : f.slotInts)
            for (auto& a : s.advert) {
                a.adTextureId = -1;
                a.isTextureReady = false;
                a.isDownloading = false;
                a.lastUpdated = 0;
            }
    std::string text;
    try {
        // With the replace handler, bytes that are not valid UTF-8 are substituted; by default
        // dump would throw and nothing would be saved.
        text = ToJson(copy).dump(-1, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        Report(std::string("Encode RUR Fail! ") + e.what());
        return "";
    }
    return Base64Encode(text);
}

// Damaged data is reported and gives an empty list. LoadRURData then returns false, and the game
// goes on as if nothing had been cached.
AdvertList RUR_Manager::DecodeRURData(const std::string& rawBase64Data) {
    std::string error;
    std::optional<std::string> text = Base64Decode(rawBase64Data, error);
    if (!text) {
        Report("Corrupt RUR Data! " + error);
        return {};
    }
    try {
        return FromJson(json::parse(*text));
    } catch (const std::exception& e) {
        Report(std::string("Decode Fail! ") + e.what());
        return {};
    }
}

bool RUR_Manager::LoadRURData() {
    const std::string raw = wf::Prefs::GetString(kCacheKey, "");
    if (raw.empty()) return false;
    advertData = DecodeRURData(raw);
    return !advertData.empty();
}

// ------------------------------------------------------------------ lookups

AdSlotData* RUR_Manager::GetAdSlotData(int jsonFileId, int wantedSlotInt, AdvertList* customData) {
    const int i = GetSlotIndex(jsonFileId, wantedSlotInt, customData);
    // Points into the list itself, so it holds only until that list is replaced or gains a slot.
    return i < 0 ? nullptr : &Data(customData)[size_t(jsonFileId)].slotInts[size_t(i)];
}

AdData* RUR_Manager::GetAdDataByChar(int jsonFileId, int wantedSlotInt, int slotChar, AdvertList* customData) {
    AdSlotData* slot = GetAdSlotData(jsonFileId, wantedSlotInt, customData);
    const int i = GetAdIndex(jsonFileId, wantedSlotInt, slotChar, customData);
    // The index alone would do as a test, as GetAdIndex returns -1 for a missing slot too.
    return slot && i >= 0 ? &slot->advert[size_t(i)] : nullptr;
}

AdData* RUR_Manager::GetAdData(int jsonFileId, int wantedSlotInt, int offset) {
    if (!DoesSlotIntExist(jsonFileId, wantedSlotInt)) return nullptr;
    // When GetSlotChar has no advert it returns 0, which matches no letter from 'a' to 'z', so the
    // result is null.
    return GetAdDataByChar(jsonFileId, wantedSlotInt, GetSlotChar(jsonFileId, wantedSlotInt, offset));
}

int RUR_Manager::GetSlotIndex(int jsonFileId, int wantedSlotInt, AdvertList* customData) {
    // The file number is checked before it is used as an index; an unknown file and an unknown
    // slot both give -1.
    if (!DoesSlotFileIdExist(jsonFileId, customData)) return -1;
    const auto& slots = Data(customData)[size_t(jsonFileId)].slotInts;
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].slotInt == wantedSlotInt) return int(i);
    return -1;
}

int RUR_Manager::GetAdIndex(int jsonFileId, int wantedSlotInt, int slotChar, AdvertList* customData) {
    AdSlotData* slot = GetAdSlotData(jsonFileId, wantedSlotInt, customData);
    if (!slot) return -1;
    for (size_t i = 0; i < slot->advert.size(); ++i)
        if (int(slot->advert[i].slotChar) == slotChar) return int(i);
    return -1;
}

bool RUR_Manager::DoesSlotFileIdExist(int jsonFileId, AdvertList* customData) {
    return jsonFileId >= 0 && jsonFileId < int(Data(customData).size());
}
bool RUR_Manager::DoesSlotIntExist(int jsonFileId, int wantedSlotInt, AdvertList* customData) {
    return GetSlotIndex(jsonFileId, wantedSlotInt, customData) >= 0;
}
bool RUR_Manager::DoesSlotCharExist(int jsonFileId, int wantedSlotInt, int slotChar, AdvertList* customData) {
    return GetAdIndex(jsonFileId, wantedSlotInt, slotChar, customData) >= 0;
}

AdvertList RUR_Manager::DeepCopyAsJsonFileData(const AdvertList& data) {
    AdvertList copy = data;
    for (auto& f : copy)
        for (auto& s : f.slotInts)
            for (auto& a : s.advert) {
                // More than a plain copy: links leave here on https. Both the list put into use
                // and the one written to the preferences pass through this.
                a.imgUrl = ConvertToSecureProtocol(a.imgUrl);
                a.adUrl = ConvertToSecureProtocol(a.adUrl);
            }
    return copy;
}

std::string RUR_Manager::ConvertToSecureProtocol(const std::string& inputURL) {
    // A server on this machine (a local test server) speaks plain http only.
    if (inputURL.find("https://") != std::string::npos || IsLoopback(inputURL)) return inputURL;
    std::string out = inputURL;
    // The replacement is eight characters long, so the search resumes just behind it.
    for (size_t at = out.find("http://"); at != std::string::npos; at = out.find("http://", at + 8))
        out.replace(at, 7, "https://");
    return out;
}

void RUR_Manager::Reflect(wf::TypeBuilder<RUR_Manager>& t) {
    // Only settings are listed here. Running state such as advertData, lastReport and
    // framesUntilRURSave is left out.
    t.Field("platform", &RUR_Manager::platform).Field("jsonUrls", &RUR_Manager::jsonUrls).Field("slotIdDecimalOffset", &RUR_Manager::slotIdDecimalOffset);
    t.Field("useStorageCache", &RUR_Manager::useStorageCache).Field("advancedLogging", &RUR_Manager::advancedLogging);
    t.Field("maxAdsToPreload", &RUR_Manager::maxAdsToPreload).Field("logAdImpressions", &RUR_Manager::logAdImpressions);
    t.Field("logAdClicks", &RUR_Manager::logAdClicks).Field("blacklistedSlots", &RUR_Manager::blacklistedSlots);
    t.Field("maxFeedBytes", &RUR_Manager::maxFeedBytes).Field("maxImageBytes", &RUR_Manager::maxImageBytes);
    t.Field("maxCacheBytes", &RUR_Manager::maxCacheBytes).Field("requestTimeoutSeconds", &RUR_Manager::requestTimeoutSeconds);
}

WF_COMPONENT(RUR_Manager)
