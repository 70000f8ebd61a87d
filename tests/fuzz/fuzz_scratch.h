/*
 * fuzz_scratch.h --
 *
 *	A private scratch directory for one fuzzing process, in memory when
 *	/dev/shm exists, removed at exit.
 */

#ifndef RUVEX_FUZZ_SCRATCH_H
#define RUVEX_FUZZ_SCRATCH_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace fuzzscratch {

inline std::string &dirPath()
{
    static std::string path;
    return path;
}

inline void removeDir()
{
    const char *names[] = {"round.sab", "round.pof", "m.obj", "m.mtl"};
    for (const char *name : names) {
        unlink((dirPath() + "/" + name).c_str());
    }
    rmdir(dirPath().c_str());
}

/* The directory, made on first use. */
inline const std::string &dir()
{
    if (dirPath().empty()) {
        char pattern[64];
        snprintf(pattern, sizeof pattern, "%s/kexfuzz-XXXXXX",
                 access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        if (mkdtemp(pattern) == nullptr) {
            perror("mkdtemp");
            abort();
        }
        dirPath() = pattern;
        atexit(removeDir);
    }
    return dirPath();
}

/* Replace the file name in the scratch directory with data. */
inline std::string put(const char *name, const unsigned char *data, size_t size)
{
    std::string path = dir() + "/" + name;
    FILE *fp = fopen(path.c_str(), "wb");
    if (fp == nullptr || (size != 0 && fwrite(data, 1, size, fp) != size)) {
        perror(path.c_str());
        abort();
    }
    fclose(fp);
    return path;
}

}  // namespace fuzzscratch

#endif /* RUVEX_FUZZ_SCRATCH_H */
