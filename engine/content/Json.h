#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kl {

/// JSON with members kept in file order.
using Json = nlohmann::ordered_json;

/// Nesting deeper than this is refused: deep trees overflow the stack when copied or written.
inline constexpr int kMaxJsonDepth = 256;
/// Further bounds on what one JSON text may hold; past any of them parseJson refuses the text.
inline constexpr std::size_t kMaxJsonBytes = 16u << 20;
inline constexpr std::size_t kMaxJsonString = 1u << 20;  // bytes in one string or key
inline constexpr std::size_t kMaxJsonItems = 1u << 20;   // items in one list
inline constexpr std::size_t kMaxJsonMembers = 4096;     // members of one object

/// Parses `text`; on failure returns nullopt and sets `error` to a message with line and
/// column ("line 3, column 14: ...") or the limit passed. Refuses numbers that do not fit a
/// double and anything past the bounds above. Linear in the text's size; never throws.
std::optional<Json> parseJson(std::string_view text, std::string& error);

/// Name of a JSON value's kind for messages ("a string", "an array", ...).
const char* jsonKind(const Json& j);

/// Reads a whole regular file of at most `maxBytes`; nullopt (with `error`, when given, saying
/// why) if it is missing, unreadable, not a regular file (a FIFO, a device, a directory) or
/// larger. Never blocks on a special file.
std::optional<std::string> readTextFile(const std::string& path, std::string* error = nullptr,
                                        std::size_t maxBytes = kMaxJsonBytes);

}  // namespace kl
