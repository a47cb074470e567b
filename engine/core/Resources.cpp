/*
 * Maps asset names to files under one root folder and keeps what was loaded from them. Template
 * and text files are found through AssetPath, which refuses names that could lead out of the root.
 * Typed resources go another way: LoadRaw looks in a cache keyed by type and name, then asks the
 * loader registered for that type, so registration must come before the first load. Prefabs and
 * typed resources are owned here, and changing the root drops them because the same name may then
 * mean another file.
 */
#include "engine/core/Resources.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include "engine/core/Log.h"

namespace wf::Resources {
namespace {
// Function-local statics: loaders may register from static initialisers of other files.
std::filesystem::path& Root() {
    static std::filesystem::path r;
    return r;
}
std::map<std::string, std::unique_ptr<Prefab>>& Prefabs() {
    static std::map<std::string, std::unique_ptr<Prefab>> m;
    return m;
}
std::unordered_map<std::type_index, AnyLoader>& Loaders() {
    static std::unordered_map<std::type_index, AnyLoader> m;
    return m;
}
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Cache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> m;
    return m;
}

// A non-empty environment variable wins over the folder fixed at build time; without either,
// "assets" is taken relative to the working directory.
std::filesystem::path DefaultRoot() {
    if (const char* env = std::getenv("WRENFIELD_ASSETS"); env && *env) return env;
#ifdef WF_ASSET_DIR
    return WF_ASSET_DIR;
#else
    return "assets";
#endif
}
}  // namespace

const std::filesystem::path& AssetRoot() {
    if (Root().empty()) Root() = DefaultRoot();
    return Root();
}
void SetAssetRoot(const std::filesystem::path& p) {
    Root() = p;
    ClearCache();
}

std::optional<std::filesystem::path> AssetPath(const std::string& relative) {
    std::filesystem::path rel(relative);
    if (rel.is_absolute() || relative.empty()) return std::nullopt;
    // Compares whole path parts, so "a/../b" is refused even though it stays inside the root,
    // while "a..b" passes.
    for (auto& part : rel)
        if (part == "..") return std::nullopt;
    return AssetRoot() / rel;
}

std::optional<std::string> LoadText(const std::string& relative, bool logMissing) {
    auto p = AssetPath(relative);
    if (!p) {
        Log::Error("asset path \"{}\" is not allowed", relative);
        return std::nullopt;
    }
    std::ifstream in(*p, std::ios::binary);
    if (!in) {
        if (logMissing) Log::Error("asset \"{}\" not found", relative);
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Exists(const std::string& relative) {
    auto p = AssetPath(relative);
    // With an error code, a file system error gives false instead of an exception.
    std::error_code ec;
    return p && std::filesystem::exists(*p, ec);
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> out;
    auto p = AssetPath(folder);
    if (!p) return out;
    std::error_code ec;
    // A folder that cannot be opened sets ec, which ends the loop before its first round.
    for (std::filesystem::directory_iterator it(*p, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(folder + "/" + name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

const Prefab* LoadPrefab(const std::string& name) {
    // Also finds templates put in by AddPrefab, which then need no file. Failed loads are not
    // remembered, so the next call tries the file again.
    if (auto it = Prefabs().find(name); it != Prefabs().end()) return it->second.get();
    std::string rel = "templates/" + name + ".json";
    auto text = LoadText(rel, false);
    if (!text) {
        Log::Error("template \"{}\" not found ({})", name, rel);
        return nullptr;
    }
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Error("template \"{}\": {} is not a valid JSON object", name, rel);
        return nullptr;
    }
    auto p = std::make_unique<Prefab>(name, std::move(j), (AssetRoot() / rel).string());
    const Prefab* raw = p.get();
    Prefabs()[name] = std::move(p);
    return raw;
}

const Prefab* AddPrefab(const std::string& name, nlohmann::json root) {
    auto p = std::make_unique<Prefab>(name, std::move(root), "<" + name + ">");
    const Prefab* raw = p.get();
    // The map owns the prefab. Reusing a name frees the earlier one, so pointers to it must not be
    // kept across this call or ClearCache.
    Prefabs()[name] = std::move(p);
    return raw;
}

void RegisterLoaderRaw(std::type_index type, AnyLoader loader) { Loaders()[type] = std::move(loader); }

std::shared_ptr<void> LoadRaw(std::type_index type, const std::string& name) {
    auto key = std::make_pair(type, name);
    if (auto it = Cache().find(key); it != Cache().end()) return it->second;
    auto l = Loaders().find(type);
    if (l == Loaders().end()) {
        Log::Error("no loader for resource \"{}\"", name);
        return nullptr;
    }
    auto obj = l->second(name);
    // A null result is not cached, so a later call asks the loader again.
    if (obj) Cache()[key] = obj;
    return obj;
}

void AddRaw(std::type_index type, const std::string& name, std::shared_ptr<void> obj) {
    Cache()[std::make_pair(type, name)] = std::move(obj);
}

void ClearCache() {
    Prefabs().clear();
    Cache().clear();
}
}  // namespace wf::Resources
