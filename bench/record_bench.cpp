// Load and Save of a full player record through the real files, the encode
// and decode cost alone, and side-by-side baselines of the plain file work.
// Counters report the file size.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "game/menu/PlayerDataControl.h"

using namespace tetrapod;

namespace {

PlayerData fullRecord() {
    PlayerData p;
    p.playername = "Zoë 椅子の人 with a rather long display name";
    p.defaultchair = 6;
    p.racebesttime = 11.25f;
    for (size_t i = 0; i < p.levelsbesttime.size(); ++i) p.levelsbesttime[i] = 30.0f + float(i);
    p.languageselected = true;
    p.remapping = std::vector<std::string>(10);
    const char* paths[] = {"q", "w", "e", "r", "a", "s", "d", "f", "z", "x"};
    for (int k = 0; k < 10; ++k)
        (*p.remapping)[k] = std::string(R"({"bindings":[{"action":"Action)") + std::to_string(k) +
                            R"(","id":"5c1d2e3f-4a5b-6c7d-8e9f-0a1b2c3d4e5f","path":"<Keyboard>/)" + paths[k] +
                            R"(","interactions":"","processors":""}]})";
    p.usersetting = {false, 3, 60, 40, true, 2.5f, true, false, 2};
    return p;
}

// TETRAPOD_BENCH_DIR picks the disk: Save's wall time is mostly its flushes
// (one per file, one per folder entry), e.g. /dev/shm against the repo's disk.
std::string benchDir() {
    const char* env = std::getenv("TETRAPOD_BENCH_DIR");
    auto dir = (env ? std::filesystem::path(env) : std::filesystem::temp_directory_path()) / "tetrapod-bench-record";
    std::filesystem::create_directories(dir);
    return dir.string();
}

void BM_SaveFullRecord(benchmark::State& state) {
    tp::Log::setPrintToStderr(false);
    tp::Application::setDataPath(benchDir());
    PlayerDataControl::reset();
    PlayerDataControl::Load();  // a save needs the record read first
    PlayerDataControl::playerdata = fullRecord();
    for (auto _ : state) PlayerDataControl::Save();
    state.counters["file_bytes"] = double(std::filesystem::file_size(PlayerDataControl::savePath()));
}
BENCHMARK(BM_SaveFullRecord)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadFullRecord(benchmark::State& state) {
    tp::Log::setPrintToStderr(false);
    tp::Application::setDataPath(benchDir());
    PlayerDataControl::Load();
    PlayerDataControl::playerdata = fullRecord();
    PlayerDataControl::Save();
    for (auto _ : state) {
        PlayerDataControl::Load();
        benchmark::DoNotOptimize(PlayerDataControl::playerdata.playername.data());
    }
    if (!(PlayerDataControl::playerdata == fullRecord())) state.SkipWithError("record did not round-trip");
    state.counters["file_bytes"] = double(std::filesystem::file_size(PlayerDataControl::savePath()));
}
BENCHMARK(BM_LoadFullRecord)->Unit(benchmark::kMicrosecond);

void BM_EncodeFullRecord(benchmark::State& state) {
    PlayerData p = fullRecord();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = p.serialize();
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["file_bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeFullRecord)->Unit(benchmark::kMicrosecond);

void BM_DecodeFullRecord(benchmark::State& state) {
    std::string s = fullRecord().serialize();
    for (auto _ : state) {
        auto p = PlayerData::deserialize(s);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_DecodeFullRecord)->Unit(benchmark::kMicrosecond);

// Baselines, measured side by side: the least any durable save or load of the
// same bytes costs (write, fdatasync, rename for both files, no folder flush;
// one plain read and decode).
void writeReplace(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".plain";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fdatasync(fd) == 0;
    ::close(fd);
    if (ok) ::rename(tmp.c_str(), path.c_str());
}

void BM_Baseline_TwoPlainReplaces(benchmark::State& state) {
    std::string dir = benchDir(), bytes = fullRecord().serialize();
    for (auto _ : state) {
        writeReplace(dir + "/plain.sa", bytes);
        writeReplace(dir + "/plainbackup.sa", bytes);
    }
}
BENCHMARK(BM_Baseline_TwoPlainReplaces)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Baseline_ReadAndDecode(benchmark::State& state) {
    std::string dir = benchDir();
    writeReplace(dir + "/plain.sa", fullRecord().serialize());
    for (auto _ : state) {
        auto bytes = tp::readFile(dir + "/plain.sa");
        auto p = bytes ? PlayerData::deserialize(*bytes) : std::nullopt;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_Baseline_ReadAndDecode)->Unit(benchmark::kMicrosecond);

// The folder flush each save adds after its rename, against the rename alone.
void renameBackAndForth(const std::string& dir, bool flush, benchmark::State& state) {
    std::string a = dir + "/flip-a", b = dir + "/flip-b";
    writeReplace(a, "x");
    for (auto _ : state) {
        ::rename(a.c_str(), b.c_str());
        if (flush) tp::syncFolder(dir);
        std::swap(a, b);
    }
}
void BM_Baseline_RenameOnly(benchmark::State& state) { renameBackAndForth(benchDir(), false, state); }
BENCHMARK(BM_Baseline_RenameOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();
void BM_RenameAndFolderFlush(benchmark::State& state) { renameBackAndForth(benchDir(), true, state); }
BENCHMARK(BM_RenameAndFolderFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
