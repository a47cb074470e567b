#pragma once
// A cache on disk for what is slow to make at start (terrain heights, generated meshes and
// textures): each entry is found by what it was made from (a description of the generator's
// inputs) and the generator's version, so a change of either makes a new entry and the old
// one is simply not found any more. Entries are checked when read: a missing, truncated or
// damaged file is reported and reads as absent, and the caller makes the asset again.
//
// Folder: $XDG_CACHE_HOME/wrenfield, else ~/.cache/wrenfield. Nothing is cached when neither
// can be made; WRENFIELD_NO_CACHE=1 turns the cache off (a clean measurement of a cold start).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wf::AssetCache {

// 64-bit FNV-1a: names entries and checks their contents.
uint64_t Hash(std::string_view bytes, uint64_t seed = 0xcbf29ce484222325ull);

std::filesystem::path Folder();
// The file an entry of `kind` made by generator `version` from `inputs` lives in.
std::filesystem::path EntryPath(std::string_view kind, uint32_t version, std::string_view inputs);

// The bytes stored for these inputs, or nothing (not cached yet, or unreadable: logged).
std::optional<std::vector<uint8_t>> Load(std::string_view kind, uint32_t version, std::string_view inputs);
// Stores the bytes; a failure is logged and only costs the next start its time.
bool Store(std::string_view kind, uint32_t version, std::string_view inputs, const void* data, size_t size);

}  // namespace wf::AssetCache
