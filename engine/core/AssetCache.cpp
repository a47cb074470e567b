/*
 * Keeps generated bytes in files named after the kind and a hash of kind, version and inputs.
 * Store writes a header and the payload to a temporary file and renames it into place; Load works
 * out the same path from the same three values and checks header, length and payload hash before
 * it hands the bytes back. Both do nothing when the cache is turned off or no folder can be worked
 * out. A caller has to be ready to make the data itself after any Load.
 */
#include "engine/core/AssetCache.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"

namespace wf::AssetCache {

namespace {
// File layout: header, then the payload.
struct Header {
    char magic[4];         // "WFAC"
    uint32_t version;      // the generator's
    uint64_t inputsHash;   // of the description of its inputs
    uint64_t size;         // payload bytes
    uint64_t payloadHash;  // of the payload
};
// The struct goes to disk as raw bytes, so its layout is the file format: 4 + 4 + 8 + 8 + 8 = 32,
// with no padding.
static_assert(sizeof(Header) == 32);
constexpr char kMagic[4] = {'W', 'F', 'A', 'C'};

bool Disabled() {
    const char* v = std::getenv("WRENFIELD_NO_CACHE");
    // Unset, empty and "0" leave the cache on; any other value turns it off.
    return v && *v && std::strcmp(v, "0") != 0;
}

std::string Hex(uint64_t v) {
    static const char* d = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4) s[size_t(i)] = d[v & 15];
    return s;
}
}  // namespace

// h is the running state, so calls can be chained: Hash(b, Hash(a)) equals the hash of a followed
// directly by b.
uint64_t Hash(std::string_view bytes, uint64_t h) {
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::filesystem::path Folder() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::filesystem::path(x) / "wrenfield";
    if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".cache" / "wrenfield";
    return {};
}

std::filesystem::path EntryPath(std::string_view kind, uint32_t version, std::string_view inputs) {
    std::filesystem::path dir = Folder();
    if (dir.empty()) return {};
    // Nothing separates the three parts: version 1 with inputs "2x" gives the same key as version
    // 12 with "x". The version in the header tells such entries apart when they are read.
    const uint64_t key = Hash(inputs, Hash(std::to_string(version), Hash(kind)));
    return dir / (std::string(kind) + "-" + Hex(key) + ".bin");
}

std::optional<std::vector<uint8_t>> Load(std::string_view kind, uint32_t version, std::string_view inputs) {
    if (Disabled()) return std::nullopt;
    const std::filesystem::path path = EntryPath(kind, version, inputs);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;  // not made yet
    Header h{};
    in.read(reinterpret_cast<char*>(&h), sizeof h);
    const uint64_t inputsHash = Hash(inputs);
    auto bad = [&](const char* why) -> std::optional<std::vector<uint8_t>> {
        Log::Warn("cache file {} {}; making it again", path.string(), why);
        return std::nullopt;
    };
    if (!in || std::memcmp(h.magic, kMagic, 4) != 0) return bad("has no valid header");
    if (h.version != version || h.inputsHash != inputsHash) return bad("was made from other inputs");
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(path, ec);
    // Compared before the buffer is made, so a damaged size field cannot ask for a huge
    // allocation. A file that is too long is refused as well.
    if (ec || fileSize != sizeof(Header) + h.size) return bad("is truncated");
    std::vector<uint8_t> data(size_t(h.size));
    in.read(reinterpret_cast<char*>(data.data()), std::streamsize(data.size()));
    if (!in) return bad("is truncated");
    if (Hash(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())) != h.payloadHash)
        return bad("is damaged");
    return data;
}

bool Store(std::string_view kind, uint32_t version, std::string_view inputs, const void* data, size_t size) {
    if (Disabled()) return false;
    const std::filesystem::path path = EntryPath(kind, version, inputs);
    if (path.empty()) return false;
    std::error_code ec;
    // An error here is not looked at: without the folder, opening the temporary file fails and is
    // handled below.
    std::filesystem::create_directories(path.parent_path(), ec);
    Header h{};
    std::memcpy(h.magic, kMagic, 4);
    h.version = version;
    h.inputsHash = Hash(inputs);
    h.size = size;
    h.payloadHash = Hash(std::string_view(static_cast<const char*>(data), size));
    // Written beside it, then renamed over it: a reader never sees half a file, and two
    // copies of the game starting at once each leave a whole one.
    const std::filesystem::path tmp = path.string() + ".tmp" + std::to_string(::getpid());
    {
        // The enclosing braces close the stream, and so flush it, before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(static_cast<const char*>(data), std::streamsize(size));
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            Log::Warn("cache file {} could not be written", path.string());
            return false;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        Log::Warn("cache file {} could not be written", path.string());
        return false;
    }
    return true;
}

}  // namespace wf::AssetCache
