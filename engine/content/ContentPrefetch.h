#pragma once

#include "engine/content/Json.h"

#include <any>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

/// Content work on the way to the first frame, done on a thread of its own while the main
/// thread opens the window and its GL context: reads the files the first scene will ask for,
/// parses their JSON and hands each file of a registered kind (images, fonts) to that kind's
/// preparer (decoding, checking). The main thread's loaders take what is ready instead of doing
/// it again. Results are pure functions of the files' bytes, so a run loads the same content
/// either way; a file the thread did not reach, or that failed there, is loaded as before, with
/// the same errors. Each result is handed out once.
///
/// Which files: the project, the scene, and every string in a JSON file the thread read that
/// names a file of a known kind under the content root, following JSON files (templates,
/// assets) to kMaxFiles files. A wrong guess costs the thread's time only.
///
/// A take waits only for a file the thread is working on at that moment; a file it has not
/// started is taken from it, and the caller loads that one itself. The thread only reads files
/// and runs the preparers, which touch nothing else. In the browser (no threads) nothing is
/// prefetched.
namespace prefetch {

inline constexpr std::size_t kMaxFiles = 256;

/// Makes the thread's result for one file of a kind from its full path; an empty std::any when
/// the file cannot be used (the main thread's loader then finds out why). Runs on the prefetch
/// thread: it must not touch engine objects or any other shared state.
using Preparer = std::any (*)(const std::string& file);

/// Registers the preparer of files ending in `extension` (".png"); call before start().
void registerPreparer(std::string_view extension, Preparer preparer);

/// Starts the thread for scene number `scene` of the project in `contentRoot`, and for
/// `alsoFiles` (full paths of files of a registered kind the run will load, such as the
/// labels' fallback font). Does nothing when the platform has no threads or when a prefetch
/// was started before.
void start(const std::string& contentRoot, int scene, const std::vector<std::string>& alsoFiles = {});

/// The parsed JSON of `file` (a full path), when the prefetch has it.
std::optional<Json> takeJson(const std::string& file);
/// The preparer's result for `file` (a full path), when the prefetch has one.
std::any take(const std::string& file);

/// Waits for the thread to end (everything it will prepare is then ready to take).
void finish();
/// Waits for the thread and drops whatever was not taken (for tests: a new start() may follow).
void reset();

}  // namespace prefetch

}  // namespace kl
