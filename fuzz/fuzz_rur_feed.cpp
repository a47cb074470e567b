// The cross-promotion feed reply, read as the manager reads it: the document, every entry,
// and the slot, package and cache file name made from each. A file name that could leave the
// cache folder is a failure, as is any crash.
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "fuzz_common.h"
#include "game/services/RUR_Manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    std::string error;
    std::optional<nlohmann::json> doc = RUR_Manager::ReadFeed(fuzz::Text(data, size), error);
    if (!doc) return 0;
    for (const nlohmann::json& entry : (*doc)["slots"]) {
        std::string missing;
        std::optional<JsonSlotData> e = RUR_Manager::ReadSlot(entry, missing);
        if (!e) continue;
        const std::optional<int> slot = RUR_Manager::SlotIntOf(e->slotid);
        const std::optional<char> letter = RUR_Manager::SlotCharOf(e->slotid);
        (void)RUR_Manager::PackageNameOf(e->adurl);
        (void)RUR_Manager::ConvertToSecureProtocol(e->imgurl);
        if (!slot || !letter) continue;
        const std::string name = RUR_Manager::FileNameFor(*slot, *letter, e->imgurl);
        if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find("..") != std::string::npos || name.empty())
            std::abort();
    }
    return 0;
}
