/*
 * worker_pool.h --
 *
 *	The library's worker threads: one process-wide pool that every
 *	model-sized or image-sized pass shares.  Internal to ruvexutil.
 *
 *	The pool is started on first use, never at load.  Its size is the
 *	environment variable RUVEX_THREADS when that holds a positive
 *	number, otherwise the machine's core count; 1 means no worker
 *	threads, everything runs on the calling thread.  Workers never call
 *	Tcl or GL.  Work handed to the pool must give the same result however
 *	its items are spread: split it by sizes fixed by the input, never by
 *	the thread count, and merge partial results in item order.  A task
 *	that allocates makes the C library set up a heap for its worker (tens
 *	of megabytes of address space each, which a limit on the address space
 *	turns into a failure on many threads): a pass that must work wherever
 *	one thread would gives its tasks their memory up front.
 */

#ifndef RUVEX_WORKER_POOL_H
#define RUVEX_WORKER_POOL_H

#include <stddef.h>
#include <type_traits>

namespace ruvex {

/* Threads a parallel pass may use, the calling thread included (>= 1). */
unsigned workerCount();

/*
 * Runs task(context, i) once for every i in [0, count) on the workers and
 * the calling thread, and returns when all have run.  Items are taken in
 * increasing order but finish in any order.  A task must not throw and
 * must not call Tcl or GL.  Called from inside a task, or while another
 * thread's pass holds the pool, the items run on the calling thread.
 */
void parallelForRaw(size_t count, void (*task)(void *context, size_t i), void *context);

/* parallelForRaw for a callable: f(i) for every i in [0, count). */
template <class F>
void parallelFor(size_t count, F &&f)
{
    using Fn = typename std::remove_reference<F>::type;
    parallelForRaw(count, [](void *c, size_t i) { (*static_cast<Fn *>(c))(i); },
                   const_cast<void *>(static_cast<const void *>(&f)));
}

/*
 * Splits [0, n) into pieces of `grain` items (the last may be shorter)
 * and runs f(begin, end) for each piece in parallel.  The pieces depend
 * only on n and grain, so per-piece results can be merged the same way
 * whatever the thread count.
 */
template <class F>
void parallelRanges(size_t n, size_t grain, F &&f)
{
    if (grain == 0) grain = 1;
    size_t pieces = n / grain + (n % grain != 0);
    parallelFor(pieces, [&](size_t p) {
        size_t begin = p * grain;
        size_t end = begin + grain < n ? begin + grain : n;
        f(begin, end);
    });
}

} // namespace ruvex

#endif /* RUVEX_WORKER_POOL_H */
