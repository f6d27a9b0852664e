#include "engine/content/Json.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kl {
namespace {

// Design note: reading untrusted JSON.
// Every file the game reads (content, scripts, preferences, persisted assets) may be damaged or
// hostile, so parsing must be total and linear: it never throws, never recurses past a bound and
// never rescans what it already built. nlohmann's callback parser (the obvious way to bound
// depth) walks the whole parent container after each closed object to drop discarded values,
// which is quadratic for long lists, and its DOM parser throws out_of_range for a number that
// does not fit a double. This builder is a SAX handler instead: it appends each value to the
// innermost open container (held by pointer; only the innermost one changes, so the pointers to
// its ancestors stay valid), checks the limits as it goes and stops the parse at the first
// problem with a message. Cost: one pass, O(bytes), plus ordered_json's linear key lookup per
// member, bounded by kMaxJsonMembers.
class Builder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  Json root;
  std::string error;  // a limit that was passed; empty for syntax errors (see syntax)
  std::string syntax;
  std::size_t errorByte = 0;

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(number_integer_t v) { return put(v); }
  bool number_unsigned(number_unsigned_t v) { return put(v); }
  bool number_float(number_float_t v, const string_t&) { return put(v); }
  bool string(string_t& v) { return checkString(v) && put(std::move(v)); }
  bool binary(binary_t&) { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool key(string_t& k) {
    if (!checkString(k)) return false;
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& e) {
    errorByte = byte;
    syntax = e.what();
    return false;
  }

 private:
  std::vector<Json*> stack_;
  std::vector<std::size_t> counts_;
  string_t key_;

  bool fail(std::string why) {
    error = std::move(why);
    return false;
  }
  bool checkString(const string_t& s) {
    return s.size() <= kMaxJsonString ||
           fail("a string of " + std::to_string(s.size()) + " bytes, more than " + std::to_string(kMaxJsonString));
  }
  // Adds a value to the innermost container (or makes it the root); nullptr past a limit.
  template <class V>
  Json* add(V&& v) {
    if (stack_.empty()) {
      root = Json(std::forward<V>(v));
      return &root;
    }
    Json& top = *stack_.back();
    std::size_t& count = counts_.back();
    if (top.is_array()) {
      if (++count > kMaxJsonItems) {
        fail("a list of more than " + std::to_string(kMaxJsonItems) + " items");
        return nullptr;
      }
      top.emplace_back(std::forward<V>(v));
      return &top.back();
    }
    if (++count > kMaxJsonMembers) {
      fail("an object of more than " + std::to_string(kMaxJsonMembers) + " members");
      return nullptr;
    }
    Json& slot = top[key_];  // a repeated key keeps its last value, as nlohmann's parser does
    slot = Json(std::forward<V>(v));
    return &slot;
  }
  template <class V>
  bool put(V&& v) {
    return add(std::forward<V>(v)) != nullptr;
  }
  bool open(Json empty) {
    if (stack_.size() >= static_cast<std::size_t>(kMaxJsonDepth))
      return fail("nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    Json* c = add(std::move(empty));
    if (!c) return false;
    stack_.push_back(c);
    counts_.push_back(0);
    return true;
  }
  bool close() {
    stack_.pop_back();
    counts_.pop_back();
    return true;
  }
};

}  // namespace

std::optional<Json> parseJson(std::string_view text, std::string& error) {
  if (text.size() > kMaxJsonBytes) {
    error = std::to_string(text.size()) + " bytes, more than the " + std::to_string(kMaxJsonBytes) + " allowed";
    return std::nullopt;
  }
  Builder b;
  bool ok = false;
  try {
    ok = Json::sax_parse(text.begin(), text.end(), &b, nlohmann::detail::input_format_t::json, true, false);
  } catch (const std::exception& e) {  // only std::bad_alloc is left to come from here
    error = std::string("cannot be read: ") + e.what();
    return std::nullopt;
  }
  if (ok) return std::move(b.root);
  if (!b.error.empty()) {
    error = b.error;
    return std::nullopt;
  }
  // Turn the byte offset into a line and column a person can find.
  std::size_t line = 1, col = 1;
  const std::size_t end = std::min<std::size_t>(b.errorByte, text.size());
  for (std::size_t i = 0; i + 1 < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  std::string what = b.syntax;
  for (const char* start : {"syntax error", "number overflow"})
    if (const std::size_t cut = what.find(start); cut != std::string::npos) {
      what = what.substr(cut);
      break;
    }
  if (what.starts_with("number overflow")) what += " (the number does not fit a double)";
  error = "line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what;
  return std::nullopt;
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

std::optional<std::string> readTextFile(const std::string& path, std::string* error, std::size_t maxBytes) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // Opened first and checked through the open descriptor, so what is checked is what is read.
  // O_NONBLOCK keeps a FIFO from blocking the open; it is then refused as not a regular file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(errno == ENOENT ? "file not found" : std::string("cannot open: ") + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail("not a regular file");
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
    return fail(std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) + " allowed");
  std::string out(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::string("cannot read: ") + std::strerror(errno));
    if (n == 0) break;  // a file that shrank while read is read as far as it goes
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

}  // namespace kl
