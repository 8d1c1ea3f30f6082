// Loading every entry of a 64 MB archive (entries of 4 KB to 1 MB) through
// file_LoadFileEx, against reading the same byte ranges with plain reads on one
// open handle, the limit. The ratio counter is file manager time / read time.
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/memory/mem.h"
#include "platform/files.h"
#include "tools/datakit/pff.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

struct Fixture {
    std::string path;
    int plainHandle = -1; // the limit's own handle on the same file
    std::vector<std::string> names;
    std::vector<uint32_t> offsets, sizes;
    uint64_t total = 0;
};

const Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        x.path =
            (std::filesystem::temp_directory_path() / ("swa-bench-" + std::to_string(std::random_device{}()) + ".pff"))
                .string();
        std::mt19937 rng(42);
        std::vector<DkPffFile> files;
        const uint64_t target = 64ull << 20;
        for (int i = 0; x.total < target; ++i) {
            uint32_t size = 4096u + rng() % ((1u << 20) - 4096u + 1);
            if (x.total + size > target)
                size = static_cast<uint32_t>(std::max<uint64_t>(4096, target - x.total));
            std::vector<uint8_t> data(size);
            for (uint32_t k = 0; k < size; k += 64)
                data[k] = static_cast<uint8_t>(rng());
            files.push_back({"entry" + std::to_string(i) + ".bin", std::move(data), false});
            x.total += size;
        }
        dkpff_Write(x.path, files, DkPffOptions{});
        // Where the writer put each entry: data follow the 20-byte header in order.
        uint32_t at = 20;
        for (const DkPffFile& e : files) {
            x.names.push_back(e.name);
            x.offsets.push_back(at);
            x.sizes.push_back(static_cast<uint32_t>(e.bytes.size()));
            at += static_cast<uint32_t>(e.bytes.size());
        }
        mem_Init();
        mem_InitAux1();
        mem_InitAux2();
        file_Init();
        file_SetArchiveSlot(0, pff_Open(x.path.c_str()));
        x.plainHandle = plat_FileOpen(x.path.c_str(), PLAT_OF_READ);
        // Both handles stay readable after the name is gone, and nothing is left behind.
        std::error_code ec;
        std::filesystem::remove(x.path, ec);
        return x;
    }();
    return f;
}

void loadAllThroughFileManager(const Fixture& f)
{
    for (const std::string& n : f.names) {
        void* block = file_LoadFileEx(n.c_str());
        benchmark::DoNotOptimize(block);
        mem_FreeMem(block);
    }
}

void readAllPlain(const Fixture& f, int handle, std::vector<uint8_t>& buf)
{
    for (size_t i = 0; i < f.names.size(); ++i) {
        plat_FileReadAt(handle, buf.data(), f.sizes[i], f.offsets[i]);
        benchmark::DoNotOptimize(buf.data());
    }
}

void BM_LoadFileEx(benchmark::State& state)
{
    const Fixture& f = fixture();
    for (auto _ : state)
        loadAllThroughFileManager(f);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total));
}

void BM_PlainRead(benchmark::State& state)
{
    const Fixture& f = fixture();
    std::vector<uint8_t> buf(1 << 20);
    for (auto _ : state)
        readAllPlain(f, f.plainHandle, buf);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.total));
}

// Both in turn, so the ratio sees the same cache state.
void BM_LoadFileExOverPlainRead(benchmark::State& state)
{
    const Fixture& f = fixture();
    const int h = f.plainHandle;
    std::vector<uint8_t> buf(1 << 20);
    double manager = 0, plain = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = clock::now();
        loadAllThroughFileManager(f);
        auto t1 = clock::now();
        readAllPlain(f, h, buf);
        auto t2 = clock::now();
        manager += std::chrono::duration<double>(t1 - t0).count();
        plain += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = plain > 0 ? manager / plain : 0;
    state.counters["entries"] = static_cast<double>(f.names.size());
}

} // namespace

BENCHMARK(BM_LoadFileEx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFileExOverPlainRead)->Unit(benchmark::kMillisecond);
