#include "app/GuideSafePoints.h"

namespace {
constexpr int kMaxAlertKind = 14;
constexpr int kNoHeading = 360; // headings are 0..359
} // namespace

CGuideSafePoints::CGuideSafePoints() : m_user(*this), m_alerts(*this) {}

void CGuideSafePoints::Publish(const std::vector<CSafePointRecord>& registered) {
    std::vector<SafePointEntry> user;
    std::vector<CAlertPointRecord> alerts;
    user.reserve(registered.size());
    for (const CSafePointRecord& r : registered) {
        SafePointEntry e;
        e.x = r.x;
        e.y = r.y;
        e.type = r.values[0];
        e.heading = r.values[2];
        e.enabled = r.values[2] < kNoHeading ? 1 : 0;
        user.push_back(e);
        if (r.values[0] >= 1 && r.values[0] <= kMaxAlertKind) {
            CAlertPointRecord a;
            a.x = r.x;
            a.y = r.y;
            a.kind = r.values[0];
            alerts.push_back(a);
        }
    }
    std::lock_guard hold(m_lock);
    m_pendingUser = std::move(user);
    m_pendingAlerts = std::move(alerts);
    m_userPending = m_alertsPending = true;
}

bool CGuideSafePoints::UserList::Refresh(std::int32_t, std::int32_t) {
    {
        std::lock_guard hold(m_owner.m_lock);
        if (m_owner.m_userPending) {
            m_entries.swap(m_owner.m_pendingUser);
            m_owner.m_pendingUser.clear();
            m_owner.m_userPending = false;
        }
    }
    return !m_entries.empty();
}

SafePointEntry* CGuideSafePoints::UserList::At(int i) {
    return i >= 0 && i < Count() ? &m_entries[static_cast<std::size_t>(i)] : nullptr;
}

bool CGuideSafePoints::AlertList::Refresh(std::int32_t, std::int32_t) {
    {
        std::lock_guard hold(m_owner.m_lock);
        if (m_owner.m_alertsPending) {
            m_entries.swap(m_owner.m_pendingAlerts);
            m_owner.m_pendingAlerts.clear();
            m_owner.m_alertsPending = false;
        }
    }
    return !m_entries.empty();
}

CAlertPointRecord* CGuideSafePoints::AlertList::At(int i) {
    return i >= 0 && i < Count() ? &m_entries[static_cast<std::size_t>(i)] : nullptr;
}
