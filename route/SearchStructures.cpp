/*
 * Holds the route search's working stores, all taken from one Win32 heap in fixed-size blocks so
 * that a block never moves once allocated. NodePool hands out search nodes by a growing int32
 * index. CostTable keeps, per map and node, one entry of four cost slots, plus node indices when
 * built with indices. NodeQueue is a binary min-heap on the node key that yields the cheapest node
 * next. The pool and the cost table add up their heap use in m_bytes, and both need their Init
 * (heap, and for the table the reader) before any other call.
 */
#include "base/ErrorLog.h"
#include "route/MRReader.h"
#include "route/RouteSearch.h"

#include <cmath>
#include <cstdlib>

namespace {
// Error code set on every failed allocation and on a full pool or table.
constexpr int kOutOfMemory = 17;
}

// ---- NodePool ----

int NodePool::Init(HANDLE heap) {
    m_heap = heap;
    Release();
    SearchNode* unused = nullptr;
    // The first block is taken at initialisation.
    if (Allocate(unused) < 0) return 0;
    Release();
    return 1;
}

std::int32_t NodePool::Allocate(SearchNode*& node) {
    node = nullptr;
    // A full pool frees every block, so every node pointer and index handed out before becomes
    // invalid, not just the new request.
    if (m_next >= m_capacity) {
        Release();
        ErrorLog::Instance().SetErrorCode(kOutOfMemory);
        return -1;
    }
    // Indices fill the blocks in order. With 1024 nodes per block, for example, index 1500 lies in
    // block 1 at slot 476, and block 1 is allocated when index 1024 is first handed out.
    std::size_t block = static_cast<std::size_t>(m_next / searchsize::kBlockNodes);
    if (block >= m_blocks.size()) {
        void* mem = m_heap
                        ? HeapAlloc(m_heap, HEAP_NO_SERIALIZE, sizeof(SearchNode) * searchsize::kBlockNodes)
                        : nullptr;
        if (!mem) {
            Release();
            ErrorLog::Instance().SetErrorCode(kOutOfMemory);
            return -1;
        }
        m_blocks.push_back(static_cast<SearchNode*>(mem));
        // The block pointer table is counted once, when the first block arrives.
        if (m_blocks.size() == 1) m_bytes += searchsize::kBlockPointers;
        m_bytes += searchsize::kNode * searchsize::kBlockNodes;
    }
    std::int32_t index = m_next++;
    node = &m_blocks[block][index % searchsize::kBlockNodes];
    *node = SearchNode();
    node->self = index;
    return index;
}

SearchNode* NodePool::At(std::int32_t index) {
    // Only indices already handed out are valid; others give null.
    if (index < 0 || index >= m_next) return nullptr;
    return &m_blocks[static_cast<std::size_t>(index / searchsize::kBlockNodes)]
                    [index % searchsize::kBlockNodes];
}

void NodePool::Release() {
    for (SearchNode* b : m_blocks)
        if (m_heap) HeapFree(m_heap, HEAP_NO_SERIALIZE, b);
    m_blocks.clear();
    m_next = 0;
    m_bytes = 0;
}

// ---- CostTable ----

int CostTable::Init(HANDLE heap, const MRReader* reader, bool withIndices) {
    Release();
    m_heap = heap;
    m_reader = reader;
    m_withIndices = withIndices;
    if (!heap || !reader) return 0;
    // One null index array per map; AddCostMap fills a slot on demand, and Release keeps the slots
    // so maps can be added again without a new Init.
    m_maps.assign(reader->MapCount(), nullptr);
    m_mapNodes.assign(reader->MapCount(), 0);
    return 1;
}

int CostTable::AddCostMap(int map) {
    if (map < 0 || map >= static_cast<int>(m_maps.size())) {
        ErrorLog::Instance().SetErrorCode(2);
        return 0;
    }
    // A map added twice keeps its first array and its entries.
    if (m_maps[static_cast<std::size_t>(map)]) return 1;
    const MRMapRecord* rec = m_reader->MapRecord(map);
    int nodes = rec ? rec->nodeCount : 0;
    // Even a map with no nodes gets one element, so the allocation is never zero bytes; its node
    // count of 0 still rejects every Store.
    std::size_t bytes = static_cast<std::size_t>(nodes > 0 ? nodes : 1) * sizeof(std::int32_t);
    auto* index = static_cast<std::int32_t*>(HeapAlloc(m_heap, HEAP_NO_SERIALIZE, bytes));
    if (!index) {
        ErrorLog::Instance().SetErrorCode(kOutOfMemory);
        return 0;
    }
    // -1 marks a node that has no entry yet.
    for (int i = 0; i < nodes; ++i) index[i] = -1;
    m_maps[static_cast<std::size_t>(map)] = index;
    m_mapNodes[static_cast<std::size_t>(map)] = nodes;
    m_bytes += 4 * static_cast<std::int64_t>(nodes);
    return 1;
}

int CostTable::Store(int map, int node, int entry, float cost, std::int32_t nodeIndex) {
    if (map < 0 || map >= static_cast<int>(m_maps.size())) return 0;
    std::int32_t* index = m_maps[static_cast<std::size_t>(map)];
    if (!index || node < 0 || node >= m_mapNodes[static_cast<std::size_t>(map)]) return 0;
    // On first touch a node takes the next entry from the blocks, with all four slots unreached,
    // so slots not yet stored never read as a cost. A full table fails here, but unlike the node
    // pool it keeps what it holds.
    if (index[node] < 0) {
        if (m_count >= kCapacity) {
            ErrorLog::Instance().SetErrorCode(kOutOfMemory);
            return 0;
        }
        std::size_t block = static_cast<std::size_t>(m_count / searchsize::kBlockNodes);
        if (block >= m_blocks.size()) {
            void* mem = HeapAlloc(m_heap, HEAP_NO_SERIALIZE, sizeof(Entry) * searchsize::kBlockNodes);
            if (!mem) {
                ErrorLog::Instance().SetErrorCode(kOutOfMemory);
                return 0;
            }
            m_blocks.push_back(static_cast<Entry*>(mem));
            if (m_blocks.size() == 1) m_bytes += searchsize::kBlockPointers;
            // Entries are counted at a larger size when the table also keeps node indices.
            m_bytes += (m_withIndices ? searchsize::kForwardEntry : searchsize::kBackwardEntry) *
                       searchsize::kBlockNodes;
        }
        Entry& e = m_blocks[block][m_count % searchsize::kBlockNodes];
        for (int s = 0; s < 4; ++s) {
            e.cost[s] = kUnreached;
            e.index[s] = -1;
        }
        index[node] = m_count++;
    }
    std::int32_t at = index[node];
    Entry& e = m_blocks[static_cast<std::size_t>(at / searchsize::kBlockNodes)][at % searchsize::kBlockNodes];
    int slot = Slot(entry);
    e.cost[slot] = cost;
    // Without indices only the cost is kept, and NodeIndex then gives -1.
    if (m_withIndices) e.index[slot] = nodeIndex;
    return 1;
}

std::int32_t CostTable::NodeIndex(int map, int node, int entry) const {
    const Entry* e = Find(map, node);
    return e && m_withIndices ? e->index[Slot(entry)] : -1;
}

void CostTable::Release() {
    if (m_heap) {
        for (std::int32_t* p : m_maps)
            if (p) HeapFree(m_heap, HEAP_NO_SERIALIZE, p);
        for (Entry* b : m_blocks) HeapFree(m_heap, HEAP_NO_SERIALIZE, b);
    }
    for (auto& p : m_maps) p = nullptr;
    for (int& n : m_mapNodes) n = 0;
    m_blocks.clear();
    m_count = 0;
    m_bytes = 0;
}

// ---- NodeQueue ----

int NodeQueue::Init() {
    m_heap.assign(kPositions, SearchNode());
    m_count = 0;
    return 1;
}

// m_limit caps the heap; index 0 is unused so that the parent of i is i/2. Example: with keys 3,
// 5, 4 at 1..3, pushing 2 starts at 4, moves 5 down to 4 and 3 down to 2, and ends at the root.
int NodeQueue::Push(const SearchNode& node) {
    if (m_count >= m_limit) return 0;
    int i = ++m_count;
    // The strict > leaves a new node with a key equal to its parent's below that parent.
    while (i > 1 && m_heap[static_cast<std::size_t>(i / 2)].key > node.key) {
        m_heap[static_cast<std::size_t>(i)] = m_heap[static_cast<std::size_t>(i / 2)];
        i /= 2;
    }
    m_heap[static_cast<std::size_t>(i)] = node;
    return 1;
}

bool NodeQueue::Pop(SearchNode& out) {
    if (m_count == 0) return false;
    out = m_heap[1];
    // The last node fills the root's hole and sinks. In the example 2, 3, 5, 4, a Pop gives 2,
    // moves 3 to the root and puts 5 at position 2, leaving 3, 5, 4.
    SearchNode last = m_heap[static_cast<std::size_t>(m_count)];
    --m_count;
    int i = 1;
    while (2 * i <= m_count) {
        int child = 2 * i;
        if (child + 1 <= m_count &&
            m_heap[static_cast<std::size_t>(child + 1)].key < m_heap[static_cast<std::size_t>(child)].key)
            ++child;
        // On equal keys the moved node stays above the child, which stops the sift early.
        if (last.key <= m_heap[static_cast<std::size_t>(child)].key) break;
        m_heap[static_cast<std::size_t>(i)] = m_heap[static_cast<std::size_t>(child)];
        i = child;
    }
    // When the heap becomes empty, the last node was the one taken out and is not written back.
    if (m_count > 0) m_heap[static_cast<std::size_t>(i)] = last;
    return true;
}

// ---- Distance ----

float Distance(const MRReader& reader, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
               int map1, int map2) {
    // Each end point is scaled by its own map's distance scale.
    return ScaledDistance(x1, y1, x2, y2, DistanceScale(reader, map1), DistanceScale(reader, map2));
}
