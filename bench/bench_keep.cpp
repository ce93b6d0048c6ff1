// SPDX-License-Identifier: MIT
// Keeping a window's document on Linux: the time to save 1, 16 and 64 MB documents through the
// desktops' store over the Linux folder (keep, then flush: the text and its record written to a
// temporary file, synced, renamed, the folder synced), and the time the window's thread spends in
// keep() alone, which hands the document to the store's writing thread (wall time, mean and
// longest, and processor time, mean); then the longest keep() while 64 MB saves follow each
// other. The folder is made under $TMPDIR, else /var/tmp (a disk, where /tmp may be memory), and
// its file system is printed.
#include <benchmark/benchmark.h>
#include <sys/vfs.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/keep/folder_store.h"
#include "app/posix/kept_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tavrel::app::keep::FolderStore;
using tavrel::app::keep::Kept;
using tavrel::app::keep::TextSnapshot;
using tavrel::app::keep::Utf8Snapshot;
using tavrel::app::posix::KeptFolder;

// Returns where the benchmark's folders are made: $TMPDIR, else /var/tmp.
std::string base_folder() {
  const char* base = std::getenv("TMPDIR");
  return base != nullptr && base[0] == '/' ? base : "/var/tmp";
}

// A folder of the benchmark's own, removed at the end.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = base_folder() + "/tavrel-keep-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) m_path = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Returns a document of about `bytes` bytes of calculation lines, some of them Chinese.
std::shared_ptr<const TextSnapshot> document_of(std::size_t bytes) {
  const std::string line = "单价 12.5 * 数量 8 + 运费 3.75 / 2 = 101.875\n";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  return std::make_shared<Utf8Snapshot>(std::move(text));
}

double microseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::micro>(duration).count();
}

// Returns the processor time this thread has used, in microseconds: what keep() costs the window
// however busy the machine (its wall time also counts the moments another thread ran instead).
double thread_cpu_us() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void BM_SaveDocument(benchmark::State& state) {
  const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
  const std::shared_ptr<const TextSnapshot> text = document_of(megabytes << 20);
  BenchFolder bench_folder;
  KeptFolder folder(bench_folder.path() + "/tavrel");
  FolderStore store(folder);
  bool written = true;
  store.set_sink([&](const tavrel::app::keep::Outcome& outcome) { written &= outcome.written; });
  store.open();
  double keep_total_us = 0;
  double keep_longest_us = 0;
  double keep_cpu_total_us = 0;
  for (auto _ : state) {
    // The window takes its snapshot beforehand (its toolkit's shared copy of the text).
    Kept kept{text, "2", {3, 4}, 1};
    const double cpu_start = thread_cpu_us();
    const Clock::time_point start = Clock::now();
    store.keep(std::move(kept));
    const double keep_us = microseconds(Clock::now() - start);
    keep_cpu_total_us += thread_cpu_us() - cpu_start;
    store.flush();
    keep_total_us += keep_us;
    keep_longest_us = std::max(keep_longest_us, keep_us);
  }
  if (!written) state.SkipWithError("a save failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->utf8().size()));
  state.counters["keep_us"] =
      benchmark::Counter(keep_total_us / static_cast<double>(state.iterations()));
  state.counters["keep_longest_us"] = keep_longest_us;
  state.counters["keep_cpu_us"] =
      benchmark::Counter(keep_cpu_total_us / static_cast<double>(state.iterations()));
  state.SetLabel(std::to_string(megabytes) + " MB");
}
BENCHMARK(BM_SaveDocument)
    ->Arg(1)
    ->Arg(16)
    ->Arg(64)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The window keeps every millisecond while the store writes 64 MB after 64 MB: keep() never
// waits for a write.
void BM_KeepDuringSaves(benchmark::State& state) {
  const std::shared_ptr<const TextSnapshot> text = document_of(std::size_t{64} << 20);
  BenchFolder bench_folder;
  KeptFolder folder(bench_folder.path() + "/tavrel");
  FolderStore store(folder);
  store.open();
  double keep_longest_us = 0;
  long keeps = 0;
  for (auto _ : state) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < end) {
      const Clock::time_point start = Clock::now();
      store.keep(Kept{text, "2", {3, 4}, 1});
      keep_longest_us = std::max(keep_longest_us, microseconds(Clock::now() - start));
      ++keeps;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    store.flush();
  }
  state.counters["keeps"] = static_cast<double>(keeps);
  state.counters["keep_longest_us"] = keep_longest_us;
}
BENCHMARK(BM_KeepDuringSaves)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Returns the name of a file system type (statfs's f_type, from linux/magic.h).
std::string file_system_name(unsigned long type) {
  switch (type) {
    case 0xEF53:
      return "ext2/3/4";
    case 0x58465342:
      return "xfs";
    case 0x9123683E:
      return "btrfs";
    case 0x01021994:
      return "tmpfs (memory: no disk writes)";
    case 0x794C7630:
      return "overlayfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "type 0x%lx", type);
      return hex;
    }
  }
}

// Prints where the documents are written, for reading the figures.
void print_file_system() {
  const std::string base = base_folder();
  struct statfs status {};
  if (statfs(base.c_str(), &status) == 0) {
    std::printf("documents saved under %s, on %s\n", base.c_str(),
                file_system_name(static_cast<unsigned long>(status.f_type)).c_str());
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  print_file_system();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
