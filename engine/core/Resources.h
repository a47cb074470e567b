#pragma once
// Assets by name: templates (prefabs), text files and typed resources whose loaders are
// registered by the module that owns the type (textures by the renderer, clips by audio...).
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>
#include <nlohmann/json.hpp>

namespace wf {

// A template: an object tree described in JSON, instantiated with wf::Instantiate.
class Prefab {
public:
    Prefab(std::string name, nlohmann::json root, std::string file)
        : name_(std::move(name)), root_(std::move(root)), file_(std::move(file)) {}
    const std::string& name() const { return name_; }
    const nlohmann::json& json() const { return root_; }
    const std::string& file() const { return file_; }

private:
    std::string name_;
    nlohmann::json root_;
    std::string file_;
};

// A typed resource handle as stored in component fields (JSON: the resource name).
template <class T>
struct Res {
    std::shared_ptr<T> ptr;
    std::string name;
    T* get() const { return ptr.get(); }
    T* operator->() const { return ptr.get(); }
    explicit operator bool() const { return bool(ptr); }
};

namespace Resources {
// The asset folder (default: the source tree's assets/, or $WRENFIELD_ASSETS).
const std::filesystem::path& AssetRoot();
void SetAssetRoot(const std::filesystem::path& p);
// A path under the asset folder; rejects absolute paths and "..".
std::optional<std::filesystem::path> AssetPath(const std::string& relative);
// Reads a text file below assets/ (nullopt and a logged error when missing).
std::optional<std::string> LoadText(const std::string& relative, bool logMissing = true);
bool Exists(const std::string& relative);
// The files directly inside a folder below assets/ whose names end with `suffix`, as paths
// relative to assets/, sorted by name (empty when the folder is missing or not allowed).
std::vector<std::string> ListFiles(const std::string& folder, const std::string& suffix);

// "heli/Heli1" -> assets/templates/heli/Heli1.json (cached).
const Prefab* LoadPrefab(const std::string& name);
// Registers an in-memory template (tests, generated content).
const Prefab* AddPrefab(const std::string& name, nlohmann::json root);

using AnyLoader = std::function<std::shared_ptr<void>(const std::string& name)>;
void RegisterLoaderRaw(std::type_index type, AnyLoader loader);
std::shared_ptr<void> LoadRaw(std::type_index type, const std::string& name);
void AddRaw(std::type_index type, const std::string& name, std::shared_ptr<void> obj);
void ClearCache();

template <class T> void RegisterLoader(std::function<std::shared_ptr<T>(const std::string&)> fn) {
    RegisterLoaderRaw(typeid(T), [fn](const std::string& n) -> std::shared_ptr<void> { return fn(n); });
}
template <class T> std::shared_ptr<T> Load(const std::string& name) {
    return std::static_pointer_cast<T>(LoadRaw(typeid(T), name));
}
template <class T> void Add(const std::string& name, std::shared_ptr<T> obj) { AddRaw(typeid(T), name, obj); }
}  // namespace Resources

}  // namespace wf
