#include "app/drive/GuideSafePoints.h"

namespace {
constexpr int kMaxAlertKind = 14;
constexpr int kNoHeading = 360; // headings are 0..359
} // namespace

void CGuideSafePoints::Publish(const std::vector<CSafePointRecord>& registered) {
    std::vector<SafePointEntry> user;
    std::vector<CAlertPointRecord> alerts;
    user.reserve(registered.size());
    for (const CSafePointRecord& r : registered) {
        SafePointEntry e;
        e.x = r.x;
        e.y = r.y;
        e.type = r.values[0];
        e.heading = r.values[1];
        e.enabled = r.values[1] < kNoHeading ? 1 : 0;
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
