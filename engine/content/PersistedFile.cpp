/*
 * Wraps a text in a fixed binary frame and takes it out again. Both directions share the constant
 * byte arrays, so the writer and the strict reader agree on the layout. The decoder checks the
 * frame from front to back and reports the offset of the problem it stops at.
 */
#include "engine/content/PersistedFile.h"

#include <cstdint>

namespace kl {
namespace {

// Record types and fixed fields of the three records.
constexpr unsigned char kHeader[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr unsigned char kStringRecord[] = {0x06, 0x01, 0x00, 0x00, 0x00};
constexpr unsigned char kMessageEnd = 0x0B;
constexpr std::size_t kFixedStart = sizeof kHeader + sizeof kStringRecord;  // 22
// The length is a signed 32-bit value in the format, so at most five 7-bit groups.
constexpr std::uint64_t kMaxLength = 0x7FFFFFFF;

// Returns false so that a check can report and leave in one statement.
bool fail(std::string& error, std::size_t offset, const std::string& what) {
  error = "byte " + std::to_string(offset) + ": " + what;
  return false;
}

}  // namespace

std::string encodePersistedFile(std::string_view text) {
  std::string out(reinterpret_cast<const char*>(kHeader), sizeof kHeader);
  out.append(reinterpret_cast<const char*>(kStringRecord), sizeof kStringRecord);
  std::uint64_t n = text.size();
  // Low seven bits first, with the top bit set while more follow: 300 becomes AC 02. Being a do
  // loop, it still writes one 00 byte for an empty text.
  do {
    unsigned char b = n & 0x7F;
    n >>= 7;
    if (n) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (n);
  out.append(text);
  out.push_back(static_cast<char>(kMessageEnd));
  return out;
}

bool decodePersistedFile(std::string_view bytes, std::string& text, std::string& error) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  for (std::size_t i = 0; i < kFixedStart; ++i) {
    const unsigned char want = i < sizeof kHeader ? kHeader[i] : kStringRecord[i - sizeof kHeader];
    // Has to come before byte(i), which does no bounds check of its own.
    if (i >= bytes.size()) return fail(error, i, "the file ends inside its header");
    if (byte(i) != want) {
      const char* what = i == 0                ? "not a serialisation header record"
                         : i < sizeof kHeader  ? "unexpected header field (root id 1, header id -1, version 1.0)"
                         : i == sizeof kHeader ? "the root object is not a string record"
                                               : "the string's object id is not 1";
      return fail(error, i, what);
    }
  }
  std::uint64_t n = 0;
  std::size_t pos = kFixedStart;
  for (int group = 0;; ++group) {
    if (group == 5) return fail(error, pos, "string length longer than five bytes");
    if (pos >= bytes.size()) return fail(error, pos, "the file ends inside the string's length");
    const unsigned char b = byte(pos++);
    // AC 02 gives 0x2C + (2 << 7) = 44 + 256 = 300. The largest shift is 28, well inside 64 bits.
    n |= static_cast<std::uint64_t>(b & 0x7F) << (7 * group);
    if (!(b & 0x80)) {
      // The shortest form only: a last group of 0 after the first adds nothing.
      if (group > 0 && b == 0) return fail(error, pos - 1, "string length not in its shortest form");
      break;
    }
  }
  // Five groups can carry 35 bits, more than the format's length allows.
  if (n > kMaxLength) return fail(error, kFixedStart, "string length out of range");
  const std::size_t left = bytes.size() - pos;
  // Equality is refused too, because the end record needs one byte after the text: with 10 bytes
  // left, n may be 9 at most. Passing this also keeps byte(end) in bounds.
  if (n >= left)
    return fail(error, kFixedStart, "string length " + std::to_string(n) + " runs past the end of the file");
  const std::size_t end = pos + static_cast<std::size_t>(n);
  if (byte(end) != kMessageEnd) return fail(error, end, "no message end record after the string");
  if (end + 1 != bytes.size())
    return fail(error, end + 1, std::to_string(bytes.size() - end - 1) + " byte(s) after the message end");
  // Assigned only after the last check, which is how a failure leaves `text` alone.
  text.assign(bytes.substr(pos, static_cast<std::size_t>(n)));
  return true;
}

}  // namespace kl
