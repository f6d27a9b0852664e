#include "engine/platform/Preferences.h"

#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace kl {

namespace {

bool fitsInt(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= std::numeric_limits<int>::max();
  if (!v.is_number_integer()) return false;
  const auto i = v.get<std::int64_t>();
  return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max();
}

// The double whose shortest decimal form is the float's shortest form, so -10.5f is written
// "-10.5" and 0.1f "0.1" rather than 0.10000000149011612. The shortest of the correctly
// rounded forms that reads back as the same float (nine digits always do); printf rather than
// std::to_chars, whose floating-point form the web build's C++ library lacks.
double shortestDouble(float f) {
  char buffer[32];
  for (int digits = 1; digits < 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buffer, nullptr) == f) return std::strtod(buffer, nullptr);
  }
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(f));
  return std::strtod(buffer, nullptr);
}

// Whether a double read from the file rounds to a finite float. The largest float's shortest
// form (3.4028235e+38) is a little above it as a double and must still read back; everything
// from half a step past it rounds to infinity.
bool roundsToFiniteFloat(double d) {
  const double limit = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
  return std::isfinite(d) && std::abs(d) < limit;
}

}  // namespace

Preferences::Preferences(DataDirectory& directory, std::string fileName)
    : directory_(&directory), fileName_(std::move(fileName)) {
  load();
}

void Preferences::reload() {
  values_.clear();
  saveFailing_ = false;
  load();
}

void Preferences::load() {
  if (!directory_->exists(fileName_)) return;
  std::string text, error;
  if (!directory_->read(fileName_, text, error, kMaxBytes)) {
    keepDamagedFile(error);
    return;
  }
  // The content parser bounds the nesting depth, so a hostile file cannot exhaust the stack.
  std::string parseError;
  const std::optional<Json> parsed = parseJson(text, parseError);
  if (!parsed || !parsed->is_object()) {
    keepDamagedFile(parsed ? "its top level is not a JSON object" : parseError);
    return;
  }
  const Json& doc = *parsed;
  for (const auto& [key, v] : doc.items()) {
    Value value;
    if (fitsInt(v)) {
      value.kind = Value::Kind::Int;
      value.i = static_cast<int>(v.get<std::int64_t>());
    } else if (v.is_number_float() && roundsToFiniteFloat(v.get<double>())) {
      value.kind = Value::Kind::Float;
      value.f = v.get<float>();
    } else if (v.is_string()) {
      value.kind = Value::Kind::String;
      value.s = v.get<std::string>();
    } else {
      diagnostic("preferences " + directory_->path(fileName_) + ": key \"" + key + "\" holds a " +
                 std::string(v.type_name()) + " (or a number out of range); ignored");
      continue;
    }
    values_[key] = std::move(value);
  }
}

void Preferences::keepDamagedFile(const std::string& why) {
  // The first unused number: earlier kept copies are never replaced. Counting from 1 each time
  // costs one stat per kept copy, only on the launch that finds a damaged file.
  std::string aside, error;
  for (unsigned long long n = 1;; ++n) {
    aside = fileName_ + ".damaged-" + std::to_string(n);
    if (!directory_->existsAny(aside)) break;
  }
  const bool kept = directory_->rename(fileName_, aside, error);
  diagnostic("preferences " + directory_->path(fileName_) + " is damaged (" + why + "); starting from defaults" +
             (kept ? ", the file was kept as " + aside : ", and it could not be kept aside: " + error));
}

int Preferences::getInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.kind == Value::Kind::Int ? it->second.i : defaultValue;
}

float Preferences::getFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  if (it->second.kind == Value::Kind::Float) return it->second.f;
  if (it->second.kind == Value::Kind::Int) return static_cast<float>(it->second.i);
  return defaultValue;
}

std::string Preferences::getString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second.kind == Value::Kind::String ? it->second.s : std::string(defaultValue);
}

bool Preferences::hasKey(std::string_view key) const { return values_.contains(key); }

bool Preferences::setInt(std::string_view key, int value) {
  Value v;
  v.kind = Value::Kind::Int;
  v.i = value;
  return store(key, std::move(v));
}

bool Preferences::setFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    diagnostic("preferences: refused a non-finite value for \"" + std::string(key) + "\"");
    return false;
  }
  Value v;
  v.kind = Value::Kind::Float;
  v.f = value;
  return store(key, std::move(v));
}

bool Preferences::setString(std::string_view key, std::string_view value) {
  Value v;
  v.kind = Value::Kind::String;
  v.s = value;
  return store(key, std::move(v));
}

bool Preferences::deleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return true;
  values_.erase(it);
  return save();
}

bool Preferences::deleteAll() {
  values_.clear();
  return save();
}

bool Preferences::store(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value) return true;  // nothing changed on disk
  if (it == values_.end())
    values_.emplace(std::string(key), std::move(value));
  else
    it->second = std::move(value);
  return save();
}

bool Preferences::save() {
  Json doc = Json::object();
  for (const auto& [key, v] : values_) {
    switch (v.kind) {
      case Value::Kind::Int:
        doc[key] = v.i;
        break;
      case Value::Kind::Float:
        doc[key] = shortestDouble(v.f);
        break;
      case Value::Kind::String:
        doc[key] = v.s;
        break;
    }
  }
  // Strings come from game code and may not be valid UTF-8: replace bad bytes rather than throw.
  const std::string text = doc.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
  std::string error;
  if (directory_->write(fileName_, text, error)) {
    if (saveFailing_) diagnostic("preferences saved again after earlier failures");
    saveFailing_ = false;
    return true;
  }
  // A full disk fails every save: say so once, not once per change, until a save works again.
  if (!saveFailing_)
    diagnostic("preferences not saved: " + error + " (further failures are not reported until a save works)");
  saveFailing_ = true;
  return false;
}

}  // namespace kl
