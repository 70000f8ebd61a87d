// The EPS writer against a writer that prints every hex byte with
// fprintf("%02x"), both into /dev/null, in one run. Best of several runs.

#include "eps.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Times PelmEpsWrite and naiveWrite on generated images in two sizes, colour and grey, and prints
// a table row for each. Both writers share one sink and one pixel buffer, and main passes each to
// bestSeconds as a closure ending in fflush, so buffered text is charged to the writer that made
// it. Rates count input pixel bytes, not the text written.
const int repeats = 7;

// Keeps the smallest time, since other load on the machine can only lengthen a run.
double bestSeconds(const std::function<void()> &work)
{
    double best = 1e30;
    for (int r = 0; r < repeats; r++) {
        auto t0 = std::chrono::steady_clock::now();
        work();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    return best;
}

// The peer: the same preview and data, one fprintf per byte.
void naiveWrite(FILE *out, const unsigned char *pixels, int width, int height, int k)
{
    size_t count = (size_t) width * height;
    int onLine = 0;
    // Packs eight pixels to a byte, the first in the top bit, without padding rows. Missing pixels
    // at the end count as 0: 10 pixels give two bytes, the second with its low six bits clear.
    for (size_t first = 0; first < count; first += 8) {
        unsigned byte = 0;
        for (size_t i = first; i < first + 8; i++) {
            byte <<= 1;
            if (i < count) {
                const unsigned char *p = pixels + i * k;
                // The weights sum to 1, so lum stays within 0 to 255. Pixel (200, 100, 50) gives
                // 124.5, which leaves its bit 0.
                double lum = k == 3 ? 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2] : p[0];
                if (lum > 127.0) {
                    byte |= 1;
                }
            }
        }
        fprintf(out, "%02x", byte);
        // 40 bytes make 80 digits. The percent sign keeps the next preview line a PostScript
        // comment.
        if (++onLine == 40) {
            fprintf(out, "\n%%");
            onLine = 0;
        }
    }
    onLine = 0;
    for (size_t i = 0; i < count * k; i++) {
        fprintf(out, "%02x", pixels[i]);
        if (++onLine == 40) {
            fprintf(out, "\n");
            onLine = 0;
        }
    }
}

}  // namespace

int main()
{
    FILE *sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) {
        std::fprintf(stderr, "bench_eps: cannot open /dev/null\n");
        return 1;
    }
    const struct { int width, height, k; } cases[] = {
        {400, 400, 3}, {400, 400, 1}, {1920, 1080, 3}, {1920, 1080, 1},
    };
    std::printf("%-18s %12s %12s %10s\n", "image", "writer MB/s", "fprintf MB/s", "ratio");
    for (const auto &c : cases) {
        std::vector<unsigned char> pixels((size_t) c.width * c.height * c.k);
        for (size_t i = 0; i < pixels.size(); i++) {
            pixels[i] = (unsigned char) (i * 2654435761u >> 13);
        }
        double ours = bestSeconds([&] {
            PelmEpsWrite(sink, pixels.data(), c.width, c.height, c.k);
            std::fflush(sink);
        });
        double peer = bestSeconds([&] {
            naiveWrite(sink, pixels.data(), c.width, c.height, c.k);
            std::fflush(sink);
        });
        char name[32];
        std::snprintf(name, sizeof(name), "%dx%d %s", c.width, c.height,
                      c.k == 3 ? "colour" : "grey");
        double mb = pixels.size() / 1e6;
        // A ratio above 1 means PelmEpsWrite was faster.
        std::printf("%-18s %12.1f %12.1f %9.1fx\n", name, mb / ours, mb / peer, peer / ours);
    }
    std::fclose(sink);
    return 0;
}
