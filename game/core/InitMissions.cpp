/*
 * Turns a constant table into the OneMission records that the rest of the game reads.
 * setAllMissions walks the table in order, numbers the records from 1, translates the quantity and
 * unit words, and copies the other texts as they are. Because the vector is emptied and refilled,
 * the current selection is carried across by Id and not by pointer. Language data must be loaded
 * before the call, since the translated words are stored in the records.
 */
#include "game/core/InitMissions.h"

#include <string>

#include "game/core/Config.h"
#include "game/localization/FPLocalization.h"

namespace {

// The table rows are filled by position, so the order of these members must match the order of the
// values in each row. Swapping two neighbours of the same type, such as star3 and star2, would
// still compile and silently change the missions.
struct Row {
    // One of the Config type constants: 33 in the first row is typeTutorial, 8 in the third is
    // typeFollowMe.
    int type;
    bool hasSB;
    // The three-star threshold comes first. Record 3 has 35 and 50 with "<=": 35 m belongs to
    // three stars and 50 m to two.
    float star3, star2;
    // Each sign belongs to the threshold with the same number. They can differ within a row:
    // record 10 pairs 9 with "=" and 7 with ">=".
    const char* signe3;
    const char* signe2;
    // A localization key and not display text; it is looked up when the records are built.
    const char* msgKey;
    const char* uniteKey;  // "" for counts
    // Copied without interpretation, and independent of the star thresholds: record 12 has 35 and
    // 50 here but 25 and 40 as thresholds.
    float opt1, opt2, opt3;
    const char* line1;
    // May be empty, as in records 36 and 39, so whatever displays it has to cope with an empty
    // string.
    const char* line2;
    // The three intro texts go to introCam1, introCam2 and introCam3 in this order, untranslated.
    const char* intro1;
    const char* intro2;
    const char* intro3;
};

// Thresholds, options and the English working texts, in order of Id (1 to 41).
// Records 1 to 20 are on the first map, 21 to 41 on the second.
const Row kCatalogue[] = {
    {33, false, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Tutorial", "Learn to fly you copter", "Take off, move to the checkpoints", "and Land on the pad", "Try to get stars !"},
    {34, true, 2, 1, "=", "=", "stars_collected", "", 1, 0, 0, "Rescue Hill", "Winching up into a helicopter", "A women needs help", "Use your copter to save her", "Try to get stars !"},
    {8, false, 35, 50, "<=", "<=", "max_distance", "m", 35, 50, 0, "Car Chase", "Follow the Car", "Try to follow the car !", "Don't get outrun", "Go !"},
    {5, false, 0, 38, "<=", "<=", "time", "secs", 0, 0, 0, "Checkpoint Course", "Finish the course", "Go through the checkpoints", "as fast as possible", "Don't touch the rings !"},
    {35, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Temple Fire", "Extinguish the fire", "Get some water", "And extinguish the fire", "Good luck !"},
    {36, false, 0, 35, "<=", "<=", "time", "secs", 0, 0, 0, "Truck Landing", "Landing on the truck", "Intercept the truck", "And land on it", "Landing Backwards = 3 stars"},
    {37, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Transport Wreck", "Transport an old car", "Grab the old car", "And go to the wrecking yard", "Nature tells you thank you"},
    {5, false, 0, 37, "<=", "<=", "time", "secs", 0, 0, 0, "Checkpoint Course 2", "Finish the course", "Go through the checkpoints", "as fast as possible", "Don't touch the rings !"},
    {38, false, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Tempest Everest", "Get back the oxygen bottles", "Get the empty oxygen cylinders", "At the top of the everest", "Becareful, the weather is bad"},
    {30, true, 9, 7, "=", ">=", "objects_destroyed", "", 0, 0, 0, "Clear the road", "Destroy all of the objects around you", "Remove all the objects", "to clear the road", "Go !"},
    {36, false, 0, 40, "<=", "<=", "time", "secs", 0, 0, 0, "Boat Landing", "Landing on the boat", "Intercept the boat", "And land on it", "Landing Backwards = 3 stars"},
    {8, false, 25, 40, "<=", "<=", "max_distance", "m", 35, 50, 0, "Car Chase 2", "Follow the Car", "Try to follow the car !", "Don't get outrun", "Go !"},
    {39, true, 0, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Unload Boat", "Unload all the containers", "Grab all the containers", "And drop them on the platform", "In the correct side up"},
    {35, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Car Accident", "Extinguish the fire", "There is a car accident", "Get some water", "And extinguish the fire"},
    {34, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Rescue Bridge", "Winching up into a helicopter", "A man needs help", "Use your copter to save her", "Try to get stars !"},
    {34, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Rescue Tempest", "Winching up into a helicopter", "A man needs help", "Use your copter to save her", "Becareful, the weather is bad"},
    {40, true, 3, 2, "=", "=", "gangsters_crashed", "", 0, 3, 1, "Gangsters bridge", "Stop all the gangsters", "Don't let the gangsters escape", "Use rockets to stop them", "Before the end of the course !"},
    {8, false, 25, 40, "<=", "<=", "max_distance", "m", 20, 35, 0, "Copter Chase", "Follow the Police Copter", "Training to keep up with helicopter", "during police chases !", "Don't get outrun"},
    {5, false, 0, 36, "<=", "<=", "time", "secs", 0, 0, 0, "Checkpoint Course 3", "Finish the course", "Go through the checkpoints", "as fast as possible", "Don't touch the rings !"},
    {41, true, 2, 1, "=", "=", "gangsters_crashed", "", 0, 2, 1, "Gangsters magnet", "Stop all the gangsters", "Don't let the gangsters escape", "Use magnet to stop them", "Before the end of the course !"},
    {8, false, 35, 50, "<=", "<=", "max_distance", "m", 35, 50, 0, "Car Chase", "Follow the Car", "Try to follow the car !", "Don't get outrun", "Go !"},
    {36, false, 0, 40, "<=", "<=", "time", "secs", 0, 0, 0, "Boat Landing", "Landing on the boat", "Intercept the boat", "And land on it", "Landing Backwards = 3 stars"},
    {40, true, 3, 2, "=", "=", "vehicles_destroyed", "", 0, 3, 1, "Convoy of the Mafia", "Stop all the gangsters", "Don't let the gangsters escape", "Use rockets to stop them", "Before the end of the course !"},
    {30, true, 9, 7, "=", ">=", "objects_destroyed", "", 0, 0, 0, "Clear the road", "Destroy all of the objects around you", "Remove all the objects", "to clear the road", "Go !"},
    {43, false, 35, 50, "<=", "<=", "max_distance", "m", 35, 50, 0, "Boat Chase", "Follow the boat", "Try to follow the boat !", "Don't get outrun", "Go !"},
    {34, true, 2, 1, "=", "=", "stars_collected", "", 1, 0, 0, "Rescue Hill", "Winching up into a helicopter", "A women needs help", "Use your copter to save her", "Try to get stars !"},
    {5, false, 0, 38, "<=", "<=", "time", "secs", 0, 0, 0, "Checkpoint Course", "Finish the course", "Go through the checkpoints", "as fast as possible", "Don't touch the rings !"},
    {35, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Car Accident", "Extinguish the fire", "There is a car accident", "Get some water", "And extinguish the fire"},
    {34, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Rescue Tempest", "Winching up into a helicopter", "A man needs help", "Use your copter to save her", "Becareful, the weather is bad"},
    {40, true, 3, 2, "=", "=", "vehicles_destroyed", "", 0, 3, 1, "Grand Theft Army", "Stop all the gangsters", "Don't let the gangsters escape", "Use rockets to stop them", "Before the end of the course !"},
    {37, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Forest cleaning", "Transport an old car", "Grab the old car", "And go to the wrecking yard", "Nature tells you thank you"},
    {39, true, 0, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Cargo Drop", "Unload all the containers", "Grab all the containers", "And drop them on the platform", "In the correct side up"},
    {38, false, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Tempest Everest", "Get back the oxygen bottles", "Get the empty oxygen cylinders", "At the top of the everest", "Becareful, the weather is bad"},
    {37, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Army help", "Transport an broken tank", "Grab the broken tank", "And go to the army base", "Good Luck!"},
    {36, false, 0, 35, "<=", "<=", "time", "secs", 0, 0, 0, "Truck Landing", "Landing on the truck", "Intercept the truck", "And land on it", "Landing Backwards = 3 stars"},
    {42, false, 40, 50, "<=", "<=", "time", "secs", 0, 0, 0, "Night Hijacking", "", "Find the truck", "Using spotlight", "Good Luck!"},
    {5, false, 0, 38, "<=", "<=", "time", "secs", 0, 0, 0, "Qualification examination", "Finish the course", "Go through the checkpoints", "as fast as possible", "Don't touch the rings !"},
    {35, true, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Village Fire", "Extinguish the fire", "Get some water", "And extinguish the fire", "Good luck !"},
    {42, false, 50, 60, "<=", "<=", "time", "secs", 0, 0, 0, "Escaped cow", "", "Find the cow", "Using spotlight", "Good Luck!"},
    {43, false, 35, 50, "<=", "<=", "max_distance", "m", 35, 50, 0, "Escort Fisherman", "Follow the fisherman", "Try to follow the boat !", "Don't get outrun", "Go !"},
    {33, false, 2, 1, "=", "=", "stars_collected", "", 0, 0, 0, "Tutorial", "Learn to fly you copter", "Take off, move to the checkpoints", "and Land on the pad", "Try to get stars !"},
};
// Stops the build when a row is added or removed without updating the count. Ids come from row
// positions and stored stars are keyed by Id, so a row inserted in the middle would shift every
// later mission onto its neighbour's saved stars.
static_assert(sizeof(kCatalogue) / sizeof(kCatalogue[0]) == 41, "the catalogue holds 41 missions");

}  // namespace

// Can be called again, for example to pick up another language. Only currentMISSION is repaired
// afterwards: any other pointer or reference into AllMissions kept across the call dangles.
void InitMissions::setAllMissions() {
    // A rebuild replaces the records: keep the selected mission pointing at its new copy.
    const int selectedId = Config::currentMISSION ? Config::currentMISSION->Id : 0;
    // Dropped before the clear destroys the record it points to. It stays null if nothing was
    // selected.
    Config::currentMISSION = nullptr;
    Config::AllMissions.clear();
    // Allocates once for the whole catalogue, so the loop does not move records already built.
    Config::AllMissions.reserve(41);
    // Starting at 1 leaves 0 free to mean "no mission" in selectedId.
    int id = 1;
    for (const Row& r : kCatalogue) {
        // A fresh record for each row, so nothing carries over from the previous one. strType is
        // not set here and stays empty.
        OneMission m;
        // The Id is the row's position plus one: the fourth row, at index 3, gets Id 4.
        m.Id = id++;
        m.Type = r.type;
        m.HasSB = r.hasSB;
        // The same for each record, including those whose HasSB is true.
        m.TypeSB = Config::typeSBNone;
        m.star3 = r.star3;
        m.star2 = r.star2;
        m.starsigne3 = r.signe3;
        m.starsigne2 = r.signe2;
        // The translated word is stored, not the key, so a later language change shows only after
        // another rebuild.
        m.starmsg = FPLocalization::TS(r.msgKey);
        // An empty key skips the lookup, so a mission that counts stars or objects gets an empty
        // unit, while a timed one gets the translation of "secs".
        m.starunite = *r.uniteKey ? FPLocalization::TS(r.uniteKey) : std::string();
        m.opt1 = r.opt1;
        m.opt2 = r.opt2;
        m.opt3 = r.opt3;
        m.line1 = r.line1;
        m.line2 = r.line2;
        m.introCam1 = r.intro1;
        m.introCam2 = r.intro2;
        m.introCam3 = r.intro3;
        // Moves the strings into the vector instead of copying them; m is not used after this.
        Config::AllMissions.push_back(std::move(m));
    }
    // Taken only after the last push_back, when the addresses are final. An earlier selection of
    // Id 12 now points at index 11, and the 0 of "nothing selected" fails the range test and
    // leaves the pointer null.
    if (selectedId >= 1 && selectedId <= int(Config::AllMissions.size()))
        Config::currentMISSION = &Config::AllMissions[size_t(selectedId - 1)];
}
