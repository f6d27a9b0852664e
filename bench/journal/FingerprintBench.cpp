// bench_fingerprint: what the content fingerprint of a battle journal costs on the real content
// (read from the disk cache after the first round). Prints the median over 9 rounds of the first
// battle of a run (the rules' files and the level's scene) and of each later level (its scene
// alone), and how much content the rules' part reads.

#include "app/ContentFingerprint.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main() {
  const std::string root = KL_SOURCE_DIR "/content";
  std::vector<std::string> scenes = {"scenes/menu.json"};
  for (int i = 1; i <= 10; ++i) scenes.push_back("scenes/level" + std::to_string(i) + ".json");
  std::uintmax_t bytes = 0;
  int files = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".json") {
      bytes += e.file_size();
      ++files;
    }
  std::vector<double> first, later;
  std::uint64_t sink = 0;
  for (int round = 0; round < 9; ++round) {
    kl::app::ContentFingerprint f(root, scenes);
    const auto a = Clock::now();
    sink ^= f.of(1);
    const auto b = Clock::now();
    for (int i = 2; i <= 10; ++i) sink ^= f.of(i);
    const auto c = Clock::now();
    first.push_back(ms(a, b));
    later.push_back(ms(b, c) / 9);
  }
  std::printf("content: %d json files, %.0f KB\n", files, static_cast<double>(bytes) / 1024);
  std::printf("first battle of a run: %.2f ms; each later level: %.3f ms (median of 9; %016llx)\n", median(first),
              median(later), static_cast<unsigned long long>(sink));
  return 0;
}
