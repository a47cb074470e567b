// Stored progress: defaults, types, flush durability across a killed process, bad files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <set>
#include <vector>
#include "engine/core/Prefs.h"

using namespace wf;
namespace fs = std::filesystem;

// Runs the Prefs store against a real SQLite file and checks what is left on disk after closes,
// kills, damage and locks. Each test gets an empty directory of its own, but SetUp does not open
// the store, so a test can first plant a file or rows there. Prefs is reached through static
// calls, so a test closes the store before it opens it again, and what it then reads comes from
// the file. The helpers further down write to the file through a separate connection and compare
// the copies that Prefs sets aside, byte for byte.
struct Storage : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // files.
        dir = fs::temp_directory_path() / ("wf_prefs_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // Closed before the directory goes, so that no open store is left behind for the next
        // test. This also runs after a failed ASSERT, and after tests that have already closed the
        // store.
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
    // Read back before any Save: a value that was set is visible at once, flushed or not.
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
    // The order matters: the clear takes stars with it, while car is set afterwards and has to
    // survive the same Save.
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
        // A separate process is needed because SIGKILL cannot be caught: no destructor, exit
        // handler or Close runs in the child, so only what Save had already written can be found
        // later.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Prefs::Open(db());
            // Each round adds a key and overwrites another: round 0 stores mission_0 = 1 and
            // distance 10, round 2 stores mission_2 = 3 and distance 30.
            Prefs::SetInt("mission_" + std::to_string(round), round + 1);
            Prefs::SetFloat("distance", 10.f * float(round + 1));
            Prefs::Save();
            Prefs::SetInt("unsaved", 99);  // never flushed
            raise(SIGKILL);
            // Keeps the child from running on into the parent's half of the test, should raise
            // ever return.
            _exit(1);
        }
        int status = 0;
        // The parent must not open the store before the child is gone. The status then shows that
        // a signal ended it, not a normal exit.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(Prefs::Open(db())) << "store unreadable after a kill";
        // Checks the keys of the earlier rounds too, since the directory is kept between rounds
        // and a later kill must not cost older progress.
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
    // Open still succeeds here: the bad file is moved out of the way and an empty, writable store
    // takes its place.
    EXPECT_TRUE(Prefs::Open(db()));
    EXPECT_FALSE(Prefs::HasKey("stars"));
    Prefs::SetInt("stars", 3);
    EXPECT_TRUE(Prefs::Save());
    bool aside = false;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("progress.db.corrupt-") == 0) aside = true;
    EXPECT_TRUE(aside);
}

namespace {
// Runs SQL on a file with a connection of its own, as another program would.
void Sql(const std::string& file, const std::string& sql) {
    sqlite3* h = nullptr;
    // An ASSERT in a helper returns from the helper only; the calling test records the failure and
    // goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    // On success err stays null, which the message guards against and sqlite3_free accepts.
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}
std::string Bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
// The -wal and -shm files SQLite keeps beside a database may be set aside under the same prefix.
// They are left out, so one kept store counts as one copy.
std::vector<fs::path> KeptCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.find("progress.db.corrupt-") == 0 && n.find("-wal") == std::string::npos && n.find("-shm") == std::string::npos)
            out.push_back(e.path());
    }
    return out;
}
}  // namespace

// Rows another version or a damaged write left behind: each bad one is skipped, the rest is read.
TEST_F(Storage, BadRowsAreSkippedAndTheRestIsRead) {
    ASSERT_TRUE(Prefs::Open(db()));
    Prefs::SetInt("stars", 21);
    Prefs::SetString("name", "Wren");
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    // Each row is wrong in one way. SQLite allows NULL in a TEXT primary key, an integer column
    // keeps 'abc' as text, and 99999999999 does not fit a 32-bit int.
    Sql(db(), "INSERT INTO prefs (key, type, ival) VALUES (NULL, 0, 5);"
              "INSERT INTO prefs (key, type, ival) VALUES ('nullint', 0, NULL);"
              "INSERT INTO prefs (key, type, sval) VALUES ('badtype', 7, 'x');"
              "INSERT INTO prefs (key, type, ival) VALUES ('textint', 0, 'abc');"
              "INSERT INTO prefs (key, type, ival) VALUES ('huge', 0, 99999999999);"
              "INSERT INTO prefs (key, type, fval) VALUES ('nullfloat', 1, NULL);");
    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_EQ(Prefs::GetInt("stars"), 21);
    EXPECT_EQ(Prefs::GetString("name"), "Wren");
    // Five keys for six bad rows: the row with the NULL key has no name to ask for.
    for (const char* k : {"nullint", "badtype", "textint", "huge", "nullfloat"}) EXPECT_FALSE(Prefs::HasKey(k)) << k;
    EXPECT_TRUE(KeptCopies(dir).empty());
}

// Only a store that is really damaged is moved aside; a locked one is left alone and not written.
TEST_F(Storage, LockedStoreIsNotTakenForDamaged) {
    ASSERT_TRUE(Prefs::Open(db()));
    Prefs::SetInt("stars", 30);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db().c_str(), &other), SQLITE_OK);
    // Exclusive locking mode shuts out readers as well, which BEGIN EXCLUSIVE alone would not do
    // in WAL mode. The UPDATE writes ival back to itself, so stars is still 30 afterwards.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "UPDATE prefs SET ival = ival WHERE key = 'stars';", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(Prefs::Open(db()));
    // Set while no store is open: Save has to report failure, and this 0 must not turn up in the
    // file once the lock is gone.
    Prefs::SetInt("stars", 0);
    EXPECT_FALSE(Prefs::Save());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(KeptCopies(dir).empty());
    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_EQ(Prefs::GetInt("stars"), 30);
}

// Another program's database at our path is never modified, and two failures in the
// same second keep two copies.
TEST_F(Storage, ForeignAndRepeatedFailuresKeepEveryCopy) {
    Sql(db(), "CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('someone');");
    // Taken before Prefs sees the file, so the comparison with the kept copy shows that not one
    // byte changed.
    const std::string foreign = Bytes(db());
    EXPECT_TRUE(Prefs::Open(db()));
    Prefs::SetInt("stars", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::Close();
    std::vector<fs::path> kept = KeptCopies(dir);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(Bytes(kept[0]), foreign);

    // The side files go together with the database, because a leftover log belongs to the old
    // store and not to the text written next. Removing a file that does not exist is no error.
    fs::remove(db());
    fs::remove(db() + "-wal");
    fs::remove(db() + "-shm");
    { std::ofstream(db(), std::ios::binary) << "second damaged store"; }
    EXPECT_TRUE(Prefs::Open(db()));
    Prefs::Close();
    { std::ofstream(db(), std::ios::binary) << "third damaged store"; }
    fs::remove(db() + "-wal");
    fs::remove(db() + "-shm");
    EXPECT_TRUE(Prefs::Open(db()));
    kept = KeptCopies(dir);
    ASSERT_EQ(kept.size(), 3u);
    std::set<std::string> contents;
    for (const fs::path& p : kept) contents.insert(Bytes(p));
    // Three files with three different contents prove that no copy was written over another.
    EXPECT_EQ(contents.size(), 3u);
    EXPECT_TRUE(contents.count("second damaged store"));
    EXPECT_TRUE(contents.count("third damaged store"));
}

// A store made before stores were marked is still ours: its values are read and kept.
TEST_F(Storage, UnmarkedStoreOfOursIsKept) {
    Sql(db(), "CREATE TABLE prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT);"
              "INSERT INTO prefs VALUES ('stars', 0, 17, NULL, NULL);");
    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_EQ(Prefs::GetInt("stars"), 17);
    // The second opening checks that the first one left the store in a state that is still
    // recognised.
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_EQ(Prefs::GetInt("stars"), 17);
    EXPECT_TRUE(KeptCopies(dir).empty());
}

// Writes grouped in a batch are committed once, when the outermost batch ends.
TEST_F(Storage, BatchCommitsAnEventOnce) {
    ASSERT_TRUE(Prefs::Open(db()));
    int commits = 0;
    Prefs::SetAfterCommitHook([&] { ++commits; });
    {
        // Inside a batch Save only asks for a commit. The end of the inner batch does not commit
        // either, as the outer one is still open, so two Saves give one commit.
        Prefs::Batch outer;
        Prefs::SetInt("a", 1);
        Prefs::Save();
        {
            Prefs::Batch inner;
            Prefs::SetInt("b", 2);
            Prefs::Save();
        }
        EXPECT_EQ(commits, 0);
    }
    EXPECT_EQ(commits, 1);
    {
        Prefs::Batch nothingSaved;
        Prefs::SetInt("c", 3);
    }
    EXPECT_EQ(commits, 1);  // no Save asked for inside: nothing committed yet
    // The hook holds a reference to the local counter, so it is removed before Close commits the
    // pending value and before the counter goes out of scope.
    Prefs::SetAfterCommitHook(nullptr);
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(db()));
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetInt("b"), 2);
    EXPECT_EQ(Prefs::GetInt("c"), 3);  // Close saves what is pending
}
