/*
 * Checks a binary container that holds one string: a fixed start, a length, the text and an end
 * byte. Encoding is compared byte by byte, then decoding is run on encoded texts and on altered
 * copies. The decoder accepts only the exact layout, and a refusal leaves the output string alone.
 */
#include "engine/content/PersistedFile.h"

#include <gtest/gtest.h>

#include <string>

namespace kl {
namespace {

// The size is passed explicitly because the bytes include zeros, at which a plain C string would
// end.
const std::string kStart("\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00\x06\x01\x00\x00\x00",
                         22);

TEST(PersistedFile, WritesTheStringRecordLayout) {
  const std::string text = R"({"worldLevels":[3,1,0]})";
  ASSERT_EQ(text.size(), 23u);
  const std::string file = encodePersistedFile(text);
  // 22 bytes of start, 1 of length, 23 of text and 1 at the end make 47.
  EXPECT_EQ(file.size(), 47u);
  EXPECT_EQ(file, kStart + "\x17" + text + "\x0B");

  // The length takes one byte up to 127 and two from 128 (written 0x80 0x01).
  EXPECT_EQ(encodePersistedFile(std::string(127, 'a')).size(), 23u + 1 + 127);
  EXPECT_EQ(encodePersistedFile(std::string(127, 'a'))[22], '\x7F');
  const std::string two = encodePersistedFile(std::string(128, 'a'));
  EXPECT_EQ(two.size(), 23u + 2 + 128);
  EXPECT_EQ(two.substr(22, 2), "\x80\x01");
  // Two length bytes carry 14 bits, up to 16383, so 16384 is the first to need a third.
  EXPECT_EQ(encodePersistedFile(std::string(16384, 'a')).substr(22, 3), "\x80\x80\x01");
  EXPECT_EQ(encodePersistedFile("").size(), 24u);
}

TEST(PersistedFile, ReadsBackWhatItWrote) {
  for (const std::string& text : {std::string(), std::string("{}"), std::string(127, 'x'), std::string(128, 'y'),
                                  std::string(20000, 'z'), std::string("{\"\xC3\x87\":1}")}) {
    // Starts out non-empty, so decoding an empty text must clear it.
    std::string back = "old", error;
    ASSERT_TRUE(decodePersistedFile(encodePersistedFile(text), back, error)) << error;
    EXPECT_EQ(back, text);
  }
}

TEST(PersistedFile, RefusesEveryOtherLayout) {
  // 26 bytes: the length is at index 22, the text at 23 and 24, the end byte at 25.
  const std::string good = encodePersistedFile("{}");  // ... 02 '{' '}' 0B
  auto with = [&](std::size_t at, char byte) {
    std::string s = good;
    s[at] = byte;
    return s;
  };
  // Most cases change or cut one place in the good file. 0x82 0x00 also spells the length 2, but
  // in two bytes where one would do, so it is refused.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"cut inside the header", good.substr(0, 10)},
      {"cut before the length", good.substr(0, 22)},
      {"cut inside the text", good.substr(0, 24)},
      {"no end record", good.substr(0, good.size() - 1)},
      {"header record type", with(0, '\x01')},
      {"root id 2", with(1, '\x02')},
      {"header id", with(5, '\x00')},
      {"major version 2", with(9, '\x02')},
      {"minor version 1", with(13, '\x01')},
      {"root is not a string (a class record)", with(17, '\x05')},
      {"string object id 2", with(18, '\x02')},
      {"length past the end", with(22, '\x10')},
      {"length shorter than the text", with(22, '\x01')},
      {"end record replaced", with(good.size() - 1, '\x0C')},
      {"a trailing byte", good + "\x0B"},
      {"trailing bytes", good + "garbage"},
      {"length not in its shortest form", kStart + "\x82\x00{}\x0B"},
      {"length of six bytes", kStart + "\x80\x80\x80\x80\x80\x01\x0B"},
      {"length beyond 32 bits", kStart + "\xFF\xFF\xFF\xFF\x7F\x0B"},
      {"length cut off", kStart + "\x80"},
  };
  for (const auto& c : cases) {
    std::string text = "kept", error;
    EXPECT_FALSE(decodePersistedFile(c.bytes, text, error)) << c.what;
    EXPECT_EQ(text, "kept") << c.what;
    // The message must say at which byte reading failed.
    EXPECT_NE(error.find("byte "), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace kl
