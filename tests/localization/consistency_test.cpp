// Every shipped table holds every text the game looks up, with the list lengths the game
// reads, and no empty text.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"
#include "game/localization/FPLocalization.h"
#include "game/localization/TextTables.h"

namespace {

// Single texts the game looks up by name.
const char* const kSingleKeys[] = {
    "msg_land_pad", "msg_get_water", "msg_fire_ext", "msg_checkpoints", "msg_follow_car", "msg_follow_boat",
    "msg_outrun", "msg_help_man", "msg_help_woman", "msg_go_wreck", "msg_go_tank", "msg_go_wreck_yard",
    "msg_go_army_base", "msg_go_boat", "msg_containers_unloaded", "msg_go_mountain", "msg_land_oxygen",
    "msg_remove_objects", "msg_land_truck", "msg_land_boat", "msg_find_car", "msg_find_cow", "msg_push_bridge",
    "msg_destroy_convoy", "msg_destroy_vehicles", "msg_grab_magnet", "msg_opponents_escape", "opponents_escape",
    "outrun", "failed_water", "stars_collected", "max_distance", "distance", "time", "objects_destroyed",
    "explode_things", "gangsters_crashed", "vehicles_destroyed", "touched_ring", "above_fire", "backwards",
    "correct_side_up", "target_capture", "yes", "no", "m", "km", "km/h", "sec", "secs", "pause", "mission",
    "loading", "mission_complete", "mission_fail", "retry_mission", "respawn", "wrong_way", "grounded",
    "found_stars", "bonus_stars_tips", "achive_the_mission", "no_rings_touched", "landing_backwards",
    "quality_fast", "quality_norm", "quality_high", "control_joy", "control_gyro", "total_dist",
    "max_speed_tips", "toastRate", "or", "need_stars", "map_unlock_p2", "map_unlock_p3", "new_helicopter",
    "new_helicopter_open", "capturing", "heli_1", "heli_2", "heli_3", "heli_4", "heli_5", "heli_6", "heli_7",
    "heli_8", "heli_9", "heli_10",
};

// Lists and the number of entries the game reads from them.
struct ListNeed {
    // Looked up as it stands in the table's arrays map, so the spelling must match the name
    // attribute in the XML exactly.
    std::string key;
    // A lower bound. Being longer passes this check, but the comparison with the English table
    // still demands equal lengths.
    size_t entries;
};
// Returns the fixed lists plus forty generated ones. A new list that the game indexes into needs
// an entry here, with the highest index read plus one as its count.
std::vector<ListNeed> ListNeeds() {
    std::vector<ListNeed> v = {
        {"numbers", 10}, {"level_titles", 41}, {"level_help_message_tutorial", 9},
        {"level_help_message_rescue_man", 4}, {"level_help_message_rescue_woman", 4},
        {"level_help_message_fire_forest", 1}, {"level_help_message_fire_village", 1},
        {"level_help_message_fire_cars", 2}, {"level_help_message_rings", 1},
        {"level_help_message_magnet_wreck", 4}, {"level_help_message_magnet_tank", 4},
        {"level_help_message_chase_car", 1}, {"level_help_message_chase_copter", 2},
        {"level_help_message_chase_boat", 1}, {"level_help_message_unload_boat", 4},
        {"level_help_message_tempest", 3}, {"level_help_message_road_clean", 2},
        {"level_help_message_land_truck", 3}, {"level_help_message_land_boat", 1},
        {"level_help_message_find_car", 2}, {"level_help_message_find_cow", 2},
        {"level_help_message_rockets", 3}, {"level_help_message_magnet_gangsters", 1},
    };
    // Names run from level_description_0 to level_description_39, and each list must hold at least
    // four entries.
    for (int n = 0; n < 40; ++n) v.push_back({"level_description_" + std::to_string(n), 4});
    return v;
}

// Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value and so cannot
// stand in a function that returns a table. After a failed load the caller still gets whatever was
// read, and its own key checks then fail too.
l10n::TextTables LoadTable(const std::string& folder, bool arabic) {
    l10n::TextTables t;
    std::string err;
    l10n::LoadOptions o;
    o.arabic = arabic;
    EXPECT_TRUE(FPLocalization::LoadTableFolder("Localization/" + folder, "strings", o, t, err)) << folder << ": " << err;
    // A successful load is not enough. Duplicate keys and unreadable area files are noted in
    // problems while the loader still returns true, so the list must be empty as well.
    EXPECT_TRUE(t.problems.empty()) << folder << ": " << (t.problems.empty() ? "" : t.problems[0]);
    return t;
}

// The unsuffixed folder and the debug folder have no entry among the shipped codes and are added
// by hand. A newly shipped language is picked up here without a change to the tests.
std::vector<std::string> AllFolders() {
    std::vector<std::string> f = {"values", "values-debug"};
    for (const auto& c : l10n::ShippedLanguageCodes()) f.push_back("values-" + c);
    return f;
}

}  // namespace

TEST(TextTableContent, EveryTableHoldsEveryKeyTheGameReads) {
    const l10n::TextTables en = LoadTable("values-en", false);
    for (const std::string& folder : AllFolders()) {
        SCOPED_TRACE(folder);
        // Only the Arabic folder is loaded with shaping on, so the checks for empty texts below
        // see the shaped result, not the raw XML text.
        const l10n::TextTables t = LoadTable(folder, folder == "values-ar");
        for (const char* k : kSingleKeys) {
            auto it = t.strings.find(k);
            // Must be an ASSERT, since the next line dereferences the iterator. It ends the whole
            // test, so folders after the first one with a missing key are not checked in that run.
            ASSERT_NE(it, t.strings.end()) << k;
            EXPECT_FALSE(it->second.empty()) << k;
        }
        for (const ListNeed& n : ListNeeds()) {
            auto it = t.arrays.find(n.key);
            ASSERT_NE(it, t.arrays.end()) << n.key;
            // The floor comes from what the game reads. It would still catch a list that is too
            // short in the English table itself, which the comparison between tables further down
            // cannot see.
            EXPECT_GE(it->second.size(), n.entries) << n.key;
            for (size_t i = 0; i < it->second.size(); ++i) EXPECT_FALSE(it->second[i].empty()) << n.key << "[" << i << "]";
        }
        // The same keys and list lengths as the English table: nothing missing, nothing extra.
        std::set<std::string> a, b;
        // Only the keys are collected, as the texts differ by language. Comparing two sets lets
        // gtest print both when they differ, which shows the odd key.
        for (auto& [k, v] : t.strings) a.insert(k);
        for (auto& [k, v] : en.strings) b.insert(k);
        EXPECT_EQ(a, b);
        // Runs from English to the other table only, so by itself it finds missing lists but not
        // extra ones.
        for (auto& [k, v] : en.arrays) {
            auto it = t.arrays.find(k);
            ASSERT_NE(it, t.arrays.end()) << k;
            EXPECT_EQ(it->second.size(), v.size()) << k;
        }
        // Closes the other direction. If all n English lists were found in this table and it holds
        // exactly n, there is no room for an extra one.
        EXPECT_EQ(t.arrays.size(), en.arrays.size());
    }
}

// The position in the list is the digit's value, so a swapped or missing entry would show wrong
// numbers on screen without any error.
TEST(TextTableContent, DigitGlyphsAreOneCharacterEach) {
    for (const std::string& folder : AllFolders()) {
        const l10n::TextTables t = LoadTable(folder, folder == "values-ar");
        auto it = t.arrays.find("numbers");
        ASSERT_NE(it, t.arrays.end()) << folder;
        // Exactly ten, because the loop below indexes entries 0 to 9 without a further check.
        ASSERT_EQ(it->second.size(), 10u) << folder;
        for (size_t d = 0; d < 10; ++d) {
            // Counted in code points, not bytes: an Arabic digit takes two bytes in UTF-8, so the
            // size of the plain string would be 2 for a correct entry.
            std::u32string g = l10n::ToUtf32(it->second[d]);
            ASSERT_EQ(g.size(), 1u) << folder << " digit " << d;
            // Arabic-Indic digits are consecutive from U+0660, so d = 3 must give U+0663. The
            // other folders, debug included, must hold the plain digits.
            if (folder == "values-ar") EXPECT_EQ(g[0], char32_t(0x0660 + d));
            else EXPECT_EQ(g[0], char32_t(U'0' + d)) << folder;
        }
    }
}

// Every label a scene or a template names for its text exists in the tables: a missing key
// leaves the label empty in every language (it did for the options' sound toggle).
TEST(TextTableContent, EveryLabelKeyInScenesAndTemplatesExists) {
    // One table is enough here, because the first test holds every folder to the same keys and
    // list lengths.
    const l10n::TextTables en = LoadTable("values", false);
    std::vector<std::string> missing;
    // Counts the labels found, so that the test can tell "nothing missing" from "nothing looked
    // at".
    size_t labels = 0;
    // A std::function and not auto, because the lambda calls itself by name.
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& j,
                                                                              const std::string& file) {
        if (j.is_object()) {
            if (j.value("type", "") == "setLanguageString") {
                ++labels;
                const std::string key = j.value("LocalizationName", "");
                const bool isArray = j.value("isArrayString", false);
                if (isArray) {
                    auto it = en.arrays.find(key);
                    const int index = j.value("ArrayKey", 0);
                    // The end check comes first and guards the dereference after it. With 41
                    // titles, indexes 0 to 40 pass, while 41 and -1 are reported.
                    if (it == en.arrays.end() || index < 0 || size_t(index) >= it->second.size())
                        missing.push_back(file + ": list " + key + "[" + std::to_string(index) + "]");
                } else if (!en.strings.count(key)) {
                    missing.push_back(file + ": " + key);
                }
            }
            // Goes on into the members of a matched label too, so labels are found at any depth of
            // nesting.
            for (const auto& [k, v] : j.items()) walk(v, file);
        } else if (j.is_array()) {
            for (const auto& v : j) walk(v, file);
        }
    };
    const std::filesystem::path root = wf::Resources::AssetRoot();
    for (const char* folder : {"scenes", "templates"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (!e.is_regular_file() || e.path().extension() != ".json") continue;
            std::ifstream in(e.path());
            // The last argument turns exceptions off: a malformed file gives a discarded value,
            // which the next line reports with its path.
            const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << e.path();
            walk(j, std::filesystem::relative(e.path(), root).string());
        }
    }
    // If the component's type name changed in the scenes, no label would match and the missing
    // list would stay empty. This line makes that a failure.
    EXPECT_GT(labels, 0u);
    // Calling front() on the list is sound because gtest evaluates the streamed message only when
    // the check fails, which is when the list has an entry.
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
}
