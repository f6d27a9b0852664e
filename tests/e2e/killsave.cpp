// killsave KEEPLINE FIXTURE DIR KILLS [SEED]: kills the real binary with SIGKILL at random
// moments while it saves, KILLS times, and checks after each kill that every saved file holds
// exactly the old or the new state and that the next run reads it back without a damaged file.
//
// The fixture scene has two persisters over the same World assets. "Kept" is enabled first and
// reads the files under test; "Next" is enabled second and reads a new state this program wrote
// before the run, standing in for a game that changed its progress in memory. When the run ends,
// Kept writes the new state over the old one: that save is what the kills interrupt. Half the
// kills fall at a random time within a whole run, half right after the binary logs that it
// saved the k-th file (a random k), so most land inside a save.
#include "engine/content/PersistedFile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kAssets = 6;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return "(absent)";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// One run of the binary; kills it `afterLine` lines into its log (-1: never) or after `delay`.
struct Run {
  int status = 0;
  bool killed = false;
  double seconds = 0;
};

Run runOnce(const std::string& keepline, const std::string& fixture, const std::string& data, int afterLine,
            std::chrono::microseconds delay) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    close(out[0]);
    execl(keepline.c_str(), keepline.c_str(), "--headless", "--content", fixture.c_str(), "--data-dir", data.c_str(),
          "--frames", "1", "--log", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  Run r;
  int lines = 0;
  bool killNow = false;
  std::string buffer;
  for (;;) {
    const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    if (afterLine < 0 && waited >= delay) killNow = true;
    if (killNow) {
      if (afterLine >= 0 && delay.count() > 0) usleep(static_cast<useconds_t>(delay.count()));
      kill(pid, SIGKILL);
      r.killed = true;
      break;
    }
    pollfd p{out[0], POLLIN, 0};
    const int timeoutMs =
        afterLine < 0 ? static_cast<int>(std::max<long long>(0, (delay - waited).count() / 1000)) : 50;
    if (poll(&p, 1, timeoutMs) > 0) {
      char chunk[256];
      const ssize_t n = read(out[0], chunk, sizeof chunk);
      if (n <= 0) break;  // the run ended by itself
      for (ssize_t i = 0; i < n; ++i)
        if (chunk[i] == '\n' && afterLine >= 0 && ++lines > afterLine) killNow = true;
    }
  }
  close(out[0]);
  waitpid(pid, &r.status, 0);
  if (r.killed && WIFEXITED(r.status)) r.killed = false;  // it had already finished
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return r;
}

std::string worldFile(std::mt19937& rng) {
  std::uniform_int_distribution<int> length(50, 400), stars(0, 3);
  std::string json = "{\"worldLevels\":[";
  const int n = length(rng);
  for (int i = 0; i < n; ++i) json += (i ? "," : "") + std::to_string(stars(rng));
  return kl::encodePersistedFile(json + "]}");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: killsave KEEPLINE FIXTURE DIR KILLS [SEED]\n");
    return 2;
  }
  const std::string keepline = argv[1], fixture = argv[2];
  const fs::path dir = argv[3];
  const int kills = std::atoi(argv[4]);
  std::mt19937 rng(argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : std::random_device{}());
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto name = [](const char* who, int i) { return std::string(who) + "_" + std::to_string(i) + ".pso"; };

  // A whole run's length, for the kills at a random time.
  double whole = 0;
  for (int i = 0; i < 3; ++i) {
    const Run r = runOnce(keepline, fixture, dir.string(), -1, std::chrono::seconds(60));
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
      std::fprintf(stderr, "FAIL: an uninterrupted run exited with status %d\n", r.status);
      return 1;
    }
    whole = std::max(whole, r.seconds);
  }

  int failures = 0, done = 0, inside = 0, allOld = 0, allNew = 0, leftovers = 0;
  std::uniform_int_distribution<int> line(0, kAssets - 1), mode(0, 1), micros(0, 400);
  std::uniform_real_distribution<double> when(0.0, whole * 1.1);
  while (done < kills && failures == 0) {
    std::vector<std::string> before, after;
    for (int i = 0; i < kAssets; ++i) before.push_back(readFile(dir / name("Kept", i)));
    for (int i = 0; i < kAssets; ++i) {
      after.push_back(worldFile(rng));
      writeFile(dir / name("Next", i), after.back());
    }
    const bool byLog = mode(rng) == 1;
    const Run r = byLog ? runOnce(keepline, fixture, dir.string(), line(rng), std::chrono::microseconds(micros(rng)))
                        : runOnce(keepline, fixture, dir.string(), -1,
                                  std::chrono::microseconds(static_cast<long long>(when(rng) * 1e6)));
    if (!r.killed) {
      if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
        std::fprintf(stderr, "FAIL: a run that was not killed exited with status %d\n", r.status);
        ++failures;
      }
      continue;  // finished before the kill: not counted
    }
    ++done;
    int olds = 0, news = 0;
    for (int i = 0; i < kAssets; ++i) {
      const std::string now = readFile(dir / name("Kept", i));
      if (now == after[i]) {
        ++news;
      } else if (now == before[i]) {
        ++olds;
      } else {
        std::fprintf(stderr, "FAIL: kill %d left %s neither old nor new (%zu bytes)\n", done, name("Kept", i).c_str(),
                     now.size());
        ++failures;
      }
    }
    bool leftover = false;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string f = e.path().filename().string();
      if (f.find(".damaged") != std::string::npos) {
        std::fprintf(stderr, "FAIL: kill %d: a run found a damaged file: %s\n", done, f.c_str());
        ++failures;
      }
      if (f.ends_with(".tmp")) leftover = true;
    }
    leftovers += leftover;
    if ((olds && news) || leftover)
      ++inside;
    else if (olds == kAssets)
      ++allOld;
    else
      ++allNew;
  }
  // The reload after the last kill: a whole run reads every file without finding one damaged.
  const Run last = runOnce(keepline, fixture, dir.string(), -1, std::chrono::seconds(60));
  if (!WIFEXITED(last.status) || WEXITSTATUS(last.status) != 0) ++failures;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".damaged") != std::string::npos) ++failures;
  std::printf(
      "%d kills (a whole run takes %.0f ms): %d inside a save (%d left a temporary file), %d before it, "
      "%d after it\n",
      done, whole * 1000, inside, leftovers, allOld, allNew);
  if (failures == 0 && inside == 0) {
    std::fprintf(stderr, "FAIL: no kill landed inside a save\n");
    ++failures;
  }
  if (failures) return 1;
  std::printf("every file held the old or the new state\n");
  return 0;
}
