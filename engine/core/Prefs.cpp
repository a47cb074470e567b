/*
 * Serves preferences from an in-memory map and writes changes to an SQLite table when Save is
 * called. Open loads every readable row into the map, getters look only there, and setters and
 * deletes also note the key for the next Save. Save writes the noted changes in one transaction
 * and forgets them once it has committed. When the store cannot be opened, the map keeps working
 * for the run without saving. The state is global and has no lock, so calls must not overlap
 * between threads.
 */
#include "engine/core/Prefs.h"

#include <sqlite3.h>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <variant>
#include <vector>
#include "engine/core/Log.h"

namespace wf::Prefs {
namespace {
using Value = std::variant<int32_t, float, std::string>;
std::map<std::string, Value> g_values;
// Keys set since the last commit. A key is in g_dirty or g_deleted, not both, because the later
// call removes it from the other set.
std::set<std::string> g_dirty;
std::set<std::string> g_deleted;
// Save carries this out before single deletes and writes, so values set after DeleteAll survive.
bool g_deleteAll = false;
sqlite3* g_db = nullptr;
std::string g_path;
bool g_warnedUnsaved = false;
// Number of live Batch objects; above zero, Save only records the request in g_batchSave.
int g_batchDepth = 0;
bool g_batchSave = false;
std::function<void()> g_afterCommit;

bool Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(g_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Log::Error("storage: {} ({})", err ? err : "?", sql);
        sqlite3_free(err);
        return false;
    }
    return true;
}

// Marks a store as ours, so that another program's database at the same path is never
// written to ("WRNF").
constexpr int kApplicationId = 0x57524E46;

// Decides what Open does with the file: Damaged alone lets it be moved aside, while Busy and
// Denied leave it in place.
enum class OpenResult { Ok, Damaged, Busy, Denied };

OpenResult Classify(int rc) {
    // The low byte of an extended code is its primary code. SQLITE_BUSY_SNAPSHOT, 517, gives 5,
    // which is SQLITE_BUSY.
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT: return OpenResult::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return OpenResult::Busy;
        default: return OpenResult::Denied;  // read-only, no permission, disk errors...
    }
}

// Reads every row; a row whose key or value is missing or of the wrong type is skipped.
bool LoadAll(std::string& why) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(g_db, "SELECT key, type, ival, fval, sval FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(g_db);
        return false;
    }
    int rc;
    int skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT || sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
            ++skipped;
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), size_t(sqlite3_column_bytes(st, 0)));
        const int type = sqlite3_column_int(st, 1);
        // Types 0, 1 and 2 keep their value in columns 2, 3 and 4 (ival, fval, sval).
        const int valueColumn = type + 2;
        const int want = type == 0 ? SQLITE_INTEGER : type == 1 ? SQLITE_FLOAT : SQLITE_TEXT;
        // The range test comes first, so a row with type 9 is skipped without asking for column
        // 11.
        if (type < 0 || type > 2 || sqlite3_column_type(st, valueColumn) != want) {
            ++skipped;
            continue;
        }
        if (type == 0) {
            // Read as 64 bits so that a number too large for int32_t is noticed and skipped
            // instead of being cut down.
            const sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v < INT32_MIN || v > INT32_MAX) {
                ++skipped;
                continue;
            }
            g_values[key] = int32_t(v);
        } else if (type == 1) {
            g_values[key] = float(sqlite3_column_double(st, 3));
        } else {
            g_values[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                                        size_t(sqlite3_column_bytes(st, 4)));
        }
    }
    if (skipped) Log::Warn("storage: {} unreadable row(s) in {} skipped", skipped, g_path);
    why = rc == SQLITE_DONE ? "" : sqlite3_errmsg(g_db);
    const int err = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_extended_errcode(g_db);
    sqlite3_finalize(st);
    if (err != SQLITE_OK) why += " [" + std::to_string(err) + "]";
    // Ending on anything but SQLITE_DONE means the table was not read to its end; TryOpen then
    // drops the rows loaded so far through Fail.
    return rc == SQLITE_DONE;
}

// Runs one statement; on failure says why and how it failed.
bool Run(const char* sql, int& rc, std::string& why) {
    char* err = nullptr;
    rc = sqlite3_exec(g_db, sql, nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return true;
    // The extended code says more in logs, and Classify reduces it again.
    rc = sqlite3_extended_errcode(g_db);
    why = std::string(err ? err : sqlite3_errstr(rc)) + " (" + sql + ")";
    sqlite3_free(err);
    return false;
}

// Reads one integer or text result of a query; false when the query fails.
bool QueryText(const char* sql, std::vector<std::string>& rows, int& rc, std::string& why) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(g_db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            // A NULL result becomes an empty string, so every row still gives one entry.
            rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
        // SQLITE_DONE is the normal end of stepping; it is turned into SQLITE_OK so one test
        // covers prepare and step errors.
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        rc = sqlite3_extended_errcode(g_db);
        why = std::string(sqlite3_errmsg(g_db)) + " (" + sql + ")";
    }
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

// Closes the handle, which SQLite usually provides even when opening fails, and empties the map so
// a half-read store does not leak into the run. With g_db null, Save knows there is no store.
OpenResult Fail(OpenResult r) {
    sqlite3_close(g_db);
    g_db = nullptr;
    g_values.clear();
    return r;
}

// Opens the file, checks whose it is, prepares the table, verifies integrity and loads the rows,
// in that order. Each failure leaves its reason in `why` and goes through Fail, so g_db stays set
// only on Ok.
OpenResult TryOpen(const std::string& path, std::string& why) {
    int rc = sqlite3_open_v2(path.c_str(), &g_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = g_db ? sqlite3_errmsg(g_db) : sqlite3_errstr(rc);
        return Fail(Classify(sqlite3_extended_errcode(g_db)));
    }
    // Lets a statement wait up to two seconds for another connection's lock before it reports
    // busy.
    sqlite3_busy_timeout(g_db, 2000);
    // Look before writing anything: a database that is not a store of ours is left untouched.
    std::vector<std::string> id, tables;
    if (!QueryText("PRAGMA application_id", id, rc, why) ||
        !QueryText("SELECT name FROM sqlite_master WHERE type = 'table'", tables, rc, why))
        return Fail(Classify(rc));
    const bool marked = !id.empty() && id[0] == std::to_string(kApplicationId);
    // An id of 0 is SQLite's default. Such a file is accepted only when it has no tables, as a new
    // one does, or just "prefs".
    const bool plainOurs = !id.empty() && id[0] == "0" && (tables.empty() || (tables.size() == 1 && tables[0] == "prefs"));
    if (!marked && !plainOurs) {
        why = "it is a database of another program";
        return Fail(OpenResult::Damaged);
    }
    // The chain stops at the first failure, so rc and why describe that statement. With WAL, FULL
    // syncs the log at each commit, so a committed save survives a power loss.
    if (!Run("PRAGMA journal_mode=WAL", rc, why) || !Run("PRAGMA synchronous=FULL", rc, why) ||
        !Run("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
             "ival INTEGER, fval REAL, sval TEXT)", rc, why))
        return Fail(Classify(rc));
    // Written after the table exists. If the run stops between the two steps, the next open still
    // accepts the file as unmarked with only "prefs".
    if (!marked && !Run(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str(), rc, why))
        return Fail(Classify(rc));
    std::vector<std::string> check;
    if (!QueryText("PRAGMA quick_check", check, rc, why)) return Fail(Classify(rc));
    // quick_check answers with the single row "ok" when it finds nothing; otherwise its first row
    // describes a problem.
    if (check.empty() || check[0] != "ok") {
        why = "integrity check: " + (check.empty() ? std::string("no answer") : check[0]);
        return Fail(OpenResult::Damaged);
    }
    if (!LoadAll(why)) return Fail(Classify(sqlite3_extended_errcode(g_db)));
    return OpenResult::Ok;
}

// A name for the kept copy that no earlier copy has.
std::string AsideName(const std::string& path) {
    auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string base = path + ".corrupt-" + std::to_string(stamp);
    std::string name = base;
    std::error_code ec;
    // Tries the base name, then "-2", "-3" and so on. The "-wal" name is tested too, because the
    // log file is moved along with the store.
    for (int n = 2; std::filesystem::exists(name, ec) || std::filesystem::exists(name + "-wal", ec); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}
}  // namespace

bool Open(const std::string& path) {
    // Comes before the clearing below, because closing saves pending changes of the previous store
    // from g_values to its own file.
    Close();
    g_values.clear();
    g_dirty.clear();
    g_deleted.clear();
    g_deleteAll = false;
    g_path = path;
    g_warnedUnsaved = false;
    // g_db stays null here, and Save then reports success because the path is empty.
    if (path.empty()) return true;  // memory only
    std::error_code ec;
    // The error is not examined here; if the folder is missing, TryOpen fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string why;
    switch (TryOpen(path, why)) {
        case OpenResult::Ok: return true;
        case OpenResult::Busy:
            Log::Error("storage: {} is in use by another program ({}); playing on without saving", path, why);
            return false;
        case OpenResult::Denied:
            Log::Error("storage: cannot open {} ({}); playing on without saving, the file is left as it is", path, why);
            return false;
        case OpenResult::Damaged: break;
    }
    // A damaged store: keep it aside (never delete player data) and start a new one.
    const std::string aside = AsideName(path);
    std::filesystem::rename(path, aside, ec);
    if (ec) {
        Log::Error("storage: {} could not be read ({}) and could not be moved aside ({}); playing on without "
                   "saving, the file is left as it is", path, why, ec.message());
        return false;
    }
    // The log can hold committed pages not yet in the main file, so it belongs with the kept copy.
    // Left behind, it would sit beside the new database of the same name.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::error_code sec;
        if (std::filesystem::exists(path + suffix, sec)) std::filesystem::rename(path + suffix, aside + suffix, sec);
    }
    Log::Error("storage: {} could not be read ({}); kept as {} and a new store was started", path, why, aside);
    if (TryOpen(path, why) == OpenResult::Ok) return true;
    Log::Error("storage: cannot create {} ({}); playing on without saving", path, why);
    return false;
}

void Close() {
    if (g_db) {
        // Needs the handle still open, so it comes before sqlite3_close.
        Save();
        sqlite3_close(g_db);
        g_db = nullptr;
    }
}

const std::string& Path() { return g_path; }

// Returns the default for a missing key and also for one of another type: a value stored by
// SetFloat is not converted. The other getters follow the same rule.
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
static void Mark(const std::string& key) {
    g_dirty.insert(key);
    g_deleted.erase(key);
}
void SetInt(const std::string& key, int32_t v) {
    // Assignment replaces the stored type as well, so the last setter decides which getter finds
    // the key.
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
    // Noted even when the key was not in the map; deleting a row that does not exist is no error
    // in SQL.
    g_deleted.insert(key);
}
void DeleteAll() {
    g_values.clear();
    // Changes noted earlier are pointless once the whole table is emptied.
    g_dirty.clear();
    g_deleted.clear();
    g_deleteAll = true;
}

// Writes noted changes in one transaction, so either all reach the file or none do. On failure the
// notes are kept and the next Save tries them again.
bool Save() {
    if (g_batchDepth > 0) {
        // True here means only that the request was taken; the outermost Batch writes when it
        // ends.
        g_batchSave = true;
        return true;
    }
    if (!g_db) {
        // With no store there is nowhere to write, so the notes are dropped while the values stay
        // readable. Only a run with an empty path counts as success.
        g_dirty.clear();
        g_deleted.clear();
        g_deleteAll = false;
        if (!g_path.empty() && !g_warnedUnsaved) {
            Log::Warn("storage: {} is not open; progress of this run is not saved", g_path);
            g_warnedUnsaved = true;
        }
        return g_path.empty();
    }
    if (g_dirty.empty() && g_deleted.empty() && !g_deleteAll) return true;
    // Takes the write lock at once, so a competing writer shows up here, before anything has
    // changed.
    if (!Exec("BEGIN IMMEDIATE")) return false;
    bool ok = true;
    if (g_deleteAll) ok = Exec("DELETE FROM prefs");
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* put = nullptr;
    // Once ok is false the remaining steps are skipped; a statement never prepared stays null,
    // which sqlite3_finalize accepts.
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
        sqlite3_reset(put);
        // Reset keeps old bindings. Without this, an int written after a string would carry that
        // string along in sval.
        sqlite3_clear_bindings(put);
        sqlite3_bind_text(put, 1, it->c_str(), -1, SQLITE_TRANSIENT);
        if (auto* i = std::get_if<int32_t>(&v->second)) {
            // The codes 0, 1 and 2 must match those LoadAll expects, or the rows are skipped on
            // the next open.
            sqlite3_bind_int(put, 2, 0);
            sqlite3_bind_int(put, 3, *i);
        } else if (auto* f = std::get_if<float>(&v->second)) {
            sqlite3_bind_int(put, 2, 1);
            // Every finite float fits a double exactly, so loading gives back the same value.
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
        Log::Error("storage: saving to {} failed: {}", g_path, sqlite3_errmsg(g_db));
        Exec("ROLLBACK");
        return false;
    }
    g_dirty.clear();
    g_deleted.clear();
    g_deleteAll = false;
    // Runs after the notes are cleared, so a Save made from the hook without new changes returns
    // at once instead of recursing. A Save with nothing to write does not reach it.
    if (g_afterCommit) g_afterCommit();
    return true;
}

Batch::Batch() { ++g_batchDepth; }
Batch::~Batch() {
    // Only the outermost batch writes, and only if Save was requested inside it. Three Saves in
    // two nested batches make one transaction; changes without a Save stay noted.
    if (--g_batchDepth == 0 && g_batchSave) {
        g_batchSave = false;
        Save();
    }
}

void SetAfterCommitHook(std::function<void()> hook) { g_afterCommit = std::move(hook); }
}  // namespace wf::Prefs
