// Tracked memory blocks, reserved pool blocks and the keyed result cache of the
// performance service.
#include "BrelmPerformanceOptimizer.h"

#include <cstdlib>
#include <cstring>

// --- Tracked blocks ------------------------------------------------------------------

void* BrelmPerformanceOptimizer::allocateFromPool(BrelmMemoryPoolType /*type*/, std::uint64_t size)
{
    // The pool type is ignored and each block comes straight from the heap; if malloc returns
    // null, for instance for size 0, nothing is recorded.
    void* block = std::malloc(static_cast<std::size_t>(size));
    if (!block)
        return nullptr;
    // Ownership is recorded separately from the size figures so that deallocateToPool still
    // recognises and frees the block after reset() has cleared m_allocations.
    m_ownedBlocks.insert(block);
    trackAllocation(block, size);
    return block;
}

void BrelmPerformanceOptimizer::deallocateToPool(BrelmMemoryPoolType /*type*/, void* block)
{
    if (!block)
        return;
    const auto owned = m_ownedBlocks.find(block);
    if (owned == m_ownedBlocks.end()) {
        // Not a block of ours: handing it to the heap could corrupt it, so it is only
        // counted.
        ++m_unknownDeallocations;
        if (isVerbose())
            logMessage("Warning: Ignored deallocation of a block not allocated by this optimizer");
        return;
    }
    // After reset() the block has no size figure, so trackDeallocation leaves the counters alone,
    // but the block is still freed here.
    trackDeallocation(block);
    m_ownedBlocks.erase(owned);
    std::free(block);
}

std::uint64_t BrelmPerformanceOptimizer::getUnknownDeallocationCount() const
{
    return m_unknownDeallocations;
}

void BrelmPerformanceOptimizer::trackAllocation(void* block, std::uint64_t size)
{
    // m_currentMemoryUsage and the peak live for the service's whole life, whereas
    // totalAllocations is in m_currentStats, which each startPerformanceSession replaces.
    m_allocations[block] = size;
    m_currentMemoryUsage += size;
    if (m_currentMemoryUsage > m_peakMemoryUsage)
        m_peakMemoryUsage = m_currentMemoryUsage;
    m_currentStats.totalAllocations += 1;
}

void BrelmPerformanceOptimizer::trackDeallocation(void* block)
{
    const auto it = m_allocations.find(block);
    // Blocks forgotten by reset() are skipped, so usage never drops by a size that was already
    // cleared.
    if (it == m_allocations.end())
        return;
    m_currentMemoryUsage -= it->second;
    m_allocations.erase(it);
    m_currentStats.totalDeallocations += 1;
}

std::uint64_t BrelmPerformanceOptimizer::getAllocationSize(void* block) const
{
    const auto it = m_allocations.find(block);
    // Untracked or forgotten blocks report size 0.
    return it == m_allocations.end() ? 0 : it->second;
}

std::uint64_t BrelmPerformanceOptimizer::getMemoryUsage() const
{
    return m_currentMemoryUsage;
}

std::uint64_t BrelmPerformanceOptimizer::getPeakMemoryUsage() const
{
    return m_peakMemoryUsage;
}

std::vector<std::string> BrelmPerformanceOptimizer::detectMemoryLeaks()
{
    std::vector<std::string> leaks;
    // Both counts cover only the current session; 5 allocations and 3 deallocations give one line
    // reporting 2 unreleased allocations, and equal counts give an empty list.
    const std::uint64_t allocations = m_currentStats.totalAllocations;
    const std::uint64_t deallocations = m_currentStats.totalDeallocations;
    if (allocations == deallocations)
        return leaks;
    leaks.push_back("Memory leak detected: " + std::to_string(allocations - deallocations)
                    + " unreleased allocations");
    return leaks;
}

// --- Reserved pools ------------------------------------------------------------------

bool BrelmPerformanceOptimizer::initializeMemoryPool(BrelmMemoryPoolType type,
                                                     const BrelmMemoryPoolConfig& config)
{
    const auto existing = m_memoryPools.find(type);
    if (existing != m_memoryPools.end()) {
        // Re-initialising a type releases its previous block first, so if the new malloc fails the
        // type has no block while its old configuration stays in m_memoryPoolConfigs.
        std::free(existing->second);
        m_memoryPools.erase(existing);
    }

    // Only initialSize is used; the block is reserved but never handed out by allocateFromPool.
    void* block = std::malloc(static_cast<std::size_t>(config.initialSize));
    if (!block) {
        if (isVerbose())
            logMessage("Failed to allocate memory pool of size " + formatMemorySize(config.initialSize));
        return false;
    }
    m_memoryPools[type] = block;
    m_memoryPoolConfigs[type] = config;
    if (isVerbose()) {
        logMessage("Memory pool initialized: Type=" + std::to_string(static_cast<int>(type))
                   + " Size=" + formatMemorySize(config.initialSize));
    }
    return true;
}

void BrelmPerformanceOptimizer::compactMemoryPool(BrelmMemoryPoolType type)
{
    // No memory is moved; the request is only logged when verbose.
    if (isVerbose())
        logMessage("Memory pool compaction requested for type " + std::to_string(static_cast<int>(type)));
}

// --- Result cache --------------------------------------------------------------------

void BrelmPerformanceOptimizer::cacheGeometryResult(const std::string& key, const void* data,
                                                    std::uint64_t size)
{
    // Eviction drops the first half in key order instead of tracking use, so a look-up
    // costs no bookkeeping.
    if (m_currentCacheSize + size > m_maxCacheSize && m_geometryCache.size() > 2) {
        // Eviction runs only when the new data would pass the limit and more than two entries
        // exist; it makes a single pass, for example removing 3 of 7 entries with the smallest
        // keys, and the total may still stay above m_maxCacheSize.
        std::size_t toRemove = m_geometryCache.size() / 2;
        auto it = m_geometryCache.begin();
        while (toRemove > 0 && it != m_geometryCache.end()) {
            std::free(it->second.data);
            m_currentCacheSize -= it->second.size;
            it = m_geometryCache.erase(it);
            --toRemove;
        }
    }

    // The cache keeps its own copy; for size 0 a null result is accepted and stored as an empty
    // entry.
    void* copy = std::malloc(static_cast<std::size_t>(size));
    if (!copy && size > 0)
        return;
    if (size > 0 && data)
        std::memcpy(copy, data, static_cast<std::size_t>(size));

    // A new entry starts empty, so releasing its previous copy is harmless.
    GeometryCacheEntry& entry = m_geometryCache[key];
    // Replacing an existing key frees its old copy and subtracts its size, so m_currentCacheSize
    // stays the sum of all entry sizes.
    std::free(entry.data);
    m_currentCacheSize -= entry.size;
    entry.data = copy;
    entry.size = size;
    m_currentCacheSize += size;
}

void* BrelmPerformanceOptimizer::getCachedGeometryResult(const std::string& key) const
{
    const auto it = m_geometryCache.find(key);
    if (it == m_geometryCache.end()) {
        // The counters are mutable so this const look-up can update them.
        ++m_cacheMisses;
        return nullptr;
    }
    ++m_cacheHits;
    // The pointer belongs to the cache and is no longer valid once the entry is replaced, evicted
    // or cleared.
    return it->second.data;
}

void BrelmPerformanceOptimizer::clearCache()
{
    for (auto& entry : m_geometryCache)
        std::free(entry.second.data);
    m_geometryCache.clear();
    m_currentCacheSize = 0;
    if (isVerbose())
        logMessage("Cache cleared");
}

void BrelmPerformanceOptimizer::clearCacheByPattern(const std::string& pattern)
{
    for (auto it = m_geometryCache.begin(); it != m_geometryCache.end();) {
        // Matches the pattern anywhere in the key, not only as a prefix.
        if (it->first.find(pattern) != std::string::npos) {
            std::free(it->second.data);
            m_currentCacheSize -= it->second.size;
            it = m_geometryCache.erase(it);
        } else {
            ++it;
        }
    }
    if (isVerbose())
        logMessage("Cache cleared by pattern: " + pattern);
}

void BrelmPerformanceOptimizer::setCachingStrategy(const std::string& name, std::uint64_t maxSize)
{
    // Zero keeps the current limit and the name is only logged; a smaller limit evicts nothing
    // until the next cacheGeometryResult.
    if (maxSize != 0)
        m_maxCacheSize = maxSize;
    if (isVerbose())
        logMessage("Caching strategy set: " + name + " Max size: " + formatMemorySize(m_maxCacheSize));
}

double BrelmPerformanceOptimizer::getCacheHitRatio() const
{
    const std::uint64_t total = m_cacheHits + m_cacheMisses;
    if (total == 0)
        return 0.0;
    // 7 hits and 3 misses give 0.7.
    return static_cast<double>(m_cacheHits) / static_cast<double>(total);
}

std::uint64_t BrelmPerformanceOptimizer::getCacheSize() const
{
    return m_currentCacheSize;
}
