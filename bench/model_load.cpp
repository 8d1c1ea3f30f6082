// Loading the sample models cold through the model cache, against reading
// the same files' bytes through the file manager, both from the sample
// archive. The ratio counter is model time / read time (goal: under 3).
#include "foundation/files/file.h"
#include "foundation/files/pff.h"
#include "foundation/memory/mem.h"
#include "render/models/model.h"
#include "tools/datakit/pff.h"
#include "tools/datakit/sample.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

struct Fixture {
    std::vector<std::string> names;
    uint64_t bytes = 0;
};

const Fixture& fixture()
{
    static Fixture f = [] {
        Fixture x;
        SampleSet set;
        sample_Models(set);
        std::vector<DkPffFile> files;
        for (const SampleFile& s : set) {
            files.push_back({s.name, s.bytes, false});
            if (s.name.size() > 4 && s.name.compare(s.name.size() - 4, 4, ".3di") == 0) {
                x.names.push_back(s.name);
                x.bytes += s.bytes.size();
            }
        }
        std::string path = (std::filesystem::temp_directory_path() /
                            ("swa-bench-models-" + std::to_string(std::random_device{}()) + ".pff"))
                               .string();
        dkpff_Write(path, files, DkPffOptions{});
        mem_Init();
        file_Init();
        file_SetArchiveSlot(0, pff_Open(path.c_str()));
        std::error_code ec;
        std::filesystem::remove(path, ec); // the archive stays readable while open
        return x;
    }();
    return f;
}

// Every model read afresh (no device: reading only), then the cache emptied.
void loadAll(const Fixture& f)
{
    for (const std::string& n : f.names) {
        int32_t loaded = 0;
        benchmark::DoNotOptimize(model_Load(n.c_str(), &loaded));
    }
    model_Init(0xF);
}

void readAll(const Fixture& f)
{
    for (const std::string& n : f.names) {
        void* block = file_LoadFileEx(n.c_str());
        benchmark::DoNotOptimize(block);
        mem_FreeMem(block);
    }
}

void BM_ModelLoadOverRead(benchmark::State& state)
{
    const Fixture& f = fixture();
    double models = 0, reads = 0;
    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto t0 = clock::now();
        loadAll(f);
        auto t1 = clock::now();
        readAll(f);
        auto t2 = clock::now();
        models += std::chrono::duration<double>(t1 - t0).count();
        reads += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ratio"] = reads > 0 ? models / reads : 0;
    state.counters["models"] = double(f.names.size());
    state.SetBytesProcessed(int64_t(state.iterations() * f.bytes));
}

} // namespace

BENCHMARK(BM_ModelLoadOverRead)->Unit(benchmark::kMicrosecond);
