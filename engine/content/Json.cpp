#include "engine/content/Json.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace kl {

std::optional<Json> parseJson(std::string_view text, std::string& error) {
  bool tooDeep = false;
  Json::parser_callback_t limit = [&](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;  // discarding keeps the built tree shallow while the parser finishes
  };
  try {
    Json j = Json::parse(text.begin(), text.end(), limit, true, false);
    if (tooDeep) {
      error = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return std::nullopt;
    }
    return j;
  } catch (const Json::parse_error& e) {
    // Turn the byte offset into a line and column a person can find.
    std::size_t line = 1, col = 1;
    const std::size_t end = std::min<std::size_t>(e.byte, text.size());
    for (std::size_t i = 0; i + 1 < end; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    const std::size_t cut = what.find("syntax error");
    if (cut != std::string::npos) what = what.substr(cut);
    error = "line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what;
    return std::nullopt;
  }
}

const char* jsonKind(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

std::optional<std::string> readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace kl
