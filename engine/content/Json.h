#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace kl {

/// JSON with members kept in file order.
using Json = nlohmann::ordered_json;

/// Nesting deeper than this is refused: deep trees overflow the stack when copied or written.
inline constexpr int kMaxJsonDepth = 256;

/// Parses `text`; on failure returns nullopt and sets `error` to a message with line and
/// column ("line 3, column 14: ..."). Refuses nesting deeper than kMaxJsonDepth.
std::optional<Json> parseJson(std::string_view text, std::string& error);

/// Name of a JSON value's kind for messages ("a string", "an array", ...).
const char* jsonKind(const Json& j);

/// Reads a whole file; nullopt if it cannot be opened.
std::optional<std::string> readTextFile(const std::string& path);

}  // namespace kl
