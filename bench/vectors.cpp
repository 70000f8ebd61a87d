// Bandwidth of the typed-vector fill and arithmetic passes beside memcpy
// and memset of the same bytes, in one run.  std::fill is the plain
// store loop; memset may use streaming stores that skip the cache.  Run by hand:
//   build/bench/bench_vectors
#include "typed_vector.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kElements = 16 * 1024 * 1024;
const double kBytes = kElements * sizeof(float);

// Best of five runs, in GB/s of vector bytes written.
template <typename F>
double gbPerSecond(F pass)
{
    double best = 0.0;
    for (int run = 0; run < 5; run++) {
        auto start = std::chrono::steady_clock::now();
        pass();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        double rate = kBytes / took.count() / 1e9;
        if (rate > best) {
            best = rate;
        }
    }
    return best;
}

}  // namespace

int main()
{
    float *v = new_float(kElements);
    std::vector<float> src(kElements, 1.0f);
    if (!v) {
        std::fprintf(stderr, "bench_vectors: no memory for %d floats\n", kElements);
        return 1;
    }

    struct Row {
        const char *name;
        double rate;
    } rows[] = {
        {"float_setvector", gbPerSecond([&] { float_setvector(v, 1.5f, 0, kElements); })},
        {"float_addvector", gbPerSecond([&] { float_addvector(v, 0.25, 0, kElements); })},
        {"float_mulvector", gbPerSecond([&] { float_mulvector(v, 0.5, 0, kElements); })},
        {"std::fill (peer)", gbPerSecond([&] { std::fill(v, v + kElements, 1.5f); })},
        {"memset (peer)", gbPerSecond([&] { std::memset(v, 0, kBytes); })},
        {"memcpy (peer)", gbPerSecond([&] { std::memcpy(v, src.data(), kBytes); })},
    };

    std::printf("%-20s %10s   (%d floats, %.0f MB)\n", "pass", "GB/s", kElements, kBytes / 1e6);
    for (const Row &row : rows) {
        std::printf("%-20s %10.2f\n", row.name, row.rate);
    }
    delete_float(v);
    return 0;
}
