// The night searches and the storm summits played through the game binary, headless: the
// built-in pilot sweeps the searchlight until the hidden target is captured, or flies through the
// storm to the summit and back; the mission is won and its stars stored.
#include <sys/wait.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Prefs.h"
#include "tests/support/MissionRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
using missionrun::GameRun;
using missionrun::StoredStars;

// Every run started here is flown by the pilot; the prefix on the tag sets these runs apart from
// those of other callers of PlayLaunch.
GameRun Play(const std::string& launch, const std::string& tag, float seconds) {
    return missionrun::PlayLaunch(launch + " --pilot", seconds, "search_" + tag);
}

// Keys a kind's run could have left in the profile (none should be there).
std::vector<std::string> StoredKeys(const fs::path& profile) {
    // Opens the run's own profile directory through the engine, so the keys are looked up the same
    // way the game looks them up. Shutdown comes before the return because a later test in this
    // process may call Init again.
    wf::EngineOptions o;
    o.headless = true;
    o.profileDir = profile.string();
    wf::Engine::Init(o);
    std::vector<std::string> keys;
    for (const char* k : {"mission_0", "mission_900", "MissionEnter0", "MissionEnter900"})
        if (wf::Prefs::HasKey(k)) keys.push_back(k);
    wf::Engine::Shutdown();
    return keys;
}
}  // namespace

// The parameter is a mission id. It starts the run, picks the samples that count and names the
// stored stars to compare.
class PilotWinsNightSearch : public ::testing::TestWithParam<int> {};

TEST_P(PilotWinsNightSearch, CapturesTheTargetWithStarsStored) {
    const int id = GetParam();
    GameRun r = Play("--mission " + std::to_string(id), std::to_string(id), 60.f);
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    // areaFirst is overwritten by each sample whose gauge is above zero, so the last of them
    // decides; it stays false if the gauge never moved, which fails the test as well.
    bool areaFirst = false, won = false;
    int stars = 0;
    for (const json& v : r.samples) {
        // A sample without a mission id reads as 0, which matches neither parameter, so whatever
        // was traced before the mission was up is skipped.
        if (v.value("mission.id", 0) != id) continue;
        // The gauge only ever moves once the search area was reached.
        if (v.value("capture.gauge", 0) > 0) areaFirst = v.value("capture.found", false);
        // Step 9 is taken as the win. The stars come from the last such sample, so a value filled
        // in after the first win sample is still picked up.
        if (v.value("game.Step", 0) == 9) {
            won = true;
            stars = v.value("mission.stars", 0);
        }
    }
    EXPECT_TRUE(areaFirst) << "see " << r.log;
    ASSERT_TRUE(won) << "see " << r.log;
    EXPECT_GE(stars, 2) << "a search flown straight to the area makes the star time";
    EXPECT_EQ(StoredStars(r.profile, id), stars);
    // Removed last, since StoredStars reads it. A failed ASSERT returns earlier and leaves the
    // profile on disk next to the log.
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(NightSearches, PilotWinsNightSearch, ::testing::Values(36, 39));

class PilotWinsStormSummit : public ::testing::TestWithParam<int> {};

TEST_P(PilotWinsStormSummit, WithTheCylindersAndStarsStored) {
    const int id = GetParam();
    // The way to the summit and back gets 240 seconds, four times what a search gets.
    GameRun r = Play("--mission " + std::to_string(id), std::to_string(id), 240.f);
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    bool summit = false, aboard = false, won = false;
    int stars = 0;
    for (const json& v : r.samples) {
        if (v.value("mission.id", 0) != id) continue;
        // Both flags latch: once a sample has reported the summit or the cylinders, a later false
        // does not clear them.
        summit |= v.value("tempest.summit", false);
        aboard |= v.value("tempest.cylinders", false);
        // Only the first win sample is judged. The flags above are updated before this check, so
        // cylinders first reported in that very sample still count as aboard.
        if (v.value("game.Step", 0) == 9 && !won) {
            won = true;
            stars = v.value("mission.stars", 0);
            EXPECT_TRUE(aboard) << "won before the cylinders were aboard";
        }
    }
    EXPECT_TRUE(summit) << "see " << r.log;
    ASSERT_TRUE(won) << "see " << r.log;
    EXPECT_EQ(stars, 3) << "both stars are on the pilot's way";
    EXPECT_EQ(StoredStars(r.profile, id), stars);
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(StormSummits, PilotWinsStormSummit, ::testing::Values(9, 33));

// The capture kinds that no catalogue entry uses, from the command line: the pilot stays close
// to the vehicle until it is caught; the win stores nothing.
class PilotWinsCaptureKind : public ::testing::TestWithParam<const char*> {};

TEST_P(PilotWinsCaptureKind, AndNothingIsStored) {
    const std::string kind = GetParam();
    GameRun r = Play("--mission-kind " + kind, kind, 60.f);
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    bool rising = false, won = false;
    // -1 means not read yet. A win sample without progress.stars also yields -1, so the next one
    // is tried, and a run that never reports the value fails the comparison with 0.
    int owned = -1;
    for (const json& v : r.samples) {
        // The gauge counts only during step 1, so a value left standing on the win screen cannot
        // pass for a capture in progress.
        rising |= v.value("capture.gauge", 0) > 0 && v.value("game.Step", 0) == 1;
        won |= v.value("game.Step", 0) == 9 && v.value("game.MissionStep", 0) == 3;
        if (won && owned < 0) owned = v.value("progress.stars", -1);
    }
    EXPECT_EQ(owned, 0) << "the kind's win adds no stars";
    EXPECT_TRUE(rising) << "see " << r.log;
    EXPECT_TRUE(won) << "see " << r.log;
    // Comparing whole lists makes a failure print the names of the keys that were left behind.
    EXPECT_EQ(StoredKeys(r.profile), std::vector<std::string>{});
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PilotWinsCaptureKind, ::testing::Values("chase", "radar"));

// The animal kinds: the pilot drives the herd out (or reaches the pad over the wild animals)
// without hurting any, for three stars that are not stored.
class PilotWinsAnimalKind : public ::testing::TestWithParam<const char*> {};

TEST_P(PilotWinsAnimalKind, WithoutHurtingAnyAndNothingStored) {
    const std::string kind = GetParam();
    GameRun r = Play("--mission-kind " + kind, kind, 200.f);
    ASSERT_FALSE(r.samples.empty()) << "see " << r.log;
    int stars = 0, out = 0, owned = -1;
    for (const json& v : r.samples) {
        // Keeps the highest count seen in play: samples of 1, 3, 4 and then 0 leave 4, so a
        // counter cleared later does no harm.
        if (v.value("game.Step", 0) == 1 && v.value("game.MissionStep", 0) == 2) out = std::max(out, v.value("herd.out", 0));
        // Takes the first non-zero stars of step 9; win samples that still show 0 are passed over.
        if (v.value("game.Step", 0) == 9 && stars == 0) stars = v.value("mission.stars", 0);
        if (stars > 0 && owned < 0) owned = v.value("progress.stars", -1);  // the win screen is up
    }
    EXPECT_EQ(owned, 0) << "the kind's win adds no stars";
    EXPECT_EQ(stars, 3) << "see " << r.log;
    // The boars are flown over on the way to the pad, not driven out, so no count is asked of
    // them.
    if (kind != "boars") { EXPECT_GE(out, 4) << "the animals went out one by one"; }
    EXPECT_EQ(StoredKeys(r.profile), std::vector<std::string>{});
    fs::remove_all(r.profile);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PilotWinsAnimalKind, ::testing::Values("sheep", "bleating", "wolves", "boars"));

// Runs without the pilot, so nothing but the countdown can end the mission. The process id in the
// names keeps parallel runs apart.
TEST(AnimalKindLeftAlone, TheCountdownRunsOutAndTheMissionIsLost) {
    const std::string base = "wf_kind_boars_idle_" + std::to_string(::getpid());
    const fs::path profile = fs::temp_directory_path() / base, trace = fs::temp_directory_path() / (base + ".jsonl");
    const std::string log = trace.string() + ".log";
    const std::string cmd = std::string(WF_BINARY) + " --headless --mission-kind boars --seconds 66 --dt 0.02 --trace " +
                            trace.string() + " --trace-every 1 --profile " + profile.string() + " > " + log + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    std::string line, last;
    // Stays -1 if the loss never comes, which then fails the lower bound of 58.
    double lostAt = -1;
    while (std::getline(in, line)) {
        const json j = json::parse(line, nullptr, false);
        // A line that does not parse is dropped before it can become the last one, so the parse
        // after the loop gets a line that was already read well.
        if (j.is_discarded()) continue;
        if (lostAt < 0 && j["values"].value("game.Step", 0) == 6) lostAt = j.value("t", 0.0);
        last = line;
    }
    EXPECT_GT(lostAt, 58.0) << "see " << log;
    EXPECT_LT(lostAt, 64.0) << "see " << log;
    // The run lasts 66 seconds and the loss must come before 64, so the lost screen has at least
    // two seconds to appear by the final sample.
    EXPECT_EQ(json::parse(last)["values"].value("screens.shown", std::string()), "LostUI");
    fs::remove_all(profile);
    fs::remove(trace);
    fs::remove(log);
}

TEST(CliMissionKind, AnUnknownKindIsRefusedWithTheNames) {
    const std::string log = (fs::temp_directory_path() / ("wf_kind_bad_" + std::to_string(::getpid()))).string();
    const std::string cmd = std::string(WF_BINARY) + " --headless --mission-kind dragon > " + log + " 2>&1";
    const int rc = std::system(cmd.c_str());
    // std::system returns a wait status, not the exit code. A process ended by a signal maps to -1
    // and so cannot be mistaken for the expected 2.
    EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 2);
    std::ifstream in(log);
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(out.find("--mission-kind needs one of: "), std::string::npos) << out;
    for (const char* name : {"chase", "radar"}) EXPECT_NE(out.find(name), std::string::npos) << out;
    fs::remove(log);
}
