/*
 * swatch.cpp --
 *
 *	The stopwatch.
 */

#include "swatch.h"

#include <cstdlib>
#include <sys/time.h>

namespace {

// Seconds since the Unix epoch as a double. Only differences between two calls reach a reading.
double now()
{
    struct timeval tv;

    gettimeofday(&tv, nullptr);
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

}  // namespace

swatch ruvexNewSwatch(void)
{
    return static_cast<swatch>(std::calloc(1, sizeof(SwatchStruct)));
}

void ruvexDeleteSwatch(swatch sw)
{
    std::free(sw);
}

void ruvexStopSwatch(swatch sw)
{
    if (!sw || !sw->clockrunning) {
        return;
    }
    // Adds the period now ending to the earlier ones: 2.0 stored and a start 1.5 seconds ago make
    // 3.5.
    sw->numseconds = (now() - sw->laststart) + sw->numseconds;
    sw->clockrunning = 0;
}

void ruvexStartSwatch(swatch sw)
{
    if (!sw || sw->clockrunning) {
        return;
    }
    sw->laststart = now();
    sw->clockrunning = 1;
}

void ruvexResetSwatch(swatch sw)
{
    if (!sw) {
        return;
    }
    // A running watch must also begin its period anew, or the next reading would still hold the
    // time before the reset.
    if (sw->clockrunning) {
        sw->laststart = now();
    }
    sw->numseconds = 0.0;
}

double ruvexLookupSwatch(const swatch sw)
{
    if (!sw) {
        return 0.0;
    }
    if (sw->clockrunning) {
        // The open period is added on the fly and not stored, so repeated lookups cannot count it
        // twice.
        return (now() + sw->numseconds) - sw->laststart;
    }
    return sw->numseconds;
}
