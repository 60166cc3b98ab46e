// Cleaning a zip entry's name, on the download worker while the window may
// be waiting to close: names that repeat what the clean-up removes ("./C:",
// drives, separators, climbs) and a name of plain folders, from 4 KiB (a
// path's length) through 64 KiB (the longest a zip stores) to 1 MiB, and a
// normal name. The cost is to grow with the length alone: the fitted
// complexity is N, the bytes per second level. And the describe of an entry
// whose stored name (64 KiB of "./C:") is longer than a path, which is
// refused before any cleaning.
#include "TempFolder.h"
#include "ZipArchive.h"
#include "ZipFixtureWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::wstring Repeated(const std::wstring& unit, int64_t length)
{
    std::wstring name;
    name.reserve(static_cast<size_t>(length));
    while (name.size() < static_cast<size_t>(length))
        name += unit;
    name.resize(static_cast<size_t>(length));
    return name;
}

void Clean(benchmark::State& state, const std::wstring& unit)
{
    const std::wstring name = Repeated(unit, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CleanZipEntryName(name));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_CleanDotDrive(benchmark::State& state) { Clean(state, L"./C:"); }
void BM_CleanDrives(benchmark::State& state) { Clean(state, L"C:"); }
void BM_CleanSeparators(benchmark::State& state) { Clean(state, L"\\/"); }
void BM_CleanClimbs(benchmark::State& state) { Clean(state, L"a/../"); }
void BM_CleanPlainFolders(benchmark::State& state) { Clean(state, L"folder/"); }

void BM_CleanNormalName(benchmark::State& state)
{
    const std::wstring name = L"Teskaro_BrelkUpdate/data/Language/English.xml";
    for (auto _ : state)
        benchmark::DoNotOptimize(CleanZipEntryName(name));
}

// A package of one entry whose stored name is 64 KiB of "./C:": described
// (and refused) as the unpacking would.
void BM_DescribeOverlongName(benchmark::State& state)
{
    TempFolder folder;
    std::string stored;
    while (stored.size() < 65535)
        stored += "./C:";
    stored.resize(65535);
    const std::string archive = folder.File("long.zip");
    ZipFixtureWriter().AddFile(stored, "x").WriteTo(archive);
    ZipArchivePtr handle = ZipArchiveOpen(archive, folder.File("root"));
    if (!handle) {
        state.SkipWithError("the archive did not open");
        return;
    }
    for (auto _ : state) {
        ZipEntryInfo info;
        // A described entry is cached: each round describes it anew.
        handle->reader->cachedIndex = -1;
        benchmark::DoNotOptimize(ZipArchiveGetEntry(handle.get(), info, 0));
    }
}

constexpr int64_t kSmall = 4 * 1024;
// Past the 64 KiB a stored name can have: the cost per character stays level.
constexpr int64_t kLarge = 1024 * 1024;

} // namespace

BENCHMARK(BM_CleanDotDrive)->RangeMultiplier(4)->Range(kSmall, kLarge)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanDrives)->RangeMultiplier(4)->Range(kSmall, kLarge)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanSeparators)->RangeMultiplier(4)->Range(kSmall, kLarge)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanClimbs)->RangeMultiplier(4)->Range(kSmall, kLarge)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanPlainFolders)->RangeMultiplier(4)->Range(kSmall, kLarge)->Complexity(benchmark::oN);
BENCHMARK(BM_CleanNormalName);
BENCHMARK(BM_DescribeOverlongName);

BENCHMARK_MAIN();
