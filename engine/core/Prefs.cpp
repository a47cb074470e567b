/*
 * Keeps typed settings in memory and mirrors them to an SQLite table. Open loads the whole table
 * into g_values, and from then on getters and setters touch only memory. Changes are noted in
 * g_dirty, g_deleted and g_deleteAll until Save writes them in one transaction; Close saves first.
 * While g_db is null the store works from memory alone. The shared state has no lock, so calls
 * must not overlap between threads.
 */
#include "engine/core/Prefs.h"

#include <sqlite3.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <variant>
#include "engine/core/Log.h"

namespace wf::Prefs {
namespace {
using Value = std::variant<int32_t, float, std::string>;
// The held alternative decides the type column: 0 for int, 1 for float, 2 for text.
std::map<std::string, Value> g_values;
// Keys to write and keys to remove. A key is in at most one of the two sets, which Mark and
// DeleteKey maintain.
std::set<std::string> g_dirty;
std::set<std::string> g_deleted;
bool g_deleteAll = false;
sqlite3* g_db = nullptr;
std::string g_path;

// Needs an open g_db. SQLite allocates the error text, so it must be released with sqlite3_free.
bool Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(g_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error("storage: {} ({})", err ? err : "?", sql);
        sqlite3_free(err);
        return false;
    }
    return true;
}

bool LoadAll() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(g_db, "SELECT key, type, ival, fval, sval FROM prefs", -1, &st, nullptr) != SQLITE_OK)
        return false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        int type = sqlite3_column_int(st, 1);
        if (type == 0)
            g_values[key] = int32_t(sqlite3_column_int(st, 2));
        else if (type == 1)
            g_values[key] = float(sqlite3_column_double(st, 3));
        else {
            const unsigned char* t = sqlite3_column_text(st, 4);
            g_values[key] = std::string(t ? reinterpret_cast<const char*>(t) : "");
        }
    }
    sqlite3_finalize(st);
    // Any end other than SQLITE_DONE means the read broke off midway. TryOpen then discards the
    // partial values.
    return rc == SQLITE_DONE;
}

// On success g_db is open and g_values filled; on failure g_db is null again, which is what Save
// and Close test.
bool TryOpen(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &g_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails, and it still has to be closed.
        sqlite3_close(g_db);
        g_db = nullptr;
        return false;
    }
    // Waits up to two seconds for another connection's lock before reporting busy.
    sqlite3_busy_timeout(g_db, 2000);
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") ||
        !Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
              "ival INTEGER, fval REAL, sval TEXT)")) {
        sqlite3_close(g_db);
        g_db = nullptr;
        return false;
    }
    sqlite3_stmt* st = nullptr;
    // A sound database answers with the single row "ok". The && order ensures a row exists before
    // its text is read.
    bool ok = sqlite3_prepare_v2(g_db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    if (!ok || !LoadAll()) {
        sqlite3_close(g_db);
        g_db = nullptr;
        g_values.clear();
        return false;
    }
    return true;
}
}  // namespace

bool Open(const std::string& path) {
    // Must come before the clearing below: it saves pending changes to the old path, and they
    // would be lost otherwise.
    Close();
    g_values.clear();
    g_dirty.clear();
    g_deleted.clear();
    g_deleteAll = false;
    g_path = path;
    if (path.empty()) return true;  // memory only
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (TryOpen(path)) return true;
    // Unreadable store: keep it aside (never delete player data) and start a new one.
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    std::string aside = path + ".corrupt-" + std::to_string(stamp);
    std::filesystem::rename(path, aside, ec);
    // The write-ahead log and its index belong to the old database and must move with it, or the
    // new file would meet a foreign log. Either may be absent, so errors are ignored.
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::rename(path + suffix, aside + suffix, ec);
    Log::Error("storage: {} could not be read; kept as {} and a new store was started", path, aside);
    if (TryOpen(path)) return true;
    // The getters and setters still work after this failure, but Save returns false because the
    // path is not empty.
    Log::Error("storage: cannot create {}; progress is kept in memory only", path);
    return false;
}

// g_values is left filled, so getters still answer after closing.
void Close() {
    if (g_db) {
        Save();
        sqlite3_close(g_db);
        g_db = nullptr;
    }
}

const std::string& Path() { return g_path; }

// A stored value of another type is not converted: after SetFloat("a", 1), GetInt("a", 5) returns
// 5.
int32_t GetInt(const std::string& key, int32_t def) {
    auto it = g_values.find(key);
    if (it == g_values.end()) return def;
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return def;
}
float GetFloat(const std::string& key, float def) {
    auto it = g_values.find(key);
    if (it == g_values.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}
std::string GetString(const std::string& key, const std::string& def) {
    auto it = g_values.find(key);
    if (it == g_values.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}
// Setting a key cancels its pending deletion, and DeleteKey does the reverse, so the last call
// decides.
static void Mark(const std::string& key) {
    g_dirty.insert(key);
    g_deleted.erase(key);
}
void SetInt(const std::string& key, int32_t v) {
    g_values[key] = v;
    Mark(key);
}
void SetFloat(const std::string& key, float v) {
    g_values[key] = v;
    Mark(key);
}
void SetString(const std::string& key, const std::string& v) {
    g_values[key] = v;
    Mark(key);
}
bool HasKey(const std::string& key) { return g_values.count(key) != 0; }
void DeleteKey(const std::string& key) {
    g_values.erase(key);
    g_dirty.erase(key);
    g_deleted.insert(key);
}
// The flag replaces the individual marks. Keys set afterwards become dirty and survive, because
// Save empties the table before it writes.
void DeleteAll() {
    g_values.clear();
    g_dirty.clear();
    g_deleted.clear();
    g_deleteAll = true;
}

// Returns true when everything is stored or the store is memory-only by choice. After a failure
// the pending marks remain, so a later Save tries the same changes again.
bool Save() {
    if (!g_db) {
        // With no database the marks serve no purpose and would only pile up; the values
        // themselves stay.
        g_dirty.clear();
        g_deleted.clear();
        g_deleteAll = false;
        return g_path.empty();
    }
    if (g_dirty.empty() && g_deleted.empty() && !g_deleteAll) return true;
    // Takes the write lock at once, so a competing writer makes this fail before anything has
    // changed.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    bool ok = true;
    if (g_deleteAll) ok = Exec("DELETE FROM prefs");
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* put = nullptr;
    // Once ok is false the later steps are skipped and a statement may stay null, which
    // sqlite3_finalize accepts.
    ok = ok && sqlite3_prepare_v2(g_db, "DELETE FROM prefs WHERE key = ?", -1, &del, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(g_db, "INSERT OR REPLACE INTO prefs (key, type, ival, fval, sval) VALUES (?, ?, ?, ?, ?)",
                                  -1, &put, nullptr) == SQLITE_OK;
    for (auto it = g_deleted.begin(); ok && it != g_deleted.end(); ++it) {
        sqlite3_reset(del);
        sqlite3_bind_text(del, 1, it->c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(del) == SQLITE_DONE;
    }
    for (auto it = g_dirty.begin(); ok && it != g_dirty.end(); ++it) {
        auto v = g_values.find(*it);
        if (v == g_values.end()) continue;
        // A stepped statement must be reset before it is bound again. Clearing the bindings makes
        // unused value columns NULL; otherwise an int row after a text row would keep the old
        // sval.
        sqlite3_reset(put);
        sqlite3_clear_bindings(put);
        sqlite3_bind_text(put, 1, it->c_str(), -1, SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int32_t>(&v->second)) {
            sqlite3_bind_int(put, 2, 0);
            sqlite3_bind_int(put, 3, *i);
        } else if (auto* f = std::get_if<float>(&v->second)) {
            sqlite3_bind_int(put, 2, 1);
            sqlite3_bind_double(put, 4, double(*f));
        } else {
            sqlite3_bind_int(put, 2, 2);
            sqlite3_bind_text(put, 5, std::get<std::string>(v->second).c_str(), -1, SQLITE_TRANSIENT);
        }
        ok = sqlite3_step(put) == SQLITE_DONE;
    }
    sqlite3_finalize(del);
    sqlite3_finalize(put);
    if (!ok || !Exec("COMMIT")) {
        // The message is read before ROLLBACK, since the next SQLite call replaces it.
        Log::Error("storage: saving to {} failed: {}", g_path, sqlite3_errmsg(g_db));
        Exec("ROLLBACK");
        return false;
    }
    // Marks are dropped only once COMMIT has succeeded.
    g_dirty.clear();
    g_deleted.clear();
    g_deleteAll = false;
    return true;
}
}  // namespace wf::Prefs
