/*
 * quiet_streams.h --
 *
 *	Internal to the assimp units (C++).
 */

#ifndef RUVEX_QUIET_STREAMS_H
#define RUVEX_QUIET_STREAMS_H

#include <iostream>
#include <streambuf>

namespace kexassimp {

/*
 * Some of assimp's readers and writers print to std::cout and std::cerr
 * themselves, past its (silent) logger; while one runs, that goes
 * nowhere, so our standard streams carry only our own lines, and a
 * failure comes back as the call's message.  (Process-wide, as the
 * streams are; the library runs on the interpreter's thread.)
 */
class QuietStreams {
public:
    QuietStreams() : savedOut(std::cout.rdbuf(&sink)), savedErr(std::cerr.rdbuf(&sink)) {}
    ~QuietStreams()
    {
        std::cout.rdbuf(savedOut);
        std::cerr.rdbuf(savedErr);
    }

private:
    class Sink : public std::streambuf {
    protected:
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char *, std::streamsize n) override { return n; }
    };
    Sink sink;
    std::streambuf *savedOut;
    std::streambuf *savedErr;
};

}  // namespace kexassimp

#endif /* RUVEX_QUIET_STREAMS_H */
