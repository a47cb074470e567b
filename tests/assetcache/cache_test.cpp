// The start-up cache of generated assets: what is made once is read back bit for bit, a
// change of what it is made from makes it again, and a damaged file is reported and made
// again, never trusted and never a crash. Every test has a cache folder of its own.
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/AssetCache.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/terrain/Terrain.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using namespace wf;

namespace {
using wf::test::Slurp;

struct CacheFolder : ::testing::Test {
    fs::path dir, log;
    std::string savedCache;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("wf_cache_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (const char* c = std::getenv("XDG_CACHE_HOME")) savedCache = c;
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        log = dir / "log.txt";
        Log::SetFile(log.string());
        EngineOptions o;
        o.headless = true;
        o.inMemoryPrefs = true;
        Engine::Init(o);
    }
    void TearDown() override {
        Engine::Shutdown();
        Log::SetFile("");
        if (savedCache.empty()) ::unsetenv("XDG_CACHE_HOME");
        else ::setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
        fs::remove_all(dir);
    }
    std::vector<fs::path> Entries() const {
        std::vector<fs::path> out;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(dir / "cache" / "wrenfield", ec)) out.push_back(e.path());
        return out;
    }
};

// A small terrain with every kind of input the generator reads.
struct Spec {
    int seed = 7;
    int resolution = 65;
    float noiseAmplitude = 12.f;
    Vec3 position{-100.f, 0.f, 50.f};
    float hillHeight = 30.f;
};

Terrain* MakeTerrain(const Spec& s) {
    GameObject* g = GameObject::Create("Ground");
    g->transform()->SetPosition(s.position);
    auto t = std::make_unique<Terrain>();
    t->size = Vec3(400.f, 200.f, 400.f);
    t->resolution = s.resolution;
    t->seed = s.seed;
    t->noiseAmplitude = s.noiseAmplitude;
    t->features = nlohmann::json::array(
        {{{"kind", "hill"}, {"center", {0, 150}}, {"radius", 80}, {"height", s.hillHeight}},
         {{"kind", "tint"}, {"center", {0, 150}}, {"radius", 60}, {"color", {0.9, 0.1, 0.1}}},
         {{"kind", "rim"}, {"height", 20}}});
    return static_cast<Terrain*>(g->AttachComponent(std::move(t)));  // generated as it wakes
}

// What a terrain of these inputs is without any cache.
std::vector<float> Fresh(const Spec& s) {
    ::setenv("WRENFIELD_NO_CACHE", "1", 1);
    std::vector<float> h = MakeTerrain(s)->heights;
    ::unsetenv("WRENFIELD_NO_CACHE");
    return h;
}
}  // namespace

TEST_F(CacheFolder, TerrainIsMadeOnceThenReadBackBitForBit) {
    const Spec s;
    Terrain* first = MakeTerrain(s);
    ASSERT_EQ(Entries().size(), 1u) << "the heights were stored";
    const std::string stored = Slurp(Entries()[0]);
    Terrain* second = MakeTerrain(s);
    EXPECT_EQ(second->heights, first->heights);
    EXPECT_EQ(second->heights, Fresh(s));
    // Tints are not heights: they come from the features again and colour the same.
    EXPECT_EQ(second->ColorAt(-100.f, 200.f), first->ColorAt(-100.f, 200.f));
    EXPECT_EQ(Slurp(Entries()[0]), stored) << "a hit does not rewrite the file";
    EXPECT_EQ(Slurp(log).find("[warn]"), std::string::npos) << Slurp(log);
}

TEST_F(CacheFolder, TheCachedCopyIsWhatIsUsed) {
    // Plant other heights under the same inputs: a terrain made from them takes the planted
    // ones, so the file really is read (and the next tests really do rebuild).
    const Spec s;
    std::vector<float> planted(size_t(s.resolution) * s.resolution, 3.25f);
    Terrain* t = MakeTerrain(s);
    ASSERT_EQ(Entries().size(), 1u);
    const fs::path entry = Entries()[0];
    // Overwrite the payload in place, keeping a valid header and checksum.
    std::string bytes = Slurp(entry);
    ASSERT_EQ(bytes.size(), 32 + planted.size() * 4);
    std::memcpy(bytes.data() + 32, planted.data(), planted.size() * 4);
    const uint64_t sum = AssetCache::Hash(std::string_view(bytes.data() + 32, planted.size() * 4));
    std::memcpy(bytes.data() + 24, &sum, 8);
    std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_NE(t->heights, planted);
    EXPECT_EQ(MakeTerrain(s)->heights, planted);
}

TEST_F(CacheFolder, AChangedInputMakesTheTerrainAgain) {
    struct Change {
        const char* what;
        std::function<void(Spec&)> apply;
    };
    const Change changes[] = {
        {"seed", [](Spec& s) { s.seed = 8; }},
        {"resolution", [](Spec& s) { s.resolution = 33; }},
        {"noise amplitude", [](Spec& s) { s.noiseAmplitude = 12.5f; }},
        {"position", [](Spec& s) { s.position.x += 1.f; }},
        {"a feature", [](Spec& s) { s.hillHeight = 31.f; }},
    };
    const Spec base;
    MakeTerrain(base);
    ASSERT_EQ(Entries().size(), 1u);
    size_t entries = 1;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        Spec s = base;
        c.apply(s);
        const std::vector<float> want = Fresh(s);
        EXPECT_NE(want, Fresh(base)) << "the change matters to the heights";
        EXPECT_EQ(MakeTerrain(s)->heights, want);
        EXPECT_EQ(Entries().size(), ++entries) << "stored under its own inputs";
    }
}

TEST_F(CacheFolder, ADamagedFileIsReportedAndMadeAgain) {
    struct Damage {
        const char* what;
        std::function<void(std::string&)> apply;
        const char* warning;
    };
    const Damage damages[] = {
        {"truncated", [](std::string& b) { b.resize(b.size() / 2); }, "is truncated"},
        {"cut inside the header", [](std::string& b) { b.resize(10); }, "has no valid header"},
        {"empty", [](std::string& b) { b.clear(); }, "has no valid header"},
        {"flipped byte", [](std::string& b) { b[b.size() - 3] ^= 0x40; }, "is damaged"},
        {"longer", [](std::string& b) { b += "tail"; }, "is truncated"},
    };
    const Spec s;
    const std::vector<float> want = Fresh(s);
    MakeTerrain(s);
    ASSERT_EQ(Entries().size(), 1u);
    const fs::path entry = Entries()[0];
    const std::string good = Slurp(entry);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string bytes = good;
        d.apply(bytes);
        std::ofstream(entry, std::ios::binary | std::ios::trunc) << bytes;
        std::ofstream(log, std::ios::trunc).close();
        Log::SetFile(log.string());
        EXPECT_EQ(MakeTerrain(s)->heights, want);
        const std::string out = Slurp(log);
        EXPECT_NE(out.find("[warn]"), std::string::npos) << out;
        EXPECT_NE(out.find(d.warning), std::string::npos) << out;
        EXPECT_NE(out.find(entry.filename().string()), std::string::npos) << "the warning names the file";
        EXPECT_EQ(Slurp(entry), good) << "written whole again";
    }
}

TEST_F(CacheFolder, NoUsableFolderOnlyCostsTime) {
    // The cache folder's place is taken by a file: nothing can be stored, the terrain is
    // still made, every time.
    fs::create_directories(dir / "cache");
    std::ofstream(dir / "cache" / "wrenfield") << "not a folder";
    const Spec s;
    EXPECT_EQ(MakeTerrain(s)->heights, Fresh(s));
    EXPECT_EQ(MakeTerrain(s)->heights, Fresh(s));
}
