// The asset generators: they run, their output decodes, it is deterministic, and the
// committed assets are what the generators make today.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/audio/AudioClip.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {

// The generators are looked up in the folder that holds `WF_BINARY`, so they have to be built next
// to it.
fs::path Tool(const char* name) { return fs::path(WF_BINARY).parent_path() / name; }
// Climbs two levels from `WF_TEST_DIR`: /src/tests/audio would give /src/assets.
fs::path Assets() { return fs::path(WF_TEST_DIR).parent_path().parent_path() / "assets"; }

using wf::test::Slurp;

// Runs a generator into a fresh folder; returns the folder (empty when it failed).
fs::path Generate(const char* tool, const std::string& tag) {
    // The process id keeps parallel test processes apart, and the tag keeps runs within one
    // process apart. Two runs sharing a tag would share a folder, and the second would delete the
    // first's output.
    fs::path dir = fs::temp_directory_path() / ("wf_gen_" + std::to_string(::getpid()) + "_" + tag);
    fs::remove_all(dir);
    std::string cmd = Tool(tool).string() + " " + dir.string() + " > /dev/null";
    // A non-zero exit status yields an empty path, so callers assert on the result before they
    // list files in it.
    if (std::system(cmd.c_str()) != 0) return {};
    return dir;
}

std::set<std::string> Files(const fs::path& dir, const std::string& ext) {
    std::set<std::string> names;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ext) {
            // Names keep their subfolder but lose the extension, e.g. img/star_on.png becomes
            // "img/star_on", so the same name can be joined to another root.
            std::string rel = fs::relative(e.path(), dir).string();
            names.insert(rel.substr(0, rel.size() - ext.size()));
        }
    return names;
}

// Every generated file equals the committed one, and nothing committed is missing.
void ExpectMatchesCommitted(const fs::path& generated, const fs::path& committed, const std::string& ext) {
    for (const std::string& n : Files(generated, ext)) {
        fs::path c = committed / (n + ext);
        // A fatal assertion leaves only this helper: the remaining names go unchecked, but the
        // calling test carries on to its clean-up.
        ASSERT_TRUE(fs::exists(c)) << n << ext << " is generated but not committed";
        EXPECT_EQ(Slurp(generated / (n + ext)), Slurp(c)) << n << ext << " differs: rerun the generator and commit";
    }
}

}  // namespace

TEST(Generators, SoundsAreValidShortMonoClipsAndCommitted) {
    // Two separate runs of the same tool, so that their files can be compared byte for byte below.
    fs::path a = Generate("gen_sounds", "s1"), b = Generate("gen_sounds", "s2");
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    const char* required[] = {"rotor", "engine_start", "engine_stop", "touchdown", "crash", "scrape",
                              "click", "typewriter", "splash", "siren", "beep", "explosion",
                              "wind", "birds", "horn", "star"};
    auto names = Files(a, ".wav");
    for (const char* r : required) EXPECT_TRUE(names.count(r)) << r;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        auto clip = wf::AudioClip::FromWavFile(n, (a / (n + ".wav")).string());
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frequency(), 22050);
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LE(clip->length(), 10.f);
        float peak = 0;
        // Reading channel 0 is enough for a mono clip.
        for (int i = 0; i < clip->samples(); ++i) peak = std::max(peak, std::abs(clip->Sample(i, 0)));
        EXPECT_GT(peak, 0.2f) << "audible";
        EXPECT_LE(peak, 1.f);
        EXPECT_EQ(Slurp(a / (n + ".wav")), Slurp(b / (n + ".wav"))) << "deterministic";
    }
    // The rotor loop joins seamlessly: the jump over the seam is no bigger than the
    // largest step inside the clip.
    auto rotor = wf::AudioClip::FromWavFile("rotor", (a / "rotor.wav").string());
    ASSERT_NE(rotor, nullptr);
    std::vector<float> d(size_t(rotor->samples()));
    for (size_t i = 0; i < d.size(); ++i) d[i] = rotor->Sample(int(i), 0);
    float maxStep = 0;
    for (size_t i = 1; i < d.size(); ++i) maxStep = std::max(maxStep, std::abs(d[i] - d[i - 1]));
    // When the clip loops, the last sample is followed by the first, so their difference is the
    // step heard at the seam. With a largest inner step of 0.1, ending on 0.05 and starting on
    // -0.02 passes, as the jump is 0.07.
    EXPECT_LE(std::abs(d.front() - d.back()), maxStep);
    ExpectMatchesCommitted(a, Assets() / "sounds", ".wav");
    fs::remove_all(a);
    fs::remove_all(b);
}

TEST(Generators, TexturesAreValidPngsAndCommitted) {
    fs::path a = Generate("gen_textures", "t1");
    ASSERT_FALSE(a.empty());
    const char* required[] = {"img/fleche", "img/star_on", "img/star_off", "img/ladder0", "img/ladder1",
                              "img/bucket0", "img/bucket1", "img/docker0", "img/docker1", "img/rocket0",
                              "img/rocket1", "ui/pad", "ui/knob", "ui/button", "gauge/speed",
                              "gauge/altimeter", "gauge/horizon_bg", "gauge/horizon_fg", "fx/shadow",
                              "fx/soft_dot", "fx/smoke", "fx/spark", "fx/droplet", "fx/flame",
                              "radar/background", "radar/blip"};
    auto names = Files(a, ".png");
    for (const char* r : required) EXPECT_TRUE(names.count(r)) << r;
    for (const std::string& n : names) {
        SCOPED_TRACE(n);
        int w = 0, h = 0, ch = 0;
        // The final 4 makes stb_image deliver RGBA whatever the file holds (`ch` reports the
        // file's own channel count), so the alpha of pixel i is at i * 4 + 3.
        unsigned char* px = stbi_load((a / (n + ".png")).string().c_str(), &w, &h, &ch, 4);
        ASSERT_NE(px, nullptr);
        EXPECT_GE(w, 8);
        EXPECT_GE(h, 8);
        long visible = 0;
        // Counts pixels whose alpha exceeds 8 of 255, so a nearly transparent image still counts
        // as blank. Widening to long before multiplying keeps the product out of int arithmetic.
        for (long i = 0; i < long(w) * h; ++i) visible += px[i * 4 + 3] > 8;
        EXPECT_GT(visible, 0) << "not blank";
        // The checks since the null test are non-fatal, so a failing image still gets here and its
        // pixels are released.
        stbi_image_free(px);
    }
    ExpectMatchesCommitted(a, Assets() / "textures", ".png");
    fs::remove_all(a);
}
