/*
 * Implements the engine's lists. List carves each node, together with its payload, out of the
 * newest heap block, and chains the blocks newest first so Clear frees them in one walk. MapIdList
 * keeps distinct ids and finds them by linear search.
 */
#include "route/EngineList.h"

bool List::Add(std::uint32_t payload) {
    if (!m_heap) return false;
    if (!m_blocks || m_blocks->used == kNodesPerBlock) {
        auto* block = static_cast<Block*>(HeapAlloc(m_heap, HEAP_NO_SERIALIZE, sizeof(Block)));
        if (!block) return false;
        block->next = m_blocks;
        block->used = 0;
        m_blocks = block;
    }
    Cell* cell = &m_blocks->cells[m_blocks->used++];
    cell->value = payload;
    Node* node = &cell->node;
    node->next = nullptr;
    // The node's payload points into its own cell, so a node and its value share one allocation
    // and are freed together with their block.
    node->payload = &cell->value;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    return true;
}

void List::Clear() {
    while (m_blocks) {
        Block* next = m_blocks->next;
        HeapFree(m_heap, HEAP_NO_SERIALIZE, m_blocks);
        m_blocks = next;
    }
    m_head = m_tail = nullptr;
    m_count = 0;
}

bool MapIdList::Add(std::int32_t id) {
    if (m_count >= kCapacity || Find(id) >= 0) return false;
    m_ids[m_count++] = id;
    return true;
}

int MapIdList::Find(std::int32_t id) const {
    for (int i = 0; i < m_count; ++i)
        if (m_ids[i] == id) return i;
    return -1;
}
