// The user's registered safe-driving points as guidance checks them on each fix: each point as a
// user point of the guide-point check (position, heading) and, with its kind 1..14, as an alert
// point of the distance check. The records are stored as (kind, heading, road class) in their
// three 16-bit values, the heading in the same field as in the list of switched-off points; a
// point without a heading (above 359) cannot be found ahead and is off.
//
// The user-interface thread hands over the registered records whenever the list changes; the GPS
// thread adopts the newest hand-over at its next check (each list's Refresh), so the thread that
// guides never reads the stored list the dialogs edit, and the announcement state it keeps on its
// entries is its own.
#pragma once

#include "base/Records.h"
#include "position/UserPointList.h"

#include <mutex>
#include <vector>

class CGuideSafePoints {
public:
    CGuideSafePoints() = default;
    CGuideSafePoints(const CGuideSafePoints&) = delete;
    CGuideSafePoints& operator=(const CGuideSafePoints&) = delete;

    // The registered points (user-interface thread).
    void Publish(const std::vector<CSafePointRecord>& registered);

    // What guidance is given (GPS thread, under the guidance lock).
    CUserPointList* UserPoints() { return &m_user; }
    CAlertPointList* AlertPoints() { return &m_alerts; }

private:
    // A list guidance reads, taking the newest hand-over at each check.
    template <class Base, class Entry> class HandedList : public Base {
    public:
        HandedList(std::mutex& lock, bool& pending, std::vector<Entry>& handed)
            : m_lock(lock), m_pending(pending), m_handed(handed) {}
        bool Refresh(std::int32_t, std::int32_t) override {
            {
                std::lock_guard hold(m_lock);
                if (m_pending) {
                    m_entries.swap(m_handed);
                    m_handed.clear();
                    m_pending = false;
                }
            }
            return !m_entries.empty();
        }
        int Count() const override { return static_cast<int>(m_entries.size()); }
        Entry* At(int i) override {
            return i >= 0 && i < Count() ? &m_entries[static_cast<std::size_t>(i)] : nullptr;
        }

    private:
        std::mutex& m_lock;
        bool& m_pending;
        std::vector<Entry>& m_handed;
        std::vector<Entry> m_entries;
    };

    std::mutex m_lock;
    // The newest hand-over each list has not taken yet.
    bool m_userPending = false;
    bool m_alertsPending = false;
    std::vector<SafePointEntry> m_pendingUser;
    std::vector<CAlertPointRecord> m_pendingAlerts;
    HandedList<CUserPointList, SafePointEntry> m_user{m_lock, m_userPending, m_pendingUser};
    HandedList<CAlertPointList, CAlertPointRecord> m_alerts{m_lock, m_alertsPending, m_pendingAlerts};
};
