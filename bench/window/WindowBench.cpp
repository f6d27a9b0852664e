// bench_window: time from a process's start to the first frame of level 1 presented in a real
// window, as keepline starts: each start is a new process (this program run again), so the
// dynamic linking, the GL driver's loading and every shader compile count as on a player's
// machine. Each start prints its phases; the parent prints the median of each over 5 starts.
//
// Two kinds of start: "first" with Mesa's on-disk shader cache off (MESA_SHADER_CACHE_DISABLE),
// as a player's very first start is, and "later" with a cache of its own that one uncounted
// start filled first. Rounds alternate the two kinds, so a busy machine weighs on both alike.
//
// Needs a display: run under xvfb-run -a (software GL there: times are for comparing builds,
// not phones). The machine may be shared: figures are noisy. Each phase also shows the CPU time
// of the starting thread, which does nearly all of a start's work (the driver compiles shaders
// on it): on a busy machine it moves less than the time on the clock.

#include "app/GameRuntime.h"
#include "app/Run.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/MemoryClipboard.h"
#include "engine/platform/sdl/SdlMixerBackend.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Renderer.h"
#include "tests/support/TempDir.h"

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC: one clock for parent and child

long long nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

long long cpuNs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// One start, in this process: prints "phase <name> <ms> <cpu ms>" lines ("phase   <name> <ms>"
// for the steps inside one) and "total <ms> <cpu ms>".
int startOnce(long long spawnedAtNs) {
  const long long mainAt = nowNs();
  long long last = spawnedAtNs, lastCpu = 0;
  auto phase = [&](const std::string& name, long long at = 0) {
    if (!at) at = nowNs();
    // The process has one thread until the window opens: its CPU time so far is main's.
    const long long cpu = lastCpu ? cpuNs(CLOCK_THREAD_CPUTIME_ID) : cpuNs(CLOCK_PROCESS_CPUTIME_ID);
    std::printf("phase %s %.2f %.2f\n", name.c_str(), double(at - last) / 1e6, double(cpu - lastCpu) / 1e6);
    last = at;
    lastCpu = cpu;
  };
  phase("process start", mainAt);  // exec, dynamic linking, static initialisers
  kl::app::registerAllTypes();
  phase("types");

  kl::test::TempDir dir;
  std::string error;
  kl::app::GameRuntime::prefetchScene(KL_SOURCE_DIR "/content", 1);  // as keepline does before its window
  kl::SdlPlatform::WindowOptions w;
  w.width = 1280;
  w.height = 720;
  auto platform = kl::SdlPlatform::open(w, error);
  if (!platform) {
    std::fprintf(stderr, "no window: %s\n", error.c_str());
    return 1;
  }
  for (const auto& s : platform->startSteps()) std::printf("phase   %s %.2f\n", s.name, s.ms);
  phase("window + context");
  auto renderer = kl::Renderer::create(&kl::SdlPlatform::glProcAddress, platform->gles(), error);
  if (!renderer) {
    std::fprintf(stderr, "no renderer: %s\n", error.c_str());
    return 1;
  }
  for (const auto& s : renderer->startSteps()) std::printf("phase   %s %.2f\n", s.name.c_str(), s.ms);
  phase("renderer");
  // Sound as keepline opens it; without a sound device it plays silently.
  auto mixer = kl::SdlMixerBackend::open(error);
  phase("audio");
  auto data = kl::DataDirectory::open(dir.str(), error);
  kl::MemoryClipboard clipboard;
  kl::SilentAudioBackend silence;
  {
    kl::app::GameRuntime game(*data, clipboard, mixer ? static_cast<kl::AudioBackend&>(*mixer) : silence,
                              KL_SOURCE_DIR "/content");
    game.engine.screen() = {platform->pixelWidth(), platform->pixelHeight(), platform->pixelDensity()};
    game.engine.addModule(*renderer);
    std::string problems;
    if (!game.loadProject(problems)) {
      std::fprintf(stderr, "the content does not load:\n%s", problems.c_str());
      return 1;
    }
    phase("content");
    if (!game.engine.loadSceneNow(1)) {
      std::fprintf(stderr, "level 1 does not start\n");
      return 1;
    }
    std::printf("phase   %s %.2f\n", renderer->startSteps().back().name.c_str(), renderer->startSteps().back().ms);
    phase("level 1 scene");
    platform->frameSeconds();
    game.engine.input().beginFrame();
    platform->pollEvents(game.engine);
    game.engine.frame(1.f / 60.f);
    phase("first frame drawn");
    platform->present();
    // The picture is done when the driver has finished it, not when the swap was queued.
    auto finish = reinterpret_cast<void (*)()>(kl::SdlPlatform::glProcAddress("glFinish"));
    if (finish) finish();
    phase("presented");
    std::printf("total %.2f %.2f\n", double(last - spawnedAtNs) / 1e6, double(lastCpu) / 1e6);
    // The frames after it, for a start-up change that would make every frame slower.
    std::vector<double> frames;
    for (int i = 0; i < 60; ++i) {
      const long long t = nowNs();
      game.engine.input().beginFrame();
      platform->pollEvents(game.engine);
      game.engine.frame(1.f / 60.f);
      platform->present();
      if (finish) finish();
      frames.push_back(double(nowNs() - t) / 1e6);
    }
    std::sort(frames.begin(), frames.end());
    std::printf("frame %.2f\n", frames[frames.size() / 2]);
    std::fflush(stdout);
    game.engine.shutdown();
  }
  return 0;
}

struct Phase {
  std::string name;
  double ms = 0;
  double cpu = -1;  // -1: a step inside a phase, not timed on the CPU
};

struct Result {
  std::vector<Phase> phases;  // in order
  double total = 0, totalCpu = 0;
  double frame = 0;  // median of the 60 frames after the first
};

// Runs one start in a new process with `env` added to this one's environment.
Result spawnStart(const char* self, const std::vector<std::string>& env) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> vars(env);
  for (char** e = environ; *e; ++e) {
    const std::string v(*e);
    const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& mine) {
      return v.substr(0, v.find('=')) == mine.substr(0, mine.find('='));
    });
    if (!replaced && v.rfind("MESA_SHADER_CACHE", 0) != 0) vars.push_back(v);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string flag = "--start", at = std::to_string(nowNs());
  std::vector<char*> argv{const_cast<char*>(self), flag.data(), at.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self, &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "a start failed:\n%s", text.c_str());
    std::exit(1);
  }
  Result r;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("phase ", 0) == 0) {
      // "phase <name> <ms> [<cpu ms>]": names have spaces, figures do not.
      const bool step = line.rfind("phase   ", 0) == 0;
      std::size_t space = line.rfind(' ');
      Phase p;
      if (!step) {
        p.cpu = std::stod(line.substr(space + 1));
        line.resize(space);
        space = line.rfind(' ');
      }
      p.ms = std::stod(line.substr(space + 1));
      p.name = line.substr(6, space - 6);
      r.phases.push_back(p);
    } else if (line.rfind("total ", 0) == 0) {
      std::istringstream figures(line.substr(6));
      figures >> r.total >> r.totalCpu;
    } else if (line.rfind("frame ", 0) == 0) {
      r.frame = std::stod(line.substr(6));
    }
  }
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void print(const char* kind, const std::vector<Result>& runs) {
  std::vector<double> totals, cpus, frames;
  for (const Result& r : runs) {
    totals.push_back(r.total);
    cpus.push_back(r.totalCpu);
    frames.push_back(r.frame);
  }
  std::printf("%s start: time to first frame %.0f ms, %.0f ms CPU (median of %zu; each: ", kind, median(totals),
              median(cpus), runs.size());
  for (std::size_t i = 0; i < totals.size(); ++i) std::printf("%s%.0f", i ? " " : "", totals[i]);
  std::printf(")\n");
  std::printf("  %-24s %7s    %7s\n", "", "clock", "CPU");
  for (std::size_t p = 0; p < runs.front().phases.size(); ++p) {
    std::vector<double> v, c;
    for (const Result& r : runs)
      if (p < r.phases.size()) {
        v.push_back(r.phases[p].ms);
        c.push_back(r.phases[p].cpu);
      }
    const Phase& first = runs.front().phases[p];
    if (first.cpu < 0)
      std::printf("  %-24s %7.1f ms\n", first.name.c_str(), median(v));
    else
      std::printf("  %-24s %7.1f ms %7.1f ms\n", first.name.c_str(), median(v), median(c));
  }
  std::printf("  then %.1f ms a frame (median of the 60 frames after the first)\n", median(frames));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--start") return startOnce(std::stoll(argv[2]));
  kl::test::TempDir cache;
  const std::vector<std::string> first{"MESA_SHADER_CACHE_DISABLE=true"};
  const std::vector<std::string> later{"MESA_SHADER_CACHE_DISABLE=false", "MESA_SHADER_CACHE_DIR=" + cache.str()};
  spawnStart(argv[0], later);  // fills the cache
  std::vector<Result> firstRuns, laterRuns;
  for (int round = 0; round < 5; ++round) {
    firstRuns.push_back(spawnStart(argv[0], first));
    laterRuns.push_back(spawnStart(argv[0], later));
  }
  print("first", firstRuns);
  print("later", laterRuns);
  return 0;
}
