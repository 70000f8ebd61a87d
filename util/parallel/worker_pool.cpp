/*
 * worker_pool.cpp --
 *
 *	One pass at a time: the caller publishes the pass, wakes the workers,
 *	and every thread (the caller too) takes items by an atomic counter
 *	until none are left.  The pool and its threads live until the process
 *	ends; they hold no resources but their stacks.
 */

#include "worker_pool.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace ruvex {

namespace {

unsigned configuredCount()
{
    if (const char *s = std::getenv("RUVEX_THREADS")) {
        char *end = nullptr;
        long n = std::strtol(s, &end, 10);
        if (end != s && *end == '\0' && n >= 1) return n > 1024 ? 1024u : unsigned(n);
    }
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1u : n;
}


class Pool {
public:
    explicit Pool(unsigned threads) : size(threads) {}

    /* Starts the workers; false when the system gives none. */
    void start()
    {
        for (unsigned i = 1; i < size; i++) {
            try {
                std::thread(&Pool::workerLoop, this).detach();
                started++;
            } catch (...) {
                break;
            }
        }
    }

    /*
     * Runs the pass on the pool; false when the caller must run it itself:
     * no workers, or a pass already running (called from one of its tasks,
     * on a worker or on the pass's own caller, or from another thread).
     * No thread-local state: in a library loaded with dlopen its first use
     * on a worker allocates, which sets up a heap of the C library for
     * that thread, tens of megabytes of address space each.
     */
    bool tryRun(size_t count, void (*task)(void *, size_t), void *context)
    {
        if (started == 0 || owner.load(std::memory_order_acquire) == std::this_thread::get_id()) return false;
        std::unique_lock<std::mutex> passLock(passMutex, std::try_to_lock);
        if (!passLock.owns_lock()) return false;
        owner.store(std::this_thread::get_id(), std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(mutex);
            this->task = task;
            this->context = context;
            this->count = count;
            next.store(0, std::memory_order_relaxed);
            active = started;
            generation++;
        }
        wake.notify_all();
        drain();
        {
            std::unique_lock<std::mutex> lock(mutex);
            done.wait(lock, [this] { return active == 0; });
        }
        owner.store(std::thread::id(), std::memory_order_release);
        return true;
    }

private:
    void drain()
    {
        for (;;) {
            size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            task(context, i);
        }
    }

    void workerLoop()
    {
        unsigned long seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return generation != seen; });
                seen = generation;
            }
            drain();
            std::lock_guard<std::mutex> lock(mutex);
            if (--active == 0) done.notify_one();
        }
    }

    const unsigned size;
    unsigned started = 0;
    std::mutex passMutex; /* held by the thread whose pass runs */
    std::mutex mutex;     /* guards the fields of the current pass */
    std::condition_variable wake, done;
    unsigned long generation = 0;
    unsigned active = 0;
    void (*task)(void *, size_t) = nullptr;
    void *context = nullptr;
    size_t count = 0;
    std::atomic<size_t> next{0};
    std::atomic<std::thread::id> owner{}; /* the caller whose pass runs */
};

Pool *thePool()
{
    /* Never destroyed: detached workers may still wait on it at exit. */
    static Pool *pool = [] {
        Pool *p = new (std::nothrow) Pool(workerCount());
        if (p) p->start();
        return p;
    }();
    return pool;
}

} // namespace

unsigned workerCount()
{
    static const unsigned n = configuredCount();
    return n;
}

void parallelForRaw(size_t count, void (*task)(void *, size_t), void *context)
{
    if (count == 0) return;
    if (count > 1 && workerCount() > 1) {
        Pool *pool = thePool();
        if (pool && pool->tryRun(count, task, context)) return;
    }
    for (size_t i = 0; i < count; i++) task(context, i);
}

} // namespace ruvex
