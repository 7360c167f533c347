/*
 * Hands out fixed-size slots for mesh nodes, elements and edges from large anonymous memory
 * mappings, with every pool operation done under a mutex. allocate first takes a slot from the
 * free list; otherwise it bumps m_next through the current chunk and maps a new, larger chunk when
 * that one is used up. release pushes the slot back onto the free list. When the live count falls
 * to zero, every chunk but the first is unmapped and the bump pointer restarts. Under
 * AddressSanitizer both calls go straight to the global operator new and delete, so each object is
 * its own heap allocation.
 */
#include "BrelmObjectPool.h"

#include "BrelmMeshEdge.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define BRELM_POOL_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRELM_POOL_PASSTHROUGH 1
#endif
#endif

namespace brelm_internal {

namespace {

constexpr std::size_t kFirstChunkBytes = std::size_t(64) << 10;
constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
constexpr std::size_t kLargestChunkBytes = std::size_t(8) << 20;

} // namespace

ObjectPool::ObjectPool(std::size_t slotSize, std::size_t alignment)
{
    // Slots follow one another, so each one's size keeps the next one aligned; every slot
    // also has room for the free list's link.
    const std::size_t step = std::max(alignment, alignof(void*));
    // Rounds up to a multiple of the step. With 8-byte pointers, slotSize 20 and alignment 8 give
    // 24, and slotSize 2 with alignment 1 still gives 8, so the free-list link always fits.
    m_slotSize = std::max((slotSize + step - 1) / step * step, sizeof(void*));
}

void* ObjectPool::allocate()
{
#ifdef BRELM_POOL_PASSTHROUGH
    return ::operator new(m_slotSize);
#else
    std::lock_guard<std::mutex> lock(m_mutex);
    // A freed slot stores the next free slot in its first pointer-sized bytes, so reuse is last
    // freed, first handed out.
    void* slot = m_freeList;
    if (slot) {
        m_freeList = *static_cast<void**>(slot);
    } else {
        if (m_next == m_end)
            addChunk();
        slot = m_next;
        m_next += m_slotSize;
    }
    ++m_live;
    return slot;
#endif
}

void ObjectPool::release(void* slot) noexcept
{
#ifdef BRELM_POOL_PASSTHROUGH
    ::operator delete(slot);
#else
    std::lock_guard<std::mutex> lock(m_mutex);
    *static_cast<void**>(slot) = m_freeList;
    m_freeList = slot;
    // Once no slot is live, every slot is free, so the spare chunks can be unmapped without
    // leaving any pointer dangling.
    if (--m_live == 0)
        releaseSpareChunks();
#endif
}

// Chunks double from 64 KiB up to 8 MiB, so a small mesh touches little memory and a large
// one maps few chunks.
void ObjectPool::addChunk()
{
    // The size doubles from the last chunk's size: 64 KiB, 128 KiB and so on up to 8 MiB, then 8
    // MiB again. After releaseSpareChunks, growth starts over from the first chunk.
    const std::size_t wanted = m_chunks.empty() ? kFirstChunkBytes
                                                : std::min(kLargestChunkBytes, 2 * m_chunks.back().mappedBytes);
    const bool huge = wanted >= kHugePageBytes;
    // A huge-page chunk is mapped with room to spare and trimmed to a 2 MiB boundary.
    const std::size_t mapped = huge ? wanted + kHugePageBytes : wanted;
    void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    char* begin = static_cast<char*>(mapping);
    std::size_t bytes = mapped;
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(begin);
        // Moves up to the next 2 MiB boundary. A mapping that starts 4 KiB past a boundary gains 2
        // MiB minus 4 KiB, and the 4 KiB left at the end is unmapped. An already aligned mapping
        // loses its spare 2 MiB at the tail.
        char* aligned = begin + ((kHugePageBytes - address % kHugePageBytes) % kHugePageBytes);
        if (aligned > begin)
            munmap(begin, static_cast<std::size_t>(aligned - begin));
        char* tail = aligned + wanted;
        const std::size_t tailBytes = static_cast<std::size_t>(begin + mapped - tail);
        if (tailBytes > 0)
            munmap(tail, tailBytes);
        begin = aligned;
        bytes = wanted;
        madvise(begin, bytes, MADV_HUGEPAGE);
    }
    try {
        // If the chunk list cannot grow, the new mapping is unmapped before the exception goes on,
        // so it is not lost.
        m_chunks.push_back({begin, bytes});
    } catch (...) {
        munmap(begin, bytes);
        throw;
    }
    m_next = begin;
    // The chunk's end stops at the last whole slot. 64 KiB with 24-byte slots gives 2730 slots,
    // and 16 bytes go unused.
    m_end = begin + bytes / m_slotSize * m_slotSize;
}

void ObjectPool::releaseSpareChunks() noexcept
{
    if (m_chunks.empty())
        return;
    for (std::size_t i = 1; i < m_chunks.size(); ++i)
        munmap(m_chunks[i].mapping, m_chunks[i].mappedBytes);
    m_chunks.resize(1);
    // The free list may point into chunks that were just unmapped. Slots of the first chunk are
    // handed out again by the bump pointer.
    m_freeList = nullptr;
    char* begin = static_cast<char*>(m_chunks.front().mapping);
    m_next = begin;
    m_end = begin + m_chunks.front().mappedBytes / m_slotSize * m_slotSize;
}

ObjectPool& nodePool()
{
    // The pool is created on first use and never destroyed, so release still finds it while other
    // static objects are being torn down.
    static ObjectPool* pool = new ObjectPool(sizeof(BrelmMeshNode), alignof(BrelmMeshNode));
    return *pool;
}

ObjectPool& elementPool()
{
    static ObjectPool* pool = new ObjectPool(sizeof(BrelmMeshElement), alignof(BrelmMeshElement));
    return *pool;
}

ObjectPool& edgePool()
{
    static ObjectPool* pool = new ObjectPool(sizeof(BrelmMeshEdge), alignof(BrelmMeshEdge));
    return *pool;
}

} // namespace brelm_internal
