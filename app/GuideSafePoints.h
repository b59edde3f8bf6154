// The user's registered safe-driving points as guidance checks them on each fix: each point as a
// user point of the guide-point check (position, heading) and, with its kind 1..14, as an alert
// point of the distance check. The records are stored as (kind, road class, heading) in their
// three 16-bit values; a point without a heading (above 359) cannot be found ahead and is off.
//
// The user-interface thread hands over the registered records whenever the list changes; the GPS
// thread adopts the newest hand-over at its next check (each list's Refresh), so the thread that
// guides never reads the stored list the dialogs edit, and the announcement state it keeps on its
// entries is its own.
#pragma once

#include "position/UserPointList.h"
#include "route/base/Records.h"

#include <mutex>
#include <vector>

class CGuideSafePoints {
public:
    CGuideSafePoints();
    CGuideSafePoints(const CGuideSafePoints&) = delete;
    CGuideSafePoints& operator=(const CGuideSafePoints&) = delete;

    // The registered points (user-interface thread).
    void Publish(const std::vector<CSafePointRecord>& registered);

    // What guidance is given (GPS thread, under the guidance lock).
    CUserPointList* UserPoints() { return &m_user; }
    CAlertPointList* AlertPoints() { return &m_alerts; }

private:
    class UserList : public CUserPointList {
    public:
        explicit UserList(CGuideSafePoints& owner) : m_owner(owner) {}
        bool Refresh(std::int32_t x, std::int32_t y) override;
        int Count() const override { return static_cast<int>(m_entries.size()); }
        SafePointEntry* At(int i) override;

    private:
        friend class CGuideSafePoints;
        CGuideSafePoints& m_owner;
        std::vector<SafePointEntry> m_entries;
    };
    class AlertList : public CAlertPointList {
    public:
        explicit AlertList(CGuideSafePoints& owner) : m_owner(owner) {}
        bool Refresh(std::int32_t x, std::int32_t y) override;
        int Count() const override { return static_cast<int>(m_entries.size()); }
        CAlertPointRecord* At(int i) override;

    private:
        friend class CGuideSafePoints;
        CGuideSafePoints& m_owner;
        std::vector<CAlertPointRecord> m_entries;
    };

    std::mutex m_lock;
    // The newest hand-over each list has not taken yet.
    bool m_userPending = false;
    bool m_alertsPending = false;
    std::vector<SafePointEntry> m_pendingUser;
    std::vector<CAlertPointRecord> m_pendingAlerts;
    UserList m_user;
    AlertList m_alerts;
};
