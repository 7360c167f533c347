#pragma once
// Fixed-size slots for the mesh's small objects (nodes, elements, edges), which a large mesh
// holds by the million. Slots are carved from big chunks, so they carry no allocator header
// and lie densely in memory; chunks of 2 MiB and more ask the kernel for huge pages, which
// halves the cost of first touching the memory of a large mesh. Slots are freed one by one
// into a free list that later objects reuse; every chunk but the first goes back to the
// system once the pool holds no object at all.
//
// Thread-safe (one lock). Under AddressSanitizer every slot comes from the global operator
// new instead, so the sanitizer still sees each object.
#include <cstddef>
#include <mutex>
#include <vector>

namespace brelm_internal {

class ObjectPool {
public:
    ObjectPool(std::size_t slotSize, std::size_t alignment);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Throws std::bad_alloc when the system has no memory left.
    void* allocate();
    void release(void* slot) noexcept;

private:
    struct Chunk {
        void* mapping = nullptr;
        std::size_t mappedBytes = 0;
    };

    void addChunk();
    void releaseSpareChunks() noexcept;

    std::mutex m_mutex;
    std::size_t m_slotSize;
    void* m_freeList = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::vector<Chunk> m_chunks;
    std::size_t m_live = 0;
};

// The pool of each kind of object, made on first use and never destroyed, so objects that
// outlive static destruction can still be deleted.
ObjectPool& nodePool();
ObjectPool& elementPool();
ObjectPool& edgePool();

} // namespace brelm_internal

// Class-level allocation for a pooled class: objects of exactly the class's size come from
// the pool, anything else (a derived class with members of its own) from the global heap.
// Both decisions read the same size, so every object goes back where it came from.
#define BRELM_POOLED_ALLOCATION_DEFINITIONS(Class, pool)                                        \
    void* Class::operator new(std::size_t size)                                                 \
    {                                                                                           \
        return size == sizeof(Class) ? pool().allocate() : ::operator new(size);                \
    }                                                                                           \
    void Class::operator delete(void* slot, std::size_t size) noexcept                          \
    {                                                                                           \
        if (!slot)                                                                              \
            return;                                                                             \
        if (size == sizeof(Class))                                                              \
            pool().release(slot);                                                               \
        else                                                                                    \
            ::operator delete(slot);                                                            \
    }
