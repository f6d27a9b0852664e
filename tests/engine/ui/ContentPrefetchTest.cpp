// The content prefetch: what the first scene names is read, parsed, decoded and checked beside
// the main thread, and the loaders take it instead of reading the files again.
#include "engine/content/ContentPrefetch.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"
#include "tests/support/TempDir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kl {
namespace {

namespace fs = std::filesystem;

std::string fileText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Content whose scene 0 names a template (which names a sprite and itself) and a font, and
// whose scene 1 names a sprite of its own.
struct PrefetchContent {
  test::TempDir dir;
  std::string root = dir.str();
  PrefetchContent() {
    prefetch::registerPreparer(".png", &Sprite::prepare);
    prefetch::registerPreparer(".ttf", &Font::prepare);
    prefetch::reset();
    dir.write("project.json", R"({"layers": ["Default"], "scenes": ["scenes/first.json", "scenes/second.json"]})");
    dir.write("scenes/first.json", R"({"objects": [{"template": "templates/button.json"},
                                                   {"font": "fonts/sans.ttf", "note": "no/such/file.png"}]})");
    dir.write("templates/button.json", R"({"sprite": "sprites/button.png", "again": "templates/button.json"})");
    dir.write("scenes/second.json", R"({"objects": [{"sprite": "sprites/other.png"}]})");
    dir.write("sprites/button.png", fileText(KL_SOURCE_DIR "/content/sprites/button.png"));
    dir.write("sprites/other.png", fileText(KL_SOURCE_DIR "/content/sprites/coin.png"));
    dir.write("fonts/sans.ttf", fileText(KL_SOURCE_DIR "/content/fonts/DejaVuSans.ttf"));
  }
  ~PrefetchContent() { prefetch::reset(); }
  std::string path(const std::string& relative) const { return (fs::path(root) / relative).string(); }
};

TEST(ContentPrefetch, TheLoadersTakeWhatTheFirstSceneNamesOnceAndItIsWhatTheFilesHold) {
  PrefetchContent c;
  std::string error;
  const std::unique_ptr<Sprite> direct = Sprite::load(c.path("sprites/button.png"), error);
  ASSERT_TRUE(direct) << error;
  prefetch::start(c.root, 0);
  prefetch::finish();
  // Gone from the disk: what loads now can only come from the prefetch.
  const std::string sceneText = fileText(c.path("scenes/first.json"));
  for (const char* file : {"scenes/first.json", "templates/button.json", "sprites/button.png", "fonts/sans.ttf"})
    fs::remove(c.path(file));

  std::optional<Json> scene = prefetch::takeJson(c.path("scenes/first.json"));
  ASSERT_TRUE(scene);
  EXPECT_EQ(*scene, *parseJson(sceneText, error));
  EXPECT_TRUE(prefetch::takeJson(c.path("templates/button.json")));
  const std::unique_ptr<Sprite> prefetched = Sprite::load(c.path("sprites/button.png"), error);
  ASSERT_TRUE(prefetched) << error;
  EXPECT_EQ(prefetched->width(), direct->width());
  EXPECT_EQ(prefetched->height(), direct->height());
  EXPECT_EQ(prefetched->pixels(), direct->pixels());
  EXPECT_EQ(prefetched->path(), c.path("sprites/button.png"));
  const std::unique_ptr<Font> font = Font::load(c.path("fonts/sans.ttf"), error);
  ASSERT_TRUE(font) << error;
  EXPECT_TRUE(font->hasGlyph(U'Ğ'));

  // Each once: a second load reads the (now missing) files.
  EXPECT_FALSE(prefetch::takeJson(c.path("scenes/first.json")));
  EXPECT_FALSE(Sprite::load(c.path("sprites/button.png"), error));
  EXPECT_NE(error.find("cannot read image"), std::string::npos) << error;
  EXPECT_FALSE(Font::load(c.path("fonts/sans.ttf"), error));
  // Another scene's files are not read.
  EXPECT_FALSE(prefetch::take(c.path("sprites/other.png")).has_value());
  EXPECT_FALSE(prefetch::takeJson(c.path("scenes/second.json")));
}

// The loaders ask while the thread works: each file is the thread's (waited for) or the
// caller's own, and either way what the file holds, whatever the timing.
TEST(ContentPrefetch, LoadsDuringThePrefetchGetWhatTheFilesHold) {
  PrefetchContent c;
  std::string error;
  const std::unique_ptr<Sprite> direct = Sprite::load(c.path("sprites/button.png"), error);
  ASSERT_TRUE(direct) << error;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    prefetch::reset();
    prefetch::start(c.root, 0);
    for (const char* file : {"project.json", "scenes/first.json", "templates/button.json"}) {
      std::optional<Json> j = prefetch::takeJson(c.path(file));
      if (j) {
        EXPECT_EQ(*j, *parseJson(fileText(c.path(file)), error)) << file;
      }
    }
    const std::unique_ptr<Sprite> sprite = Sprite::load(c.path("sprites/button.png"), error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_EQ(sprite->pixels(), direct->pixels());
    EXPECT_TRUE(Font::load(c.path("fonts/sans.ttf"), error)) << error;
  }
}

TEST(ContentPrefetch, FilesThatFailOnTheThreadAreLoadedAgainWithTheirOwnErrors) {
  PrefetchContent c;
  c.dir.write("templates/button.json", "{\"sprite\": \"sprites/button.png\", ");  // cut short
  c.dir.write("sprites/button.png", "hello");
  c.dir.write("fonts/sans.ttf", "not a font");
  prefetch::start(c.root, 0, {c.path("sprites/other.png")});
  prefetch::finish();
  EXPECT_FALSE(prefetch::takeJson(c.path("templates/button.json")));
  std::string error;
  EXPECT_FALSE(Sprite::load(c.path("sprites/button.png"), error));
  EXPECT_NE(error.find("is not a PNG file"), std::string::npos) << error;
  EXPECT_FALSE(Font::load(c.path("fonts/sans.ttf"), error));
  EXPECT_NE(error.find("not a usable TrueType font"), std::string::npos) << error;
  // A file asked for by name, beside the scene's.
  EXPECT_TRUE(prefetch::take(c.path("sprites/other.png")).has_value());
}

TEST(ContentPrefetch, ABrokenProjectOrAMissingSceneOnlyLeavesItEmpty) {
  for (const char* project : {"", "[1, 2]", R"({"scenes": "scenes/first.json"})", R"({"scenes": [7]})",
                              R"({"scenes": ["scenes/missing.json"]})"}) {
    SCOPED_TRACE(project);
    PrefetchContent c;
    c.dir.write("project.json", project);
    prefetch::start(c.root, 0);
    prefetch::finish();
    EXPECT_FALSE(prefetch::takeJson(c.path("scenes/first.json")));
    EXPECT_FALSE(prefetch::take(c.path("sprites/button.png")).has_value());
  }
  PrefetchContent c;
  prefetch::start(c.root, 5);  // past the build list
  prefetch::finish();
  EXPECT_FALSE(prefetch::takeJson(c.path("scenes/first.json")));
}

}  // namespace
}  // namespace kl
