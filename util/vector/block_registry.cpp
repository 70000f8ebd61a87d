/*
 * block_registry.cpp --
 *
 *	The registry of live blocks (block_registry.h).  A block is one
 *	48-byte entry, found two ways: by its start in an open-addressing
 *	hash table (the common case: a pointer string of the block itself),
 *	and by the greatest start at or below an address in a treap (a
 *	pointer into a block, from the ind commands or a record's array
 *	field).  Each owner links its blocks in a list, so freeing a model
 *	forgets all it owns in one walk.  Entries are kept in chunks that
 *	never move, and freed ones are reused.
 */

#include "block_registry.h"

#include <tcl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// Indexes address ranges, giving an entry a tag, an owner and a touched mark, and answers which
// range an address falls in. Calls enter through the extern "C" functions, which load the table
// pointer set by ruvexBlockUse and call through it; for this library's own table that leads to the
// table adapters, which turn pointers into integers, and on to the single Registry. Until a table
// is set, nothing is recorded or found. Inside Registry a live entry must sit in both the hash
// table and the treap, so add fills both and drop empties both while the mutex is held.
struct RuvexBlockTable {
    Tcl_ObjType objType; /* first: how the packages find the table (block_join.cpp) */
    int version;
    int (*add)(const void *start, size_t size, const char *tag, const void *owner);
    int (*remove)(const void *start);
    int (*find)(const void *address, RuvexBlockInfo *info);
    int (*adopt)(const void *start, const void *owner);
    size_t (*children)(const void *owner, uintptr_t *starts, size_t max);
    void (*release)(const void *owner);
    void (*defineRecord)(const char *tag, size_t recordSize, size_t dataLo, size_t dataHi);
    size_t (*memory)(size_t *blocks);
    void (*touch)(const void *start);
    int (*clean)(const void *start);
};

extern "C" const char ruvexBlockTableName[] = "ruvex-block-registry-1";

namespace {

// Stands for "no entry" in links, hash slots, the free list and the root alike, so it can't also
// serve as a real index.
const uint32_t NONE = 0xffffffffu;
const uint32_t CHUNK = 1024;

// With 64-bit addresses the fields take 16 + 24 + 4 = 44 bytes, padded to 48 for alignment. Links
// are 32-bit indices rather than pointers, which keeps six of them in 24 bytes.
struct Entry {
    uintptr_t start;
    uintptr_t size;
    uint32_t owner;      /* entry index, NONE for the script */
    uint32_t firstChild; /* the blocks this one owns */
    // A live entry uses next for its siblings and a free one for the free list, so an entry must
    // be unlinked before release overwrites it.
    uint32_t next, prev; /* siblings under the owner; next links free entries */
    uint32_t left, right;
    uint16_t tag;
    uint8_t used;
    uint8_t touched; /* reached by a script since its owner last looked */
};

// The three sizes stay 0 until defineRecord sets them, and a recordSize of 0 tells the reader of a
// RuvexBlockInfo that the tag is no defined record.
struct Tag {
    std::string name;
    size_t recordSize = 0, dataLo = 0, dataHi = 0;
};

/* The treap's priority: a hash of the start, so no field is spent on it. */
uint32_t priority(uintptr_t start)
{
    uint64_t x = static_cast<uint64_t>(start) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint32_t>(x >> 32);
}

// The public methods take the mutex and the private helpers expect it held. std::mutex is not
// recursive, so a helper or public method that called another public method would deadlock.
class Registry {
  public:
    // Validates the owner and the range before changing any entry, then either updates the entry
    // that already starts here or makes a new one. An owner of 0 means the script.
    int add(uintptr_t start, size_t size, const char *tagName, uintptr_t owner)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t ownerIndex = NONE;
        if (owner != 0) {
            ownerIndex = lookup(owner);
            // The owner must be registered and itself belong to the script; a block that is
            // already owned can't own others.
            if (ownerIndex == NONE || at(ownerIndex).owner != NONE) {
                return RUVEX_BLOCK_NO_OWNER;
            }
        }
        uint16_t tag;
        if (!internTag(tagName, &tag)) {
            return RUVEX_BLOCK_NO_MEMORY;
        }
        uint32_t existing = lookup(start);
        if (existing != NONE) {
            Entry &e = at(existing);
            // A block held by another owner can't be taken over by registering it again, but one
            // held by the script can be claimed by the new owner.
            if (e.owner != ownerIndex && e.owner != NONE) {
                return RUVEX_BLOCK_OVERLAP;
            }
            // The block's own old range is skipped, so it may grow or shrink in place. One at 1000
            // going from 64 to 128 bytes passes unless another block starts below 1128.
            if (!fits(start, size, existing)) {
                return RUVEX_BLOCK_OVERLAP;
            }
            e.size = size;
            e.tag = tag;
            if (e.owner != ownerIndex) {
                moveTo(existing, ownerIndex);
            }
            return RUVEX_BLOCK_OK;
        }
        if (!fits(start, size, NONE)) {
            return RUVEX_BLOCK_OVERLAP;
        }
        uint32_t index = allocate();
        // The steps that can run out of memory come first. A failed hashInsert leaves the slots as
        // they were, so giving the entry back to the free list undoes everything done to it.
        if (index == NONE || !hashInsert(index, start)) {
            if (index != NONE) {
                release(index);
            }
            return RUVEX_BLOCK_NO_MEMORY;
        }
        Entry &e = at(index);
        e.start = start;
        e.size = size;
        e.owner = NONE;
        e.firstChild = e.next = e.prev = e.left = e.right = NONE;
        e.tag = tag;
        e.used = 1;
        e.touched = 1;
        // treapInsert compares starts, so e.start and the NONE child links must be set before this
        // call.
        root_ = treapInsert(root_, index);
        link(index, ownerIndex);
        // Counted only after hashInsert, which works out its load from live_ + 1.
        live_++;
        return RUVEX_BLOCK_OK;
    }

    int remove(uintptr_t start)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t index = lookup(start);
        if (index == NONE) {
            return 0;
        }
        // The owned blocks must go first, since drop on the owner would hand them to the script
        // instead of forgetting them. Dropping a child moves firstChild on to the next one, which
        // ends the loop.
        while (at(index).firstChild != NONE) {
            drop(at(index).firstChild);
        }
        drop(index);
        return 1;
    }

    // Tries the exact start first, then the nearest block below. With blocks at 1000 and 1064, the
    // first of 64 bytes, address 1064 is both the end of the first and the start of the second;
    // the hash lookup settles it in favour of the second.
    int find(uintptr_t address, RuvexBlockInfo *info)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t index = lookup(address);
        if (index == NONE) {
            index = floor(address);
            // The comparison admits the address just past the last byte, so a pointer to the end
            // of a block is still found. The subtraction can't wrap, because floor returns a start
            // at or below address.
            if (index == NONE || address - at(index).start > at(index).size) {
                return 0;
            }
        }
        const Entry &e = at(index);
        const Tag &t = tags_[e.tag];
        info->start = e.start;
        info->size = e.size;
        info->tag = t.name.c_str();
        info->owner = e.owner == NONE ? 0 : at(e.owner).start;
        info->recordSize = t.recordSize;
        info->dataLo = t.dataLo;
        info->dataHi = t.dataHi;
        return 1;
    }

    int adopt(uintptr_t start, uintptr_t owner)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t index = lookup(start);
        if (index == NONE) {
            return RUVEX_BLOCK_UNKNOWN;
        }
        uint32_t ownerIndex = NONE;
        if (owner != 0) {
            ownerIndex = lookup(owner);
            // A block can't own itself, and the new owner must belong to the script. The last test
            // also refuses an owner that the block itself owns, so no cycle can form.
            if (ownerIndex == NONE || ownerIndex == index || at(ownerIndex).owner != NONE) {
                return RUVEX_BLOCK_NO_OWNER;
            }
        }
        /* What the block owned goes with it: ownership stays one level deep. */
        while (ownerIndex != NONE && at(index).firstChild != NONE) {
            uint32_t child = at(index).firstChild;
            unlink(child);
            link(child, ownerIndex);
        }
        moveTo(index, ownerIndex);
        return RUVEX_BLOCK_OK;
    }

    // Returns the full count even when it exceeds max: with 5 owned blocks and max 3, three starts
    // are written and 5 is returned, so a caller can see that its buffer was too small. The newest
    // link comes first, as link pushes at the front.
    size_t children(uintptr_t owner, uintptr_t *starts, size_t max)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t index = lookup(owner);
        size_t n = 0;
        if (index == NONE) {
            return 0;
        }
        for (uint32_t c = at(index).firstChild; c != NONE; c = at(c).next) {
            if (n < max) {
                starts[n] = at(c).start;
            }
            n++;
        }
        return n;
    }

    void releaseAll(uintptr_t owner)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t index = lookup(owner);
        while (index != NONE && at(index).firstChild != NONE) {
            uint32_t child = at(index).firstChild;
            unlink(child);
            at(child).owner = NONE;
        }
    }

    // The sizes belong to the tag, not to a block, and find reads them at each query, so blocks
    // registered earlier under the tag are covered too.
    void defineRecord(const char *tagName, size_t recordSize, size_t dataLo, size_t dataHi)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint16_t tag;
        if (internTag(tagName, &tag)) {
            tags_[tag].recordSize = recordSize;
            tags_[tag].dataLo = dataLo;
            tags_[tag].dataHi = dataHi;
        }
    }

    // Needs the exact start; an address inside a block marks nothing.
    void touch(uintptr_t start)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t index = lookup(start);
        if (index != NONE) {
            at(index).touched = 1;
        }
    }

    // Reads and clears the mark under one lock, so a touch from another thread lands either before
    // the read or after the clearing and is not lost. An unknown start answers 0.
    int clean(uintptr_t start)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uint32_t index = lookup(start);
        if (index == NONE) {
            return 0;
        }
        int was = at(index).touched;
        at(index).touched = 0;
        return was;
    }

    size_t memory(size_t *blocks)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (blocks) {
            *blocks = live_;
        }
        // Counts whole chunks and slot capacity, so the figure does not fall when blocks are
        // removed: freed entries stay in their chunks for reuse.
        return chunks_.size() * CHUNK * sizeof(Entry) + slots_.capacity() * sizeof(uint32_t)
            + chunks_.capacity() * sizeof(Entry *);
    }

  private:
    // Index 1030 is place 6 of chunk 1. When chunks_ grows, only the chunk pointers move, so an
    // Entry reference held across allocate stays valid.
    Entry &at(uint32_t index) { return chunks_[index / CHUNK][index % CHUNK]; }

    // Compares names one by one and appends a new one at the end. Tags are not removed, so the
    // index stored in an entry keeps its meaning.
    bool internTag(const char *name, uint16_t *tag)
    {
        for (size_t i = 0; i < tags_.size(); i++) {
            if (tags_[i].name == name) {
                *tag = static_cast<uint16_t>(i);
                return true;
            }
        }
        // Keeps the index within the 16 bits of Entry::tag.
        if (tags_.size() >= 0xffff) {
            return false;
        }
        try {
            tags_.emplace_back();
            tags_.back().name = name;
        } catch (const std::bad_alloc &) {
            return false;
        }
        *tag = static_cast<uint16_t>(tags_.size() - 1);
        return true;
    }

    /* Whether [start, start+size) meets no block but skip. */
    bool fits(uintptr_t start, size_t size, uint32_t skip)
    {
        // Refuses a range whose end would wrap past the top of the address space; the sums below
        // rely on this.
        if (size > UINTPTR_MAX - start) {
            return false;
        }
        uint32_t below = floor(start);
        if (below != NONE && below != skip && at(below).start + at(below).size > start) {
            return false;
        }
        uint32_t above = ceilingAbove(start);
        // The second test stops the loop when skip and above are both NONE, where at would index
        // out of range.
        while (above == skip && above != NONE) {
            above = ceilingAbove(at(above).start);
        }
        return above == NONE || at(above).start >= start + size;
    }

    // Takes the head of the free list, adding a chunk when the list is empty. The returned entry
    // still holds old or unset fields, so the caller must fill them in.
    uint32_t allocate()
    {
        if (free_ == NONE) {
            try {
                Entry *chunk = new Entry[CHUNK];
                chunks_.push_back(chunk);
            } catch (const std::bad_alloc &) {
                return NONE;
            }
            uint32_t base = static_cast<uint32_t>((chunks_.size() - 1) * CHUNK);
            // Pushes the entries from last to first, so the lowest index of the chunk is handed
            // out first.
            for (uint32_t i = CHUNK; i-- > 0;) {
                at(base + i).used = 0;
                at(base + i).next = free_;
                free_ = base + i;
            }
        }
        uint32_t index = free_;
        free_ = at(index).next;
        return index;
    }

    void release(uint32_t index)
    {
        at(index).used = 0;
        at(index).next = free_;
        free_ = index;
    }

    // Overwrites the sibling links without looking at them, so an entry still in a list must go
    // through unlink first. Blocks of the script are in no list and just get owner NONE.
    void link(uint32_t index, uint32_t owner)
    {
        Entry &e = at(index);
        e.owner = owner;
        e.prev = NONE;
        e.next = NONE;
        if (owner == NONE) {
            return;
        }
        e.next = at(owner).firstChild;
        if (e.next != NONE) {
            at(e.next).prev = index;
        }
        at(owner).firstChild = index;
    }

    void unlink(uint32_t index)
    {
        Entry &e = at(index);
        if (e.owner == NONE) {
            return;
        }
        // No previous sibling means the entry heads its owner's list, so firstChild has to move on
        // instead.
        if (e.prev != NONE) {
            at(e.prev).next = e.next;
        } else {
            at(e.owner).firstChild = e.next;
        }
        if (e.next != NONE) {
            at(e.next).prev = e.prev;
        }
        e.owner = e.next = e.prev = NONE;
    }

    void moveTo(uint32_t index, uint32_t owner)
    {
        unlink(index);
        link(index, owner);
    }

    /* Forgets one entry; what it owned belongs to the script. */
    void drop(uint32_t index)
    {
        while (at(index).firstChild != NONE) {
            uint32_t child = at(index).firstChild;
            unlink(child);
        }
        unlink(index);
        hashErase(at(index).start);
        root_ = treapErase(root_, at(index).start);
        release(index);
        live_--;
    }

    /* The hash table: entry indices, linear probing, no tombstones. */
    size_t slotOf(uintptr_t start) const
    {
        uint64_t x = (static_cast<uint64_t>(start) >> 3) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(x >> 32) & (slots_.size() - 1);
    }

    uint32_t lookup(uintptr_t start)
    {
        if (slots_.empty()) {
            return NONE;
        }
        // Ends because hashInsert keeps at least half of the slots empty, so a probe meets a NONE
        // slot.
        for (size_t s = slotOf(start);; s = (s + 1) & (slots_.size() - 1)) {
            uint32_t index = slots_[s];
            if (index == NONE) {
                return NONE;
            }
            if (at(index).start == start) {
                return index;
            }
        }
    }

    bool hashInsert(uint32_t index, uintptr_t start)
    {
        // Grows before the table is more than half full: 64 slots hold 32 blocks, and the 33rd
        // doubles them to 128. An empty table starts at 64.
        if ((live_ + 1) * 2 > slots_.size()) {
            std::vector<uint32_t> old;
            old.swap(slots_);
            try {
                slots_.assign(old.empty() ? 64 : old.size() * 2, NONE);
            } catch (const std::bad_alloc &) {
                slots_.swap(old);
                return false;
            }
            // The slot count is part of slotOf, so the old entries must be placed afresh. The new
            // entry is not among them, and its start is passed separately because its field is not
            // yet set.
            for (uint32_t i : old) {
                if (i != NONE) {
                    place(i, at(i).start);
                }
            }
        }
        place(index, start);
        return true;
    }

    void place(uint32_t index, uintptr_t start)
    {
        size_t s = slotOf(start);
        while (slots_[s] != NONE) {
            s = (s + 1) & (slots_.size() - 1);
        }
        slots_[s] = index;
    }

    // The start must be present, as the search loop does not test for an empty slot.
    void hashErase(uintptr_t start)
    {
        size_t mask = slots_.size() - 1;
        size_t s = slotOf(start);
        while (at(slots_[s]).start != start) {
            s = (s + 1) & mask;
        }
        /* Backward shift: later entries of the run move into the hole. */
        for (size_t hole = s, t = (s + 1) & mask;; t = (t + 1) & mask) {
            uint32_t index = slots_[t];
            if (index == NONE) {
                slots_[hole] = NONE;
                return;
            }
            size_t home = slotOf(at(index).start);
            // An entry may move into the hole only if its home slot is not after the hole, or
            // lookup would miss it. Take A and B with home 5 in slots 5 and 6, and C with home 7
            // in slot 7. Erasing A moves B to 5 (1 >= 1), leaves C (0 >= 1 fails), and slot 6 is
            // emptied.
            if (((t - home) & mask) >= ((t - hole) & mask)) {
                slots_[hole] = index;
                hole = t;
            }
        }
    }

    /* The treap, ordered by start. */
    uint32_t treapInsert(uint32_t node, uint32_t index)
    {
        if (node == NONE) {
            return index;
        }
        Entry &n = at(node);
        if (at(index).start < n.start) {
            n.left = treapInsert(n.left, index);
            if (priority(at(n.left).start) > priority(n.start)) {
                return rotateRight(node);
            }
        } else {
            n.right = treapInsert(n.right, index);
            if (priority(at(n.right).start) > priority(n.start)) {
                return rotateLeft(node);
            }
        }
        return node;
    }

    // Rotates the doomed node down, lifting the child of higher priority each time so that heap
    // order holds, until it has at most one child to take its place. Returns the subtree's new
    // root.
    uint32_t treapErase(uint32_t node, uintptr_t start)
    {
        if (node == NONE) {
            return NONE;
        }
        Entry &n = at(node);
        if (start < n.start) {
            n.left = treapErase(n.left, start);
            return node;
        }
        if (start > n.start) {
            n.right = treapErase(n.right, start);
            return node;
        }
        if (n.left == NONE) {
            return n.right;
        }
        if (n.right == NONE) {
            return n.left;
        }
        if (priority(at(n.left).start) > priority(at(n.right).start)) {
            uint32_t top = rotateRight(node);
            at(top).right = treapErase(at(top).right, start);
            return top;
        }
        uint32_t top = rotateLeft(node);
        at(top).left = treapErase(at(top).left, start);
        return top;
    }

    // The left child must exist. It rises above node, and its right subtree, whose starts lie
    // between the two, becomes node's left.
    uint32_t rotateRight(uint32_t node)
    {
        uint32_t l = at(node).left;
        at(node).left = at(l).right;
        at(l).right = node;
        return l;
    }

    uint32_t rotateLeft(uint32_t node)
    {
        uint32_t r = at(node).right;
        at(node).right = at(r).left;
        at(r).left = node;
        return r;
    }

    /* The block of the greatest start at or below address. */
    uint32_t floor(uintptr_t address)
    {
        uint32_t best = NONE;
        for (uint32_t node = root_; node != NONE;) {
            if (at(node).start <= address) {
                best = node;
                node = at(node).right;
            } else {
                node = at(node).left;
            }
        }
        return best;
    }

    /* The block of the least start above address. */
    uint32_t ceilingAbove(uintptr_t address)
    {
        uint32_t best = NONE;
        for (uint32_t node = root_; node != NONE;) {
            if (at(node).start > address) {
                best = node;
                node = at(node).left;
            } else {
                node = at(node).right;
            }
        }
        return best;
    }

    std::mutex mutex_;
    std::vector<Entry *> chunks_;
    std::vector<uint32_t> slots_;
    std::vector<Tag> tags_;
    uint32_t free_ = NONE;
    uint32_t root_ = NONE;
    size_t live_ = 0;
};

// The static's initialisation runs once even when several threads make the first call together.
Registry &registry()
{
    /* Never destroyed: other libraries may call in until the process ends. */
    static Registry *r = new Registry;
    return *r;
}

int tableAdd(const void *start, size_t size, const char *tag, const void *owner)
{
    return registry().add(reinterpret_cast<uintptr_t>(start), size, tag,
                          reinterpret_cast<uintptr_t>(owner));
}
int tableRemove(const void *start)
{
    return registry().remove(reinterpret_cast<uintptr_t>(start));
}
int tableFind(const void *address, RuvexBlockInfo *info)
{
    return registry().find(reinterpret_cast<uintptr_t>(address), info);
}
int tableAdopt(const void *start, const void *owner)
{
    return registry().adopt(reinterpret_cast<uintptr_t>(start),
                            reinterpret_cast<uintptr_t>(owner));
}
size_t tableChildren(const void *owner, uintptr_t *starts, size_t max)
{
    return registry().children(reinterpret_cast<uintptr_t>(owner), starts, max);
}
void tableRelease(const void *owner)
{
    registry().releaseAll(reinterpret_cast<uintptr_t>(owner));
}
void tableDefineRecord(const char *tag, size_t recordSize, size_t dataLo, size_t dataHi)
{
    registry().defineRecord(tag, recordSize, dataLo, dataHi);
}
size_t tableMemory(size_t *blocks)
{
    return registry().memory(blocks);
}
void tableTouch(const void *start)
{
    registry().touch(reinterpret_cast<uintptr_t>(start));
}
int tableClean(const void *start)
{
    return registry().clean(reinterpret_cast<uintptr_t>(start));
}

// The initialisers are positional and must follow the field order of RuvexBlockTable. The type has
// a name but no procedures.
const RuvexBlockTable ownTable = {
    {ruvexBlockTableName, nullptr, nullptr, nullptr, nullptr},
    1,
    tableAdd,
    tableRemove,
    tableFind,
    tableAdopt,
    tableChildren,
    tableRelease,
    tableDefineRecord,
    tableMemory,
    tableTouch,
    tableClean,
};

// The release store in ruvexBlockUse pairs with the acquire load in ruvexBlockProcessTable, so a
// thread that sees the pointer also sees what was written to the table before it was set.
std::atomic<const RuvexBlockTable *> processTable{nullptr};

}  // namespace

extern "C" {

const RuvexBlockTable *ruvexBlockOwnTable(void)
{
    return &ownTable;
}

const RuvexBlockTable *ruvexBlockProcessTable(void)
{
    return processTable.load(std::memory_order_acquire);
}

void ruvexBlockUse(const RuvexBlockTable *table)
{
    processTable.store(table, std::memory_order_release);
}

int ruvexBlockAdd(const void *start, size_t size, const char *tag, const void *owner)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    return t ? t->add(start, size, tag, owner) : RUVEX_BLOCK_OK;
}

int ruvexBlockRemove(const void *start)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    return t ? t->remove(start) : 0;
}

int ruvexBlockFind(const void *address, RuvexBlockInfo *info)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    return t ? t->find(address, info) : 0;
}

int ruvexBlockAdopt(const void *start, const void *owner)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    return t ? t->adopt(start, owner) : RUVEX_BLOCK_OK;
}

size_t ruvexBlockChildren(const void *owner, uintptr_t *starts, size_t max)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    return t ? t->children(owner, starts, max) : 0;
}

void ruvexBlockRelease(const void *owner)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    if (t) {
        t->release(owner);
    }
}

void ruvexBlockDefineRecord(const char *tag, size_t recordSize, size_t dataLo, size_t dataHi)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    if (t) {
        t->defineRecord(tag, recordSize, dataLo, dataHi);
    }
}

void ruvexBlockTouch(const void *start)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    if (t && start) {
        t->touch(start);
    }
}

// Answers 1 for a null start as well as for a missing table, so a caller with nothing to ask about
// treats its data as changed.
int ruvexBlockClean(const void *start)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    return t && start ? t->clean(start) : 1;
}

size_t ruvexBlockMemory(size_t *blocks)
{
    const RuvexBlockTable *t = ruvexBlockProcessTable();
    // Cleared first so that the count reads 0 when there is no table to fill it in.
    if (blocks) {
        *blocks = 0;
    }
    return t ? t->memory(blocks) : 0;
}

}  // extern "C"

#include "ruvex_blocks.h"

extern "C" {

// Stricter than ruvexBlockAdd: a missing table is an error here, not a quiet success. The tag must
// begin with "_p_", so "_p_float" passes and "float" fails. The reasons for refusal are folded
// into TCL_ERROR, with no message left in an interpreter.
int Ruvex_RegisterBlock(void *start, size_t size, const char *tag, void *owner)
{
    if (!ruvexBlockProcessTable() || !start || !tag || std::strncmp(tag, "_p_", 3) != 0) {
        return TCL_ERROR;
    }
    return ruvexBlockAdd(start, size, tag, owner) == RUVEX_BLOCK_OK ? TCL_OK : TCL_ERROR;
}

// Also forgets the blocks that this one owns, as remove does; an unknown start or a missing table
// gives TCL_ERROR. The memory itself is not freed.
int Ruvex_UnregisterBlock(void *start)
{
    return start && ruvexBlockRemove(start) ? TCL_OK : TCL_ERROR;
}

}  // extern "C"
