#pragma once
// Persistent key/value storage (32-bit ints, 32-bit floats, strings) in one SQLite file.
// Writes are kept in memory until Save(), which commits them in one transaction: a crash
// never loses a saved value and never leaves the file unreadable.
#include <cstdint>
#include <functional>
#include <string>

namespace wf::Prefs {
// Opens (or creates) the store. An empty path keeps everything in memory (tests).
bool Open(const std::string& path);
void Close();  // saves first
const std::string& Path();

int32_t GetInt(const std::string& key, int32_t def = 0);
void SetInt(const std::string& key, int32_t v);
float GetFloat(const std::string& key, float def = 0.f);
void SetFloat(const std::string& key, float v);
std::string GetString(const std::string& key, const std::string& def = "");
void SetString(const std::string& key, const std::string& v);
bool HasKey(const std::string& key);
void DeleteKey(const std::string& key);
void DeleteAll();
// Flush: commits every change since the last Save. Returns false (and logs) on failure;
// the changes then stay pending for the next Save.
bool Save();

// Groups the writes of one event (a bonus star, a mission result, a purchase): Save() calls
// made while a batch lives are held, and everything is committed together when the outermost
// batch ends, so a crash leaves all of the event stored or none of it.
class Batch {
public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};

// Called after every committed transaction; crash tests use it to stop a process right there.
void SetAfterCommitHook(std::function<void()> hook);
}  // namespace wf::Prefs
