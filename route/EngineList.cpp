#include "route/EngineList.h"

bool List::Add(std::uint32_t payload) {
    if (!m_heap) return false;
    // The node and its payload in one block of the heap (one allocation an entry, not two).
    struct Cell {
        Node node;
        std::uint32_t value;
    };
    auto* cell = static_cast<Cell*>(HeapAlloc(m_heap, HEAP_NO_SERIALIZE, sizeof(Cell)));
    if (!cell) return false;
    cell->value = payload;
    Node* node = &cell->node;
    node->next = nullptr;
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
    Node* n = m_head;
    while (n) {
        Node* next = n->next;
        if (m_heap) HeapFree(m_heap, HEAP_NO_SERIALIZE, n); // the node heads its block
        n = next;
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
