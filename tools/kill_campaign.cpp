// Kills the game with SIGKILL in the middle of the writes that must never be half-done, and
// checks the progress store after every kill:
//   bonus   a bonus star taken on the real flight map (its flag, the map's count, the stars)
//   mission a mission won (the mission's best stars and the star total)
//   garage  a helicopter bought with stars in the real garage (stars spent, unlock, selection)
//   clear   the account data cleared from the menu's options (every value erased, the
//           first-launch stamp written again)
// Each round starts a child on a fresh profile that already holds some progress, lets it
// come to the moment of the event, and kills it a random few hundred microseconds to a few
// milliseconds later (before, during or after the commit), or right after the first, second
// or third commit of the event. The store must then open as it is
// (never set aside as damaged), keep everything stored before the round, and hold the event
// entirely or not at all.
//
//   kill_campaign [--kills N] [--seed S] [--only bonus|mission|garage|clear] [--dir D]
//
// Prints one line per failure and a summary; exits 1 when anything failed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gui/UI.h"
#include "game/core/Config.h"
#include "game/core/ProgressStore.h"
#include "game/menus/CamGarage.h"
#include "game/menus/HeliLineup.h"
#include "game/core/MissionLaunch.h"

using namespace wf;
namespace fs = std::filesystem;

namespace {

enum class Kind { Bonus, Mission, Garage, Clear };
const char* Name(Kind k) {
    return k == Kind::Bonus ? "bonus" : k == Kind::Mission ? "mission" : k == Kind::Garage ? "garage" : "clear";
}
bool Press(const char* name) {
    GameObject* go = GameObject::Find(name);
    UIButton* b = go ? go->GetComponent<UIButton>() : nullptr;
    if (b) b->Press();
    return b != nullptr;
}

// What the store holds before the round: values the round must never lose.
constexpr int kStarsBefore = 40;
constexpr int kSentinel = 123456;

void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Frame(1.f / 60.f);
}

void Seed(const fs::path& profile) {
    fs::create_directories(profile);
    Prefs::Open((profile / "progress.db").string());
    Prefs::SetInt("stars", kStarsBefore);
    Prefs::SetInt(Progress::MissionKey(4), 2);
    Prefs::SetInt("star-2", 1);
    Prefs::SetInt("findstars1", 1);
    Prefs::SetInt("sentinel", kSentinel);
    Prefs::SetString("sentinel-text", "kept");
    Prefs::Close();
}

// The child: comes to the event, tells the parent, does it, then waits to be killed.
// `killAtCommit` > 0: the child also dies right after that commit of the event, the moment a
// write made of several commits would be caught half-done.
[[noreturn]] void Child(Kind kind, const fs::path& profile, int ready, int killAtCommit) {
    Log::SetLevel(LogLevel::Off);
    Config::ResetForTests();
    EngineOptions o;
    o.profileDir = profile.string();
    o.lang = "en";
    Engine::Init(o);
    Config::STARS = Prefs::GetInt("stars");
    auto go = [&] {
        const char c = 'g';
        if (write(ready, &c, 1) != 1) _exit(10);
        if (killAtCommit > 0)
            Prefs::SetAfterCommitHook([killAtCommit, n = 0]() mutable {
                if (++n == killAtCommit) raise(SIGKILL);
            });
    };
    switch (kind) {
        case Kind::Bonus: {
            MissionLaunch::noTutorial = true;  // the map without the first-start lesson
            if (!SceneManager::LoadSceneNow("FreeFlight1")) _exit(11);
            Frames(2);
            GameObject* star = GameObject::FindIncludingInactive("MainStars/Star1");
            GameObject* player = GameObject::Find("Player");
            if (!star || !player) _exit(12);
            go();
            player->transform()->SetPosition(star->transform()->position() + Vec3(0, -1, 0));
            Config::refreshObjectQualityTime = 999;
            Frames(3);
            break;
        }
        case Kind::Mission:
            go();
            Progress::StoreWonStars(7, 3);
            break;
        case Kind::Garage: {
            if (!SceneManager::LoadSceneNow("Garage")) _exit(13);
            Frames(2);
            GameObject* cam = GameObject::Find("Main Camera");
            CamGarage* g = cam ? cam->GetComponent<CamGarage>() : nullptr;
            if (!g) _exit(14);
            while (g->currentCar + 1 < 4) {
                g->NextCar();
                Frames(12);
            }
            Frames(15);
            GameObject* bt = GameObject::Find("BtStars");
            UIButton* b = bt ? bt->GetComponent<UIButton>() : nullptr;
            if (!b) _exit(15);
            go();
            b->Press();
            break;
        }
        case Kind::Clear: {
            if (!SceneManager::LoadSceneNow("Menu")) _exit(16);
            Frames(2);
            if (!Press("BtOption")) _exit(17);
            Frames(2);
            if (!Press("BtClearData")) _exit(18);
            Frames(1);
            GameObject* yes = GameObject::Find("BtClearYes");
            if (!yes) _exit(19);
            go();
            Press("BtClearYes");
            break;
        }
    }
    // Done before the kill came: wait for it, as a player's game would go on.
    for (;;) pause();
}

struct Tally {
    int rounds = 0, kills = 0, whole = 0, none = 0, partial = 0, lost = 0, unreadable = 0, setAside = 0;
};

// Checks the store after a kill; returns false (with a line on stderr) on any fault.
bool Check(Kind kind, const fs::path& profile, Tally& t, int round) {
    bool ok = true;
    auto fail = [&](int& counter, const std::string& why) {
        ++counter;
        ok = false;
        std::fprintf(stderr, "round %d (%s): %s\n", round, Name(kind), why.c_str());
    };
    const fs::path db = profile / "progress.db";
    if (!Prefs::Open(db.string())) fail(t.unreadable, "the store does not open");
    for (auto& e : fs::directory_iterator(profile))
        if (e.path().filename().string().find(".corrupt") != std::string::npos) fail(t.setAside, "the store was set aside");
    const bool before = Prefs::GetInt("sentinel") == kSentinel && Prefs::GetString("sentinel-text") == "kept" &&
                        Prefs::GetInt(Progress::MissionKey(4)) == 2 && Prefs::GetInt("star-2") == 1;
    if (!before && kind != Kind::Clear) fail(t.lost, "a value stored before the round is gone");
    const int stars = Prefs::GetInt("stars");
    bool done = false, untouched = false;
    switch (kind) {
        case Kind::Bonus: {
            const int flag = Prefs::GetInt("star-1"), found = Prefs::GetInt("findstars1");
            done = flag == 1 && found == 2 && stars == kStarsBefore + 3;
            untouched = flag == 0 && found == 1 && stars == kStarsBefore;
            if (!done && !untouched)
                fail(t.partial, "half a star: flag " + std::to_string(flag) + ", count " + std::to_string(found) +
                                    ", stars " + std::to_string(stars));
            break;
        }
        case Kind::Mission: {
            const int best = Prefs::GetInt(Progress::MissionKey(7));
            done = best == 3 && stars == kStarsBefore + 3;
            untouched = best == 0 && stars == kStarsBefore;
            if (!done && !untouched)
                fail(t.partial, "half a result: best " + std::to_string(best) + ", stars " + std::to_string(stars));
            break;
        }
        case Kind::Garage: {
            const int unlocked = Prefs::GetInt(HeliLineup::UnlockKey("car4"));
            const int car = Prefs::GetInt("car");
            done = unlocked == 1 && car == 4 && stars < kStarsBefore;
            untouched = unlocked == 0 && stars == kStarsBefore && car != 4;
            if (!done && !untouched)
                fail(t.partial, "half a purchase: unlock " + std::to_string(unlocked) + ", car " + std::to_string(car) +
                                    ", stars " + std::to_string(stars));
            break;
        }
        case Kind::Clear: {
            const bool gone = !Prefs::HasKey("sentinel") && !Prefs::HasKey("sentinel-text") && !Prefs::HasKey("stars") &&
                              !Prefs::HasKey(Progress::MissionKey(4)) && !Prefs::HasKey("star-2") &&
                              !Prefs::HasKey("findstars1");
            done = gone && Prefs::HasKey("secfirstlaunch");
            untouched = before && stars == kStarsBefore;
            if (!done && !untouched)
                fail(t.partial, std::string("half a clear: ") + (gone ? "erased without the stamp" : "some values left"));
            break;
        }
    }
    if (done) ++t.whole;
    if (untouched) ++t.none;
    Prefs::Close();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 420;
    unsigned seed = unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
    std::string only;
    fs::path base = fs::temp_directory_path() / ("wf_kills_" + std::to_string(getpid()));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "kill_campaign: %s needs a value\n", a.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--kills") kills = std::atoi(next().c_str());
        else if (a == "--seed") seed = unsigned(std::strtoul(next().c_str(), nullptr, 10));
        else if (a == "--only") only = next();
        else if (a == "--dir") base = next();
        else {
            std::fprintf(stderr, "usage: kill_campaign [--kills N] [--seed S] [--only bonus|mission|garage|clear] [--dir D]\n");
            return 2;
        }
    }
    if (kills < 1 || kills > 100000) {
        std::fprintf(stderr, "kill_campaign: --kills must be 1 to 100000\n");
        return 2;
    }
    std::vector<Kind> kinds;
    for (Kind k : {Kind::Bonus, Kind::Mission, Kind::Garage, Kind::Clear})
        if (only.empty() || only == Name(k)) kinds.push_back(k);
    if (kinds.empty()) {
        std::fprintf(stderr, "kill_campaign: no scenario \"%s\"\n", only.c_str());
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Log::SetLevel(LogLevel::Error);
    std::mt19937 rng(seed);
    // Kill delays after the child said "now": most land inside the few milliseconds of the
    // event's frames and commit, some after it.
    std::uniform_int_distribution<int> nearUs(0, 800), farUs(0, 6000);
    auto delayUs = [&](std::mt19937& r) { return (r() & 1) ? nearUs(r) : farUs(r); };
    Tally tally[4];
    int failures = 0;
    for (int round = 0; tally[0].kills + tally[1].kills + tally[2].kills + tally[3].kills < kills; ++round) {
        const Kind kind = kinds[size_t(round) % kinds.size()];
        Tally& t = tally[int(kind)];
        const fs::path profile = base / std::to_string(round);
        fs::remove_all(profile);
        Seed(profile);
        int pipes[2];
        if (pipe(pipes) != 0) return 3;
        const pid_t pid = fork();
        if (pid < 0) return 3;
        if (pid == 0) {
            close(pipes[0]);
            Child(kind, profile, pipes[1], int(rng() % 4));
        }
        close(pipes[1]);
        char c = 0;
        const bool reached = read(pipes[0], &c, 1) == 1;
        close(pipes[0]);
        if (reached) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ++t.rounds;
        if (!reached) {
            std::fprintf(stderr, "round %d (%s): the child did not come to the event (exit %d)\n", round, Name(kind),
                         WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            ++failures;
            if (failures > 5) break;
            continue;
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++t.kills;
        if (!Check(kind, profile, t, round)) ++failures;
        fs::remove_all(profile);
    }
    fs::remove_all(base);
    int total = 0;
    std::printf("kill_campaign (seed %u):\n", seed);
    for (Kind k : kinds) {
        const Tally& t = tally[int(k)];
        total += t.kills;
        std::printf("  %-8s %4d kills: %4d whole, %4d not yet written; %d partial, %d lost, %d unreadable, %d set aside\n",
                    Name(k), t.kills, t.whole, t.none, t.partial, t.lost, t.unreadable, t.setAside);
    }
    std::printf("  %d kills, %d failures\n", total, failures);
    return failures == 0 ? 0 : 1;
}
