/*
 * Implements the process clock and the civil-date arithmetic built on it. TheClock returns
 * whichever Clock was installed, and every time query and sleep goes through it. SystemClock reads
 * the steady and wall clocks. SimulatedClock keeps its own tick and UTC under one mutex, with a
 * condition variable notified on every state change. In hosted mode sleepers register deadlines in
 * an ordered set, the host steps the tick from deadline to deadline, and due sleepers take turns.
 */
#include "platform/base/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {
SystemClock g_systemClock;
// Atomic, so a clock installed on one thread is seen by threads already calling TheClock.
std::atomic<Clock*> g_clock{&g_systemClock};
// The hosted clock whose turn the calling thread has (see SimulatedClock::SleepUnless).
thread_local const SimulatedClock* t_turnOf = nullptr;

// Counts years from March so the leap day falls at the end of the year. Eras are 400 years of
// 146097 days, and 719468 shifts the origin to 1970-01-01. For 1970-01-01: y=1969, era=4, yoe=369,
// doy=306, doe=135080, and 4×146097+135080−719468 is 0.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
} // namespace

std::uint64_t SystemClock::TickCount() {
    using namespace std::chrono;
    // steady_clock does not jump when the wall clock is set, so deadlines built on it stay valid.
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t SystemClock::UtcMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int SystemClock::LocalOffsetMinutes() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC, so 32400 gives 540.
    return static_cast<int>(local.tm_gmtoff / 60);
}

void SystemClock::Sleep(DWORD ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SimulatedClock::AdvanceLocked(std::uint64_t ms) {
    // Tick and UTC move together, so simulated wall time keeps pace with the tick.
    m_tick += ms;
    m_utc += static_cast<std::int64_t>(ms);
}

void SimulatedClock::Advance(std::uint64_t ms) {
    {
        std::lock_guard lock(m_mutex);
        AdvanceLocked(ms);
    }
    // The notify comes after the lock is released, so woken sleepers can take the mutex at once.
    m_changed.notify_all();
}

void SimulatedClock::SetHosted(bool hosted) {
    m_hostThread = std::this_thread::get_id();
    m_hosted = hosted;
}

bool SimulatedClock::MovesTimeItself() const {
    return !m_hosted || std::this_thread::get_id() == m_hostThread.load();
}

void SimulatedClock::Sleep(DWORD ms) {
    if (MovesTimeItself()) {
        Advance(ms);
        return;
    }
    SleepUnless(ms, [] { return false; });
}

bool SimulatedClock::SleepUnless(DWORD ms, const std::function<bool()>& interrupted) {
    if (MovesTimeItself()) {
        Advance(ms);
        return !interrupted();
    }
    std::unique_lock lock(m_mutex);
    const std::uint64_t deadline = m_tick.load() + ms;
    // A zero sleep neither registers a deadline nor gives up a turn.
    if (ms == 0) return !interrupted();
    // Going to sleep ends this thread's turn.
    if (t_turnOf == this) {
        t_turnOf = nullptr;
        --m_turns;
    }
    // The sleep serial breaks ties: two sleepers with one deadline stay distinct in the set and
    // are ordered by when they slept.
    const std::pair<std::uint64_t, std::uint64_t> key{deadline, ++m_sleeps};
    m_deadlines.insert(key);
    ++m_asleep;
    m_changed.notify_all(); // the host may be waiting for this thread to settle
    bool cut = false;
    bool turn = false;
    std::chrono::steady_clock::time_point dueSince{};
    for (;;) {
        if (m_tick.load() >= deadline) {
            // With workers registered, the sleepers whose time has come wake one at a time, the
            // earliest deadline first and, at one deadline, in the order they went to sleep; the
            // next wakes once the one before sleeps again or ends. Each then finds what the one
            // before it did, whatever the threads' real speed, and a run repeats. Should a turn
            // last beyond kTurnWaitMs of real time (a thread blocked outside the clock), the next
            // goes all the same.
            if (m_workers <= 0) break;
            // m_turns of zero means no earlier sleeper woken on its turn is still running, and
            // only the set's first entry may go next.
            if (m_turns == 0 && *m_deadlines.begin() == key) {
                turn = true;
                break;
            }
            if (interrupted()) {
                cut = true;
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            // The real-time wait for a turn starts when the sleeper first finds itself due, not
            // when it went to sleep.
            if (dueSince == std::chrono::steady_clock::time_point{}) dueSince = now;
            const auto giveUp = dueSince + std::chrono::milliseconds(kTurnWaitMs);
            // Giving up leaves without a turn, so m_turns is not raised for this thread.
            if (now >= giveUp) break;
            m_changed.wait_until(lock, giveUp);
            continue;
        }
        if (interrupted()) {
            cut = true;
            break;
        }
        // Before the deadline only a notify wakes the sleeper: an Advance, or a Wake after which
        // interrupted may answer true.
        m_changed.wait(lock);
    }
    --m_asleep;
    // Leaving the set lets the next due sleeper become the first entry, and the notify below tells
    // it.
    m_deadlines.erase(key);
    if (turn) {
        t_turnOf = this;
        ++m_turns;
    }
    m_changed.notify_all();
    return !cut;
}

void SimulatedClock::Wake() {
    { std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
}

void SimulatedClock::AddWorker() {
    std::lock_guard lock(m_mutex);
    ++m_workers;
}

void SimulatedClock::RemoveWorker() {
    {
        std::lock_guard lock(m_mutex);
        --m_workers;
        // A worker ending on its turn leaves it to the next.
        if (t_turnOf == this) {
            t_turnOf = nullptr;
            --m_turns;
        }
    }
    m_changed.notify_all();
}

bool SimulatedClock::QuietLocked() const {
    const std::uint64_t now = m_tick.load();
    int due = 0;
    for (auto it = m_deadlines.begin(); it != m_deadlines.end() && it->first <= now; ++it) ++due;
    // Due sleepers count as running. With 2 workers, 2 asleep and 1 due, 1 < 2, so the host keeps
    // waiting.
    return m_asleep - due >= m_workers;
}

bool SimulatedClock::WaitQuiet(int settleMs) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(settleMs), [this] { return QuietLocked(); });
}

bool SimulatedClock::StepToward(std::uint64_t tick, int settleMs) {
    bool settled = false;
    {
        std::unique_lock lock(m_mutex);
        settled =
            m_changed.wait_for(lock, std::chrono::milliseconds(settleMs), [this] { return QuietLocked(); });
        const std::uint64_t now = m_tick.load();
        // Already at or past the target, so only the settle result is reported.
        if (now >= tick) return settled;
        std::uint64_t next = tick;
        if (!m_deadlines.empty()) {
            const std::uint64_t deadline = m_deadlines.begin()->first;
            // Deadlines at or before now belong to sleepers already due and do not limit the step.
            // At now 100, target 1000 and a sleeper due at 150, the clock moves 50.
            if (deadline > now && deadline < next) next = deadline;
        }
        AdvanceLocked(next - now);
    }
    m_changed.notify_all();
    return settled;
}

bool SimulatedClock::NextDeadline(std::uint64_t& tick) {
    std::lock_guard lock(m_mutex);
    if (m_deadlines.empty()) return false;
    tick = m_deadlines.begin()->first;
    return true;
}

void SimulatedClock::RunUntil(std::uint64_t tick) {
    while (m_tick.load() < tick) StepToward(tick);
    WaitQuiet();
}

Clock& TheClock() {
    return *g_clock.load();
}
void InstallClock(Clock* clock) {
    // nullptr falls back to the system clock.
    g_clock.store(clock ? clock : &g_systemClock);
}

DWORD GetTickCount() {
    // The 64-bit tick is narrowed to DWORD.
    return static_cast<DWORD>(TheClock().TickCount());
}

SYSTEMTIME SystemTimeFromMilliseconds(std::int64_t ms) {
    // Floor division places times before 1970 on the earlier day: -1 ms gives day -1 and a
    // remainder of 86399999, which is 23:59:59.999.
    std::int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
    std::int64_t rest = ms - days * 86400000;
    std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Reverses DaysFromCivil by finding the year inside the era from the day of the era, then a
    // March-based month and day. Months 11 and 12 of that count are January and February of the
    // next year, hence the later y increment.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    SYSTEMTIME t;
    t.wYear = static_cast<WORD>(y);
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    // days % 7 can be negative, so adding 11 keeps the sum positive: day 0 gives 4 and day -1
    // gives 3.
    t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday (4)
    t.wHour = static_cast<WORD>(rest / 3600000);
    t.wMinute = static_cast<WORD>((rest / 60000) % 60);
    t.wSecond = static_cast<WORD>((rest / 1000) % 60);
    t.wMilliseconds = static_cast<WORD>(rest % 1000);
    return t;
}

std::int64_t MillisecondsFromSystemTime(const SYSTEMTIME& t) {
    std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
    // No offset is applied here: the fields count as UTC, or as local time when the caller passes
    // local fields.
    return ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000 + t.wSecond * 1000LL + t.wMilliseconds;
}

void GetSystemTime(SYSTEMTIME* time) {
    if (time) *time = SystemTimeFromMilliseconds(TheClock().UtcMilliseconds());
}

void GetLocalTime(SYSTEMTIME* time) {
    if (!time) return;
    // Local time is UTC plus the offset converted to milliseconds.
    Clock& clock = TheClock();
    *time = SystemTimeFromMilliseconds(clock.UtcMilliseconds() + clock.LocalOffsetMinutes() * 60000LL);
}
