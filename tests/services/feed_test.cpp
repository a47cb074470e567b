// The cross-promotion feed against a local server: parsing, rotation, skipping, the image
// cache, the advert elements and hostile replies.
#include <fstream>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/gui/UI.h"
#include "engine/web/WebRequest.h"
#include "fixture.h"
#include "game/services/RUR_Handler.h"
#include "game/services/RUR_HandlerCanvas.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// Serves the feed at /ad/1.json and an image for every /uploads/adverts/ path.
std::function<std::string(const std::string&)> Serve(const std::string* feed, const std::string* image = nullptr) {
    // Holds pointers, not copies, so a test can fill or replace the feed text after the server has
    // started. Entry needs the server's address to build image links, hence the order in the
    // tests: declare the string, start the server, then assign the feed. Declaring the string
    // first also means it outlives the server that reads it.
    return [feed, image](const std::string& path) {
        if (path == "/ad/1.json") return Http(200, *feed);
        if (path.rfind("/uploads/adverts/", 0) == 0) return Http(200, image ? *image : Png());
        return Http(404, "no");
    };
}

// Turns the slot's current position into its letter by adding lastSlotId to slotIdDecimalOffset.
// Gives "?" when the first container lacks the slot, and at(0) throws while no feed is loaded, so
// wait for advertData first.
std::string Letter(const RUR_Manager& m, int slot) {
    for (const auto& s : m.advertData.at(0).slotInts)
        if (s.slotInt == slot) return std::string(1, char(m.slotIdDecimalOffset + s.lastSlotId));
    return "?";
}

// Dereferences the lookup without a check, so call it only once the feed is in and for a slot
// known to exist.
AdSlotData& Slot(RUR_Manager& m, int slot) { return *m.GetAdSlotData(0, slot); }

// Counts only files starting with "RUR_", the prefix of the image cache, so anything else written
// to the data folder does not disturb the total.
uintmax_t CacheBytes(const fs::path& dir) {
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("RUR_", 0) == 0) total += e.file_size();
    return total;
}
}  // namespace

using Feed_ = ServicesFixture;

TEST_F(Feed_, ParsedIntoRecordsSkippingThisGameAndInstalledOnes) {
    std::string feed;
    LoopbackServer server(Serve(&feed), 64);
    // The case of the package names matters here: 1b is installed under a differently cased name,
    // while 1c and 1d share this game's publisher prefix without being this game.
    feed = Feed({Entry(server, "1a", Config::BundleID), Entry(server, "1b", "com.tallow.Installed"),
                 Entry(server, "1c", "com.bramblegames.cars"), Entry(server, "1d", "com.bramblegames.boats", 7),
                 Entry(server, "2a", "com.tallow.farm"), Entry(server, "2b", "com.tallow.off", 1, false),
                 // a wrong type is a missing field: that entry alone is skipped
                 {{"slotid", "2c"}, {"updatetime", "soon"}, {"active", true}, {"adurl", "x"}, {"imgurl", "y"}}});
    // The returned list ends in a comma and a blank, and the two names expected in installedApps
    // show that blank items are dropped. Prefixes other than com.tallow. find nothing.
    PackageLister::SetProvider([](const std::string& prefix) {
        return prefix == "com.tallow." ? std::string("com.tallow.installed,com.tallow.other, ") : std::string();
    });
    ServiceSettings::SetFeedServerForTests(server.base());
    RUR_Manager* m = StartManager();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return !m->advertData.empty(); })) << m->lastReport;
    EXPECT_EQ(m->installedApps, (std::vector<std::string>{"com.tallow.installed", "com.tallow.other"}));

    // Records are kept even when they cannot be shown: slot 1 still holds this game (1a) and the
    // installed one (1b), and slot 2 holds the inactive 2b. Just 2c, whose stamp is the text
    // "soon", is missing.
    ASSERT_EQ(Slot(*m, 1).advert.size(), 4u);
    ASSERT_EQ(Slot(*m, 2).advert.size(), 2u);
    const AdData* a = m->GetAdDataByChar(0, 1, 'a');
    const AdData* b = m->GetAdDataByChar(0, 1, 'b');
    const AdData* d = m->GetAdDataByChar(0, 1, 'd');
    ASSERT_TRUE(a && b && d);
    EXPECT_TRUE(a->isSelf);
    EXPECT_FALSE(b->isSelf);
    EXPECT_TRUE(b->isInstalled);  // com.tallow.installed is inside com.tallow.Installed, whatever the case
    EXPECT_FALSE(d->isInstalled);
    EXPECT_EQ(d->packageName, "com.bramblegames.boats");
    EXPECT_EQ(d->fileName, "1d.png");
    EXPECT_EQ(d->newUpdateTime, 7);
    EXPECT_FALSE(m->GetAdDataByChar(0, 2, 'b')->isActive);
    EXPECT_FALSE(m->DoesSlotCharExist(0, 2, 'c'));

    // Choosing: c and d first, the installed b once they are taken, this game's own never.
    Slot(*m, 1).lastSlotId = 0;
    EXPECT_EQ(m->GetSlotChar(0, 1, 0), 'c');
    EXPECT_EQ(m->GetSlotChar(0, 1, 1), 'd');
    EXPECT_EQ(m->GetSlotChar(0, 1, 2), 'b');
    // Three of the four records count: c, d and the installed b, which remains usable as a
    // fallback. This game's own advert is the one left out.
    EXPECT_EQ(m->GetUniqueUsableAdCount(0, 1), 3);

    // Rotation: every refresh moves slot 1 on, between the two adverts not installed.
    std::set<std::string> shown;
    std::string last = Letter(*m, 1);
    // With c and d as the two candidates, each refresh has to land on the other one. Six rounds
    // show that the rotation wraps round and that b does not slip in while something not installed
    // is available.
    for (int i = 0; i < 6; ++i) {
        RUR_Manager::RefreshBanners(0, 1);
        EXPECT_NE(Letter(*m, 1), last);
        last = Letter(*m, 1);
        shown.insert(last);
    }
    EXPECT_EQ(shown, (std::set<std::string>{"c", "d"}));
    // Gives the image requests time to arrive before they are counted. The result is not asserted
    // here, because the counts below decide.
    FramesUntil([&] { return RUR_Manager::IsAdReady(0, 1, 0) && RUR_Manager::IsAdReady(0, 1, 1); });
    EXPECT_EQ(server.count("/uploads/adverts/1a"), 0);  // this game's own image is never fetched
    // Past the usable ones the choice may land on this game's own advert, which never shows.
    for (int offset = 0; offset < 8; ++offset) {
        // Offsets run to 7 although the slot has four records, so this also covers offsets beyond
        // its end; a null advert is accepted.
        const AdData* ad = m->GetAdData(0, 1, offset);
        if (ad && ad->isSelf) {
            EXPECT_FALSE(RUR_Manager::IsAdReady(0, 1, offset)) << offset;
        }
    }
    EXPECT_GE(server.count("/uploads/adverts/1c"), 1);
    EXPECT_GE(server.count("/uploads/adverts/1d"), 1);
}

TEST_F(Feed_, BlacklistedSlotNeverMovesNorLoadsAndSlotOnePreloadsAhead) {
    std::string feed;
    LoopbackServer server(Serve(&feed), 64);
    std::vector<json> entries;
    // Slot 1 gets six adverts (a to f), more than the four expected to load, so the exact count
    // below can tell limited preloading from loading the whole slot. Slots 2 and 3 get three each.
    for (char c = 'a'; c <= 'f'; ++c) entries.push_back(Entry(server, std::string("1") + c, std::string("com.tallow.g") + c));
    for (char c = 'a'; c <= 'c'; ++c) entries.push_back(Entry(server, std::string("2") + c, std::string("com.tallow.h") + c));
    for (char c = 'a'; c <= 'c'; ++c) entries.push_back(Entry(server, std::string("3") + c, std::string("com.tallow.k") + c));
    feed = Feed(entries);
    ServiceSettings::SetFeedServerForTests(server.base());
    // The double braces build a JSON object with one key. StartManager merges it into the
    // RUR_Manager component, which is how a test sets a field before the manager starts.
    RUR_Manager* m = StartManager({{"blacklistedSlots", {3}}});
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return !m->advertData.empty(); })) << m->lastReport;
    // The refresh after the download: slot 1 loads its advert and the next three, slot 2 one.
    FramesUntil([&] { return server.count("/uploads/adverts/1") >= 4 && server.count("/uploads/adverts/2") >= 1; }, 60);
    // The wait above ends as soon as the minimum is reached. These extra frames let any surplus
    // request show up, so that the equalities below also work as upper limits.
    Frames(30);
    EXPECT_EQ(server.count("/uploads/adverts/1"), 4);
    EXPECT_EQ(server.count("/uploads/adverts/2"), 1);
    for (int offset = 0; offset < 4; ++offset) EXPECT_TRUE(RUR_Manager::IsAdReady(0, 1, offset)) << offset;

    const int before = Slot(*m, 3).lastSlotId;
    for (int i = 0; i < 3; ++i) RUR_Manager::RefreshBanners(0, 3);
    Frames(30);
    // Neither the position nor the request count may change: a blacklisted slot is left alone even
    // when its refresh is asked for by number.
    EXPECT_EQ(Slot(*m, 3).lastSlotId, before);
    EXPECT_EQ(server.count("/uploads/adverts/3"), 0);
    // A slot the feed does not have is simply not there.
    RUR_Manager::RefreshBanners(0, 9);
    EXPECT_FALSE(RUR_Manager::IsAdReady(0, 9, 0));
    EXPECT_EQ(RUR_Manager::GetAdURL(0, 9, 0), "");
}

TEST_F(Feed_, ImagesAreCachedReloadedFromTheCacheAndACorruptFileIsFetchedAgain) {
    std::string feed;
    LoopbackServer server(Serve(&feed), 64);
    feed = Feed({Entry(server, "1a", "com.tallow.one"), Entry(server, "1b", "com.tallow.two")});
    ServiceSettings::SetFeedServerForTests(server.base());
    // One advert ahead plus the current one covers both adverts of the slot, so a single refresh
    // is enough to fetch the two images.
    RUR_Manager* m = StartManager({{"maxAdsToPreload", 1}});
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return RUR_Manager::IsAdReady(0, 1, 0) && RUR_Manager::IsAdReady(0, 1, 1); }))
        << m->lastReport;
    EXPECT_TRUE(fs::exists(dir / "RUR_1a.png"));
    EXPECT_TRUE(fs::exists(dir / "RUR_1b.png"));
    // The next run learns from these saved records which files are on disk, so it must not start
    // before they are written. The in-memory preferences survive the scene reload because the
    // engine is not shut down in between.
    ASSERT_TRUE(FramesUntil([] { return wf::Prefs::HasKey("RURAdvertData"); }, 2));  // the save after 15 frames
    const int fetched = server.count("/uploads/adverts/");
    EXPECT_EQ(fetched, 2);

    // A new run: the cached records and files are used, the images are not fetched again.
    m = StartManager({{"maxAdsToPreload", 1}});
    ASSERT_NE(m, nullptr);
    // Requests add up over the life of the server, so 2 means that this run has asked for the feed
    // too. A filled advertData alone would not prove that, as the cached records can fill it
    // before any reply.
    ASSERT_TRUE(FramesUntil([&] { return server.count("/ad/1.json") == 2 && !m->advertData.empty(); }));
    Frames(5);
    // The saved flag has to survive the arrival of the new feed; if it were lost in the merge, the
    // image would be downloaded again.
    EXPECT_TRUE(m->GetAdDataByChar(0, 1, 'a')->isTextureFileCached);
    RUR_Manager::RefreshBanners(0, 1);
    ASSERT_TRUE(FramesUntil([&] { return RUR_Manager::IsAdReady(0, 1, 0) && RUR_Manager::IsAdReady(0, 1, 1); }))
        << m->lastReport;
    // Both adverts are ready with the count still at 2, so the textures must have come from the
    // files.
    EXPECT_EQ(server.count("/uploads/adverts/"), fetched);

    // A cached file that is not an image: reported, dropped, and fetched from the server next time.
    { std::ofstream(dir / "RUR_1a.png", std::ios::binary | std::ios::trunc) << "garbage, not a PNG"; }
    { std::ofstream(dir / "RUR_1b.png", std::ios::binary | std::ios::trunc) << "garbage, not a PNG"; }
    // A new manager is needed for the damaged files to matter, since the previous one already has
    // its textures loaded. Both files are spoilt so that the outcome does not depend on which
    // advert is current.
    m = StartManager({{"maxAdsToPreload", 1}});
    ASSERT_TRUE(FramesUntil([&] { return server.count("/ad/1.json") == 3 && !m->advertData.empty(); }));
    RUR_Manager::RefreshBanners(0, 1);
    ASSERT_TRUE(FramesUntil([&] { return !m->lastReport.empty(); }));
    EXPECT_EQ(m->lastReport, "Failed to load cached file! not an image");
    EXPECT_FALSE(RUR_Manager::IsAdReady(0, 1, 0));
    // The bad file was dropped, and the retry happens on a refresh, not by itself. Two refreshes
    // give each of the two adverts a turn as the current one.
    RUR_Manager::RefreshBanners(0, 1);
    RUR_Manager::RefreshBanners(0, 1);
    ASSERT_TRUE(FramesUntil([&] { return RUR_Manager::IsAdReady(0, 1, 0) && RUR_Manager::IsAdReady(0, 1, 1); }));
    EXPECT_GT(server.count("/uploads/adverts/"), fetched);
    EXPECT_TRUE(m->GetAdDataByChar(0, 1, 'a')->isTextureFileCached);
}

TEST_F(Feed_, ANewerStampLoadsTheImageAgain) {
    std::string feed;
    LoopbackServer server(Serve(&feed), 64);
    // The stamp goes into both updatetime and the image address (?v=5), so the server can tell a
    // request for the old image from one for the new.
    feed = Feed({Entry(server, "1a", "com.tallow.one", 5)});
    ServiceSettings::SetFeedServerForTests(server.base());
    RUR_Manager* m = StartManager({{"maxAdsToPreload", 0}});
    ASSERT_TRUE(FramesUntil([&] { return RUR_Manager::IsAdReady(0, 1, 0); })) << m->lastReport;
    // Lets the first run save its records, so that the second one starts with an image cached
    // under stamp 5 instead of an empty cache.
    FramesUntil([] { return wf::Prefs::HasKey("RURAdvertData"); }, 60);
    // Serve reads this string through its pointer, so the same server answers the next feed
    // request with stamp 6.
    feed = Feed({Entry(server, "1a", "com.tallow.one", 6)});
    m = StartManager({{"maxAdsToPreload", 0}});
    ASSERT_TRUE(FramesUntil([&] { return server.count("/uploads/adverts/1a.png?v=6") == 1; })) << m->lastReport;
    ASSERT_TRUE(FramesUntil([&] { return RUR_Manager::IsAdReady(0, 1, 0); }));
    // newUpdateTime is the stamp from the feed, while lastUpdated is the stamp of the image
    // actually loaded. The latter reaches 6 after the new image is in.
    EXPECT_EQ(m->GetAdDataByChar(0, 1, 'a')->lastUpdated, 6);
}

TEST_F(Feed_, TheImageCacheStaysWithinItsBound) {
    // One noisy image is served for all four adverts, so every cached file has the same size and
    // the arithmetic on the bound is exact.
    const std::string image = Png(48, 48, 7);
    std::string feed;
    LoopbackServer server(Serve(&feed, &image), 64);
    std::vector<json> entries;
    for (char c = 'a'; c <= 'd'; ++c) entries.push_back(Entry(server, std::string("1") + c, std::string("com.tallow.") + c));
    feed = Feed(entries);
    // Room for two and a half images: the four adverts of slot 1 cannot all be kept on disk.
    const int bound = int(image.size() * 5 / 2);
    { std::ofstream(dir / "RUR_9z.png", std::ios::binary) << std::string(image.size(), 'x'); }  // left by an old feed
    ServiceSettings::SetFeedServerForTests(server.base());
    RUR_Manager* m = StartManager({{"maxCacheBytes", bound}});
    // All four adverts become ready although the disk has room for two: a ready advert has its
    // texture in memory and does not depend on its file staying in the cache.
    ASSERT_TRUE(FramesUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (!RUR_Manager::IsAdReady(0, 1, i)) return false;
        return true;
    })) << m->lastReport;
    EXPECT_LE(CacheBytes(dir), uintmax_t(bound));
    EXPECT_FALSE(fs::exists(dir / "RUR_9z.png"));  // what no advert uses goes first
    int cached = 0;
    for (const AdData& a : Slot(*m, 1).advert) {
        // The bool adds 0 or 1. With S bytes per image the bound is 2.5 S, so two files (2 S) fit
        // and a third (3 S) does not. An advert whose file is evicted must also lose its flag, or
        // a later run would look for a file that is gone.
        cached += a.isTextureFileCached;
        if (a.isTextureFileCached) {
            EXPECT_TRUE(fs::exists(dir / ("RUR_" + a.fileName))) << a.fileName;
        }
    }
    EXPECT_EQ(cached, 2);
}

TEST_F(Feed_, HostileFeedRepliesLeaveTheDefaultsAndAreReported) {
    struct Case {
        const char* name;
        std::string reply;
        std::string report;  // start of the report
    };
    // 50u << 20 is 52,428,800 spaces, a body meant to be stopped by the size limit before parsing
    // is tried.
    const std::string big(50u << 20, ' ');
    const std::vector<Case> cases = {
        {"bad json", Http(200, "{\"slots\": [{"), "JSON data invalid!"},
        {"not an object", Http(200, "[1, 2, 3]"), "Temp advert data was null!"},
        {"slots of the wrong type", Http(200, R"({"slots": "many"})"), "Temp advert data has no slots!"},
        {"no slots", Http(200, R"({"containers": []})"), "Temp advert data has no slots!"},
        {"server-side error", Http(200, "<p>There was an error</p>"), "JSON download error! Serverside system error!"},
        {"empty body", Http(200, ""), "JSON download error! Empty JSON!"},
        {"status 500", Http(500, "{}"), "JSON download error! HTTP 500"},
        {"slot without a number", Http(200, R"({"slots":[{"slotid":"x","updatetime":1,"active":true,"adurl":"a","imgurl":"b"}]})"),
         "Failed to parse slot int from 'x'"},
        {"slot with two letters", Http(200, R"({"slots":[{"slotid":"1ab","updatetime":1,"active":true,"adurl":"a","imgurl":"b"}]})"),
         "Failed to parse slot char from '1ab'"},
        {"slot number beyond an int", Http(200, R"({"slots":[{"slotid":"99999999999a","updatetime":1,"active":true,"adurl":"a","imgurl":"b"}]})"),
         "Failed to parse slot int from '99999999999a'"},
        {"50 MB body", Http(200, big), "JSON download error! reply larger than"},
        {"never answers", LoopbackServer::kStall, "JSON download error! "},
        {"redirect to a file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
         "JSON download error! refused redirect to file:///etc/passwd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same raw reply goes out whatever path is asked for. Some cases carry a whole HTTP
        // response with its own status line, and kStall stands for no answer at all.
        LoopbackServer server([&](const std::string&) { return c.reply; }, 4);
        ServiceSettings::SetFeedServerForTests(server.base());
        // Cleared before each manager starts, so an exception recorded by the previous case cannot
        // satisfy the check at the end of this one.
        GoogleAnalytics::ClearForTests();
        // One second lets the case that never answers fail well inside the eight seconds allowed
        // below.
        RUR_Manager* m = StartManager({{"requestTimeoutSeconds", 1}});
        ASSERT_NE(m, nullptr);
        ASSERT_TRUE(FramesUntil([&] { return !m->lastReport.empty(); }, 8));
        // rfind with position 0 tests for a prefix. The rest of a report can vary, for example
        // with the size limit or the wording of a network error.
        EXPECT_EQ(m->lastReport.rfind(c.report, 0), 0u) << m->lastReport;
        EXPECT_TRUE(m->advertData.empty());
        EXPECT_FALSE(RUR_Manager::IsAdReady(0, 1, 0));
        Frames(3);  // still running
        // Reported to the publisher's tracker as an error (not sent: no report server).
        bool reported = false;
        for (const auto& r : GoogleAnalytics::Recent())
            reported |= r.tracker == "RUR" && r.record.kind == AnalyticsRecord::Kind::Exception && !r.sent &&
                        r.record.field("exf") == "0";
        EXPECT_TRUE(reported);
    }
}

TEST_F(Feed_, HostileImagesAreReportedAndNeverCached) {
    struct Case {
        const char* name;
        std::string body;
        std::string report;
    };
    // The first body opens with a correct PNG signature, so looking at the leading bytes is not
    // enough to reject it. The second is 3,145,728 bytes and has to hit the image size limit.
    const std::vector<Case> cases = {
        {"not a PNG", "\x89PNG\r\n\x1a\n but nothing after", "Image download error! Not an image!"},
        {"too large", std::string(3u << 20, 'x'), "Image download error! reply larger than"},
        {"server-side error", "There was an error", "Image download error! Serverside system error!"},
        {"empty", "", "Image download error! Empty result!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string feed;
        // The body is passed by address, so the empty case is served as an empty reply; a null
        // pointer would make Serve send a good PNG instead.
        LoopbackServer server(Serve(&feed, &c.body), 16);
        feed = Feed({Entry(server, "1a", "com.tallow.one")});
        ServiceSettings::SetFeedServerForTests(server.base());
        RUR_Manager* m = StartManager({{"maxAdsToPreload", 0}});
        ASSERT_TRUE(FramesUntil([&] { return !m->lastReport.empty(); })) << "no report";
        EXPECT_EQ(m->lastReport.rfind(c.report, 0), 0u) << m->lastReport;
        EXPECT_FALSE(RUR_Manager::IsAdReady(0, 1, 0));
        EXPECT_FALSE(fs::exists(dir / "RUR_1a.png"));
        // The flag must be cleared on failure as well as on success, otherwise the advert would
        // look busy for good.
        EXPECT_FALSE(m->GetAdDataByChar(0, 1, 'a')->isDownloading);  // tried again at the next refresh
    }
}

TEST_F(Feed_, FileNamesComeFromTheParsedSlotOnly) {
    struct Case {
        const char* slotid;
        const char* imgurl;
        const char* fileName;
    };
    // The name is slot number, letter and a lower-case extension. "2b/../../" gives 2 and b and
    // the rest is ignored. An extension is read only from an address under /uploads/adverts/ and
    // stops at the first character that is not a letter, so "a.p\n/g", with a real backslash,
    // yields ".p" and "a./../../etc" yields none.
    const Case cases[] = {
        {"1a", "https://cdn.example/uploads/adverts/banner.png", "1a.png"},
        {"1a", "https://cdn.example/uploads/adverts/banner.JPEG?v=3", "1a.jpeg"},
        {"2b/../../", "https://cdn.example/uploads/adverts/a.png", "2b.png"},
        {"1a", "https://cdn.example/uploads/adverts/a./../../etc", "1a"},
        {"1a", "https://cdn.example/images/a.png", "1a"},
        {"1a", "https://cdn.example/uploads/adverts/a.p\\n/g", "1a.p"},
    };
    for (const Case& c : cases) {
        auto slot = RUR_Manager::SlotIntOf(c.slotid);
        auto letter = RUR_Manager::SlotCharOf(c.slotid);
        ASSERT_TRUE(slot && letter) << c.slotid;
        EXPECT_EQ(RUR_Manager::FileNameFor(*slot, *letter, c.imgurl), c.fileName) << c.slotid << " " << c.imgurl;
    }
    // The package is the text after "id=" up to the next "&" or "?", and empty when the address
    // has no such parameter.
    EXPECT_EQ(RUR_Manager::PackageNameOf("market://details?id=com.tallow.game&hl=en"), "com.tallow.game");
    EXPECT_EQ(RUR_Manager::PackageNameOf("https://store.example/app?id=com.a.b?x"), "com.a.b");
    EXPECT_EQ(RUR_Manager::PackageNameOf("https://store.example/app"), "");
}

TEST_F(Feed_, AddressesAreUpgradedToHttpsExceptOnThisMachine) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"http://cdn.example/uploads/adverts/1a.png", "https://cdn.example/uploads/adverts/1a.png"},
        {"https://cdn.example/a?next=http://x", "https://cdn.example/a?next=http://x"},
        {"http://a.example/?r=http://b.example", "https://a.example/?r=https://b.example"},
        {"market://details?id=com.tallow.x", "market://details?id=com.tallow.x"},
        {"http://127.0.0.1:8080/uploads/adverts/1a.png", "http://127.0.0.1:8080/uploads/adverts/1a.png"},
        {"http://127.0.0.1.evil.example/a.png", "https://127.0.0.1.evil.example/a.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(RUR_Manager::ConvertToSecureProtocol(c.in), c.out) << c.in;
}

TEST_F(Feed_, TheCachedRecordsSurviveTheRoundTripAndCorruptionIsReported) {
    // No feed server is set here, so no download can replace the records put in by hand below.
    RUR_Manager* m = StartManager();
    ASSERT_NE(m, nullptr);
    AdData ad;
    ad.slotChar = 'b';
    ad.fileName = "3b.png";
    ad.isTextureFileCached = ad.isTextureReady = ad.isDownloading = ad.isActive = true;
    // The stamp is larger than 32 bits can hold, so it comes back intact only if saving and
    // loading keep it as a 64-bit number.
    ad.lastUpdated = ad.newUpdateTime = 1700000000123;
    ad.imgUrl = "http://cdn.example/uploads/adverts/b.png";
    ad.adUrl = "market://details?id=com.tallow.b";
    ad.packageName = "com.tallow.b";
    ad.adTextureId = 4;
    AdData evil = ad;
    evil.slotChar = 'c';
    evil.fileName = "../../settings.json";
    // One container with slot 3, two adverts and lastSlotId 1, which points at the second advert.
    // Decoding drops that advert, leaving index 1 out of range, hence the clamp to 0 checked
    // below.
    m->advertData = {AdJsonFileData{{AdSlotData{3, {ad, evil}, 1}}}};
    const std::string saved = m->EncodeRURData();
    ASSERT_FALSE(saved.empty());

    AdvertList back = m->DecodeRURData(saved);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].slotInts.size(), 1u);
    const AdSlotData& s = back[0].slotInts[0];
    EXPECT_EQ(s.slotInt, 3);
    ASSERT_EQ(s.advert.size(), 1u);  // a file name we never write is dropped
    EXPECT_EQ(s.lastSlotId, 0);      // clamped to the adverts left
    const AdData& b = s.advert[0];
    EXPECT_EQ(b.fileName, "3b.png");
    EXPECT_TRUE(b.isTextureFileCached);
    EXPECT_EQ(b.newUpdateTime, 1700000000123);
    EXPECT_EQ(b.imgUrl, "https://cdn.example/uploads/adverts/b.png");
    // What only lives in memory starts over, so the image reloads from its file.
    EXPECT_FALSE(b.isTextureReady);
    EXPECT_FALSE(b.isDownloading);
    EXPECT_EQ(b.lastUpdated, 0);
    EXPECT_EQ(b.adTextureId, -1);

    struct Case {
        std::string stored;
        const char* report;
    };
    // The samples fail at successive stages: the first is not base64, the second decodes to text
    // that is not JSON, and the third is valid JSON with a number where the slot list belongs.
    const Case bad[] = {
        {"!!not base64!", "Corrupt RUR Data! "},
        {"bm90IGpzb24=", "Decode Fail! "},            // "not json"
        {"eyJzbG90SW50cyI6NX0=", "Decode Fail! "},    // {"slotInts":5}
    };
    // The list set by hand above is still in place when the first case runs, so finding it empty
    // shows that a failed load also clears old records.
    for (const Case& c : bad) {
        m->lastReport.clear();
        wf::Prefs::SetString("RURAdvertData", c.stored);
        EXPECT_FALSE(m->LoadRURData()) << c.stored;
        EXPECT_EQ(m->lastReport.rfind(c.report, 0), 0u) << m->lastReport;
        EXPECT_TRUE(m->advertData.empty());
    }
}

TEST_F(Feed_, ElementsShowTheAdvertReportViewsAndOpenTheStoreOnTap) {
    std::string feed;
    LoopbackServer server(Serve(&feed), 64);
    feed = Feed({Entry(server, "1a", "com.tallow.one"), Entry(server, "1b", "com.tallow.two")});
    ServiceSettings::SetFeedServerForTests(server.base());
    // Both elements start inactive, so they cannot pick an advert or report a view until the
    // images are ready and the test switches them on.
    const json more = json::parse(R"([
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Main", "active": false, "components": [{"type": "RectTransform"}, {"type": "RawImage"},
                                                         {"type": "RUR_Handler", "adTypeId": 1}]},
        {"name": "Back", "active": false, "components": [{"type": "RectTransform"}, {"type": "UIImage"},
                                                         {"type": "RUR_HandlerCanvas", "adTypeId": 1, "adOffset": 1}]}
      ]}])");
    RUR_Manager* m = StartManager({{"maxAdsToPreload", 1}}, more);
    ASSERT_TRUE(FramesUntil([&] { return RUR_Manager::IsAdReady(0, 1, 0) && RUR_Manager::IsAdReady(0, 1, 1); }))
        << m->lastReport;
    // Dropping what was recorded during start-up leaves just the views caused by the two
    // activations below, in the order Main, then Back.
    GoogleAnalytics::ClearForTests();

    wf::GameObject* mainGo = wf::GameObject::FindIncludingInactive("Main");
    wf::GameObject* backGo = wf::GameObject::FindIncludingInactive("Back");
    mainGo->SetActive(true);
    backGo->SetActive(true);
    auto* main = mainGo->GetComponent<RUR_Handler>();
    auto* back = backGo->GetComponent<RUR_HandlerCanvas>();
    // No frame runs between activation and this check, so an element has to take a ready texture
    // as it is enabled.
    ASSERT_TRUE(main->isTextureAssigned);
    ASSERT_TRUE(back->isTextureAssigned);
    EXPECT_NE(mainGo->GetComponent<wf::RawImage>()->tex(), nullptr);
    EXPECT_NE(backGo->GetComponent<wf::UIImage>()->texture(), nullptr);
    EXPECT_NE(main->activePackageName, back->activePackageName);  // offset 1 is the next advert

    auto events = [](const std::string& category) {
        std::vector<AnalyticsRecord> out;
        for (const auto& r : GoogleAnalytics::Recent())
            if (r.tracker == "RUR" && r.record.field("ec") == category) out.push_back(r.record);
        return out;
    };
    auto views = events("RUR Views");
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].field("ea"), Config::BundleID + " (main)");
    EXPECT_EQ(views[0].field("el"), main->activePackageName);
    EXPECT_EQ(views[1].field("ea"), Config::BundleID + " (backscreen)");

    // The two elements are tapped in different ways: Main through the pointer event, Back through
    // its button. Both must open the feed's address unchanged, including the referrer.
    main->OnPointerClick({});
    EXPECT_EQ(wf::Application::LastOpenedURL(), "market://details?id=" + main->activePackageName + "&referrer=wrenfield");
    ASSERT_NE(back->selfButton.get(), nullptr);
    back->selfButton->Press();
    EXPECT_EQ(wf::Application::LastOpenedURL(), "market://details?id=" + back->activePackageName + "&referrer=wrenfield");
    auto clicks = events("RUR Clicks");
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].field("ea"), Config::BundleID + " (main)");
    EXPECT_EQ(clicks[1].field("ea"), Config::BundleID + " (backscreen)");

    // A forced change lets the elements take the slot's new advert.
    const std::string before = main->activePackageName;
    // The third argument forces the change. The new package is expected as soon as the call
    // returns, without a frame in between; the slot's other advert is already loaded and can be
    // shown at once.
    RUR_Manager::RefreshBanners(0, 1, true);
    EXPECT_NE(main->activePackageName, before);
}

TEST_F(Feed_, OnlyWebAndStoreLinksAreOpened) {
    std::string feed;
    LoopbackServer server(Serve(&feed), 16);
    json e = Entry(server, "1a", "com.tallow.one");
    // The address still has an id= part, so the advert parses, loads and shows like any other. The
    // scheme alone is what must stop it from opening.
    e["adurl"] = "file:///etc/passwd?id=com.tallow.one";
    feed = Feed({e});
    ServiceSettings::SetFeedServerForTests(server.base());
    const json more = json::parse(R"([{"name": "Main", "active": false, "components": [
        {"type": "RectTransform"}, {"type": "RawImage"}, {"type": "RUR_Handler"}]}])");
    RUR_Manager* m = StartManager({{"maxAdsToPreload", 0}}, more);
    ASSERT_TRUE(FramesUntil([&] { return RUR_Manager::IsAdReady(0, 1, 0); })) << m->lastReport;
    wf::GameObject* go = wf::GameObject::FindIncludingInactive("Main");
    go->SetActive(true);
    // The last opened address may be left over from earlier, so the test checks that it does not
    // change, not that it is empty.
    const std::string before = wf::Application::LastOpenedURL();
    go->GetComponent<RUR_Handler>()->Tap();
    EXPECT_EQ(wf::Application::LastOpenedURL(), before);
}

TEST_F(Feed_, ATelevisionBuildReadsItsOwnFeed) {
    // Any path but /ad/6.json gets a 404. The reply "[]" is valid JSON but not an object, so it
    // produces the report that ends the wait below.
    LoopbackServer server([](const std::string& path) { return Http(path == "/ad/6.json" ? 200 : 404, "[]"); }, 4);
    // The base is given with a trailing slash to check that joining it with the path does not
    // produce a double one.
    ServiceSettings::SetFeedServerForTests(server.base() + "/");
    RUR_Manager* m = StartManager({{"platform", 1}});
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->FeedAddresses(), std::vector<std::string>{server.base() + "/ad/6.json"});
    ASSERT_TRUE(FramesUntil([&] { return !m->lastReport.empty(); }));
    EXPECT_EQ(server.count("/ad/6.json"), 1);
    // Feed paths stay on the configured server.
    m->jsonUrls = {"/ad/2.json", "https://elsewhere.example/ad.json", "//elsewhere.example/ad.json"};
    // Of the three paths just the first survives. "//elsewhere.example" also begins with a slash
    // but names another host, so testing for a leading slash would not be enough.
    EXPECT_EQ(m->FeedAddresses(), std::vector<std::string>{server.base() + "/ad/2.json"});
}
