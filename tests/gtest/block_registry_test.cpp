// The block registry against a plain ordered map of the same blocks: after
// every step of a long random run of adds, removes and moves, every lookup
// (at starts, inside, at ends, between blocks) answers as the map does.
#include "block_registry.h"
#include "typed_vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

// What the map keeps for a block, keyed by its start address. An owner of 0 means that no other
// block owns it.
struct Expected {
    uintptr_t size;
    uintptr_t owner;
};

// Every test here works on the one table chosen at suite set-up, so each removes what it added:
// the counts checked against ruvexBlockMemory would otherwise include another test's blocks.
class BlockRegistry : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ruvexBlockUse(ruvexBlockOwnTable()); }
};

// What the map says of address: the block holding it (or ending at it).
const std::pair<const uintptr_t, Expected> *holding(const std::map<uintptr_t, Expected> &m,
                                                    uintptr_t address)
{
    // The last block starting at or below address is the only candidate, since blocks don't
    // overlap; upper_bound finds the one after it.
    auto it = m.upper_bound(address);
    if (it == m.begin()) {
        return nullptr;
    }
    --it;
    // The end itself counts: a block of 16 bytes at 64 answers for 64 to 80 but not 81, and an
    // empty block answers for its start.
    return address - it->first <= it->second.size ? &*it : nullptr;
}

TEST_F(BlockRegistry, AgreesWithAnOrderedMapThroughARandomRun)
{
    // Blocks are carved out of one arena, 64 bytes apart, so they never
    // overlap and addresses between them name none.
    std::vector<char> arena(64 * 4096);
    const uintptr_t base = reinterpret_cast<uintptr_t>(arena.data());
    std::map<uintptr_t, Expected> expected;
    // The fixed seed makes a failing step number reproducible.
    std::mt19937 rng(7);
    for (int step = 0; step < 40000; step++) {
        uintptr_t start = base + 64 * (rng() % 4096);
        int action = rng() % 10;
        if (action < 5) {
            // Sizes stay at 47 or less in slots of 64 bytes, so even the address just past a block
            // lies before the next start.
            uintptr_t size = rng() % 48;
            int code = ruvexBlockAdd(reinterpret_cast<void *>(start), size, "_p_float", nullptr);
            auto it = expected.find(start);
            // Adding again at an unowned start must succeed and take the new size. For an owned
            // block the code isn't checked, but the map stays as it was, so later lookups require
            // the old size and owner.
            if (it == expected.end() || it->second.owner == 0) {
                ASSERT_EQ(code, RUVEX_BLOCK_OK) << step;
                uintptr_t owner = it == expected.end() ? 0 : it->second.owner;
                expected[start] = {size, owner};
            }
        } else if (action < 8) {
            int removed = ruvexBlockRemove(reinterpret_cast<void *>(start));
            ASSERT_EQ(removed, expected.count(start) ? 1 : 0) << step;
            // What it owned is forgotten with it.
            for (auto it = expected.begin(); it != expected.end();) {
                it = it->second.owner == start ? expected.erase(it) : std::next(it);
            }
            expected.erase(start);
        } else if (!expected.empty()) {
            // A block given to another block of the script's, or back.
            auto child = expected.lower_bound(start);
            if (child == expected.end()) {
                child = expected.begin();
            }
            auto owner = expected.upper_bound(start + 64 * (rng() % 64));
            // The candidate owner is dropped for nullptr where adoption would be refused (no such
            // block, the child itself, or a block that is owned), so the call must return OK each
            // time. Action 9 always gives the child back.
            bool toScript = owner == expected.end() || owner->first == child->first
                || owner->second.owner != 0 || action == 9;
            int code = ruvexBlockAdopt(reinterpret_cast<void *>(child->first),
                                       toScript ? nullptr : reinterpret_cast<void *>(owner->first));
            ASSERT_EQ(code, RUVEX_BLOCK_OK) << step;
            uintptr_t newOwner = toScript ? 0 : owner->first;
            // A block that gains an owner hands on its own blocks, which keeps ownership one level
            // deep: if A owns B and A goes to C, then C owns both.
            for (auto &e : expected) {
                if (newOwner && e.second.owner == child->first) {
                    e.second.owner = newOwner;
                }
            }
            child->second.owner = newOwner;
        }
        // Lookups are sampled to keep the run short: 200 random addresses on every 97th step.
        if (step % 97 == 0) {
            for (int probe = 0; probe < 200; probe++) {
                uintptr_t address = base + rng() % arena.size();
                RuvexBlockInfo info;
                auto want = holding(expected, address);
                ASSERT_EQ(ruvexBlockFind(reinterpret_cast<void *>(address), &info), want ? 1 : 0)
                    << step;
                if (want) {
                    EXPECT_EQ(info.start, want->first);
                    EXPECT_EQ(info.size, want->second.size);
                    EXPECT_EQ(info.owner, want->second.owner);
                }
            }
        }
    }
    size_t live = 0;
    ruvexBlockMemory(&live);
    EXPECT_EQ(live, expected.size());
    // Removing an owner takes its blocks along, so later calls may find nothing; only the final
    // count matters.
    for (auto &e : expected) {
        ruvexBlockRemove(reinterpret_cast<void *>(e.first));
    }
    ruvexBlockMemory(&live);
    EXPECT_EQ(live, 0u);
}

TEST_F(BlockRegistry, RefusesOverlapsAndOwnersThatAreNoBlocksOfTheScript)
{
    static char bytes[256];
    ASSERT_EQ(ruvexBlockAdd(bytes, 64, "_p_float", nullptr), RUVEX_BLOCK_OK);
    EXPECT_EQ(ruvexBlockAdd(bytes + 32, 64, "_p_float", nullptr), RUVEX_BLOCK_OVERLAP);
    EXPECT_EQ(ruvexBlockAdd(bytes + 64, 16, "_p_float", bytes + 200), RUVEX_BLOCK_NO_OWNER);
    // Touching is no overlap: this block starts exactly where the first ends. The refused call
    // before it must have left the range free.
    ASSERT_EQ(ruvexBlockAdd(bytes + 64, 16, "_p_float", bytes), RUVEX_BLOCK_OK);
    // An owned block owns nothing: ownership is one level deep.
    EXPECT_EQ(ruvexBlockAdd(bytes + 128, 16, "_p_float", bytes + 64), RUVEX_BLOCK_NO_OWNER);
    EXPECT_EQ(ruvexBlockAdopt(bytes, bytes), RUVEX_BLOCK_NO_OWNER);
    uintptr_t starts[4];
    EXPECT_EQ(ruvexBlockChildren(bytes, starts, 4), 1u);
    EXPECT_EQ(starts[0], reinterpret_cast<uintptr_t>(bytes + 64));
    // Release cuts the child loose instead of removing it, so it outlives its former owner and
    // both removals below return 1.
    ruvexBlockRelease(bytes);
    RuvexBlockInfo info;
    ASSERT_EQ(ruvexBlockFind(bytes + 70, &info), 1);
    EXPECT_EQ(info.owner, 0u);
    EXPECT_EQ(ruvexBlockRemove(bytes), 1);
    EXPECT_EQ(ruvexBlockRemove(bytes + 64), 1);
    EXPECT_EQ(ruvexBlockFind(bytes + 70, &info), 0);
}

TEST_F(BlockRegistry, VectorsAreRecordedFromTheirMakingToTheirFreeing)
{
    float *v = new_float(4);
    RuvexBlockInfo info;
    // An address 12 bytes into the 16-byte vector must lead back to its start.
    ASSERT_EQ(ruvexBlockFind(v + 3, &info), 1);
    EXPECT_EQ(info.start, reinterpret_cast<uintptr_t>(v));
    EXPECT_EQ(info.size, 4 * sizeof(float));
    EXPECT_STREQ(info.tag, "_p_float");
    delete_float(v);
    EXPECT_EQ(ruvexBlockFind(v, &info), 0);
}

TEST_F(BlockRegistry, ThreadsOfTheirOwnInterpretersShareIt)
{
    // Each thread makes, finds and frees vectors of its own while the
    // others do: every lookup sees its own blocks, whole.
    const int THREADS = 4, ROUNDS = 20000;
    std::vector<int> faults(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        // Each thread writes only its own element of faults, and the main thread reads them after
        // the joins, so no lock is needed.
        threads.emplace_back([t, &faults] {
            std::vector<float *> mine;
            for (int i = 0; i < ROUNDS; i++) {
                // Once 64 vectors are held, every third round frees one and the others add one, so
                // mine is never empty when probed and the table keeps growing.
                if (mine.size() < 64 || i % 3 != 0) {
                    mine.push_back(new_float(1 + i % 7));
                } else {
                    delete_float(mine[i % mine.size()]);
                    // The last pointer fills the freed slot, so no freed vector stays in mine to
                    // be probed or freed twice.
                    mine[i % mine.size()] = mine.back();
                    mine.pop_back();
                }
                float *probe = mine[i % mine.size()];
                RuvexBlockInfo info;
                if (!ruvexBlockFind(probe, &info) || info.start != reinterpret_cast<uintptr_t>(probe)) {
                    faults[t]++;
                }
            }
            for (float *v : mine) {
                delete_float(v);
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    for (int t = 0; t < THREADS; t++) {
        EXPECT_EQ(faults[t], 0) << "thread " << t;
    }
    size_t live = 0;
    ruvexBlockMemory(&live);
    EXPECT_EQ(live, 0u);
}

}  // namespace
