// Stored progress: defaults, types, flush durability across a killed process, bad files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "engine/core/Prefs.h"

using namespace wf;
namespace fs = std::filesystem;

// Exercises the static progress store against a real file on disk. The usual path is open, write,
// Save, Close and Open again, so that values read after a reopen come from the file and not from
// memory. The store is shared by the whole process, which is why TearDown closes it before
// removing the directory that holds its file. Separate tests kill a process after a flush and
// start from a file that is not a database.
struct Storage : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // Process id plus test name keeps tests that run in parallel out of each other's files.
        // Clearing the directory first removes leftovers if the id is reused.
        dir = fs::temp_directory_path() / ("wf_prefs_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        Prefs::Close();
        fs::remove_all(dir);
    }
    std::string db() const { return (dir / "progress.db").string(); }
};

TEST_F(Storage, DefaultsTypesAndDeletes) {
    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_EQ(Prefs::GetInt("stars", 7), 7);
    EXPECT_FALSE(Prefs::HasKey("stars"));
    Prefs::SetInt("stars", 12);
    Prefs::SetFloat("lastposx1", 1234.5f);
    Prefs::SetString("name", "Wren");
    EXPECT_EQ(Prefs::GetInt("stars"), 12);
    // Reading a key as another type gives the caller's default.
    EXPECT_FLOAT_EQ(Prefs::GetFloat("stars", -1.f), -1.f);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_EQ(Prefs::GetInt("stars"), 12);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("lastposx1"), 1234.5f);
    EXPECT_EQ(Prefs::GetString("name"), "Wren");
    Prefs::DeleteKey("name");
    Prefs::Save();
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_FALSE(Prefs::HasKey("name"));
    EXPECT_TRUE(Prefs::HasKey("stars"));
    Prefs::DeleteAll();
    Prefs::SetInt("car", 2);
    Prefs::Save();
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_FALSE(Prefs::HasKey("stars"));
    EXPECT_EQ(Prefs::GetInt("car"), 2);
}

TEST_F(Storage, FlushedValuesSurviveSigkill) {
    for (int round = 0; round < 3; ++round) {
        // The parent has the store closed at each fork, so the child opens its own and inherits no
        // open handle.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Prefs::Open(db());
            Prefs::SetInt("mission_" + std::to_string(round), round + 1);
            Prefs::SetFloat("distance", 10.f * float(round + 1));
            Prefs::Save();
            Prefs::SetInt("unsaved", 99);  // never flushed
            raise(SIGKILL);
            // Reached only if raise returns. It keeps the child out of the parent's checks, and a
            // normal exit makes WIFSIGNALED fail.
            _exit(1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(Prefs::Open(db())) << "store unreadable after a kill";
        // Earlier rounds must survive later kills: round 2 expects 1, 2 and 3, while distance
        // holds its last value, 30.
        for (int r = 0; r <= round; ++r) EXPECT_EQ(Prefs::GetInt("mission_" + std::to_string(r)), r + 1);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("distance"), 10.f * float(round + 1));
        EXPECT_FALSE(Prefs::HasKey("unsaved"));
        Prefs::Close();
    }
    // Nothing was set aside as corrupt.
    for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find("corrupt"), std::string::npos);
}

TEST_F(Storage, UnreadableFileIsKeptAsideNotLost) {
    {
        std::ofstream f(db(), std::ios::binary);
        f << "this is not a database, but somebody's progress might be inside";
    }
    // Open must succeed on junk by starting an empty store; the old bytes stay under a new name
    // beginning with progress.db.corrupt-.
    EXPECT_TRUE(Prefs::Open(db()));
    EXPECT_FALSE(Prefs::HasKey("stars"));
    Prefs::SetInt("stars", 3);
    EXPECT_TRUE(Prefs::Save());
    bool aside = false;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("progress.db.corrupt-") == 0) aside = true;
    EXPECT_TRUE(aside);
}
