#pragma once

#include <map>
#include <string>
#include <string_view>

namespace kl {

class DataDirectory;

/// The player's key-value store: integers, floats and strings by string key, each read with a
/// default for a missing key. Gems, quality, volumes, language and tutorial flags live here.
///
/// Design note. The store is one JSON object in a file of the data directory
/// (`{"diamond": 12, "sfxValue": -10.0, "name": "x"}`): a JSON integer is an int, a number with a
/// fraction or exponent is a float, a string is a string. The whole file is read once when the
/// store is made and replaced atomically (DataDirectory::write) on every change, so there is no
/// separate save step and no moment at which a crash loses more than the change in flight.
/// The file is something a player can edit or a crash can damage, so reading it never fails:
///   - a missing file is an empty store;
///   - a file that does not parse (truncated, not JSON, nested past the content parser's
///     limit, larger than kMaxBytes, not an object, a number that does not fit a double) is an
///     empty store; the file is renamed to "<file>.damaged-<n>" (first unused n, so no kept copy
///     is ever replaced) for inspection and one diagnostic says so;
///   - a key whose value has a type the store does not hold (bool, null, array, object, an
///     integer outside 32 bits) is left out with one diagnostic; the other keys load.
/// A key holds one kind at a time; setting another kind replaces it. getInt of a float key
/// (and any other kind mismatch) reads as the default, except that getFloat accepts an integer.
class Preferences {
 public:
  static constexpr std::size_t kMaxBytes = 1u << 20;

  /// Loads `fileName` from `directory` (see the class note); the directory must outlive this.
  explicit Preferences(DataDirectory& directory, std::string fileName = "prefs.json");

  int getInt(std::string_view key, int defaultValue = 0) const;
  float getFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
  bool hasKey(std::string_view key) const;

  // Each change is written to the file at once; false when that failed. The value is held in
  // memory either way, and the next successful write stores it. A run of failures (a full disk)
  // gives one diagnostic, and one more when saving works again.
  bool setInt(std::string_view key, int value);
  /// A non-finite value is refused (JSON cannot hold it).
  bool setFloat(std::string_view key, float value);
  bool setString(std::string_view key, std::string_view value);
  bool deleteKey(std::string_view key);
  bool deleteAll();

  const std::string& fileName() const { return fileName_; }
  /// Reads the file again, as when the store was made (after the file was put back from a copy).
  void reload();

 private:
  struct Value {
    enum class Kind { Int, Float, String } kind = Kind::Int;
    int i = 0;
    float f = 0.f;
    std::string s;
    bool operator==(const Value&) const = default;
  };

  void load();
  void keepDamagedFile(const std::string& why);
  bool store(std::string_view key, Value value);
  bool save();

  DataDirectory* directory_;
  std::string fileName_;
  std::map<std::string, Value, std::less<>> values_;
  bool saveFailing_ = false;  // the last save failed and was reported
};

}  // namespace kl
