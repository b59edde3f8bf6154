/*
 * Turns the options' geometry into a receiver log, one epoch a second. PlanEpochs walks the
 * polyline speed/3.6 metres per epoch, interpolating each position and taking the course from its
 * segment, flags epochs inside outage stretches, then appends standing epochs at the last point.
 * Generate adds seeded Gaussian noise, given in metres and converted to network units, and renders
 * each epoch either as NMEA sentences or as the unit's position and satellite frames, recording
 * where each epoch's bytes end. Both renderers invert the datum shift unless noDatumShift is set.
 */
#include "position/GpsLogSynth.h"

#include "platform/base/Clock.h"
#include "position/Geometry.h"
#include "position/ZarnReceiver.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

namespace {

// Metres per network unit along X and Y, the same fixed factors as the DistanceScales defaults;
// used both for distances along the geometry and to turn the noise in metres into network units.
constexpr double kMetresX = 0.27654;
constexpr double kMetresY = 0.30879;

// A fixed sky: PRN, elevation, azimuth, signal; the first seven are used in the fix.
struct Satellite {
    int prn, elevation, azimuth, snr;
};
// With eight satellites, GSV needs (8 + 3) / 4 = 2 sentences of four satellites each.
constexpr Satellite kSky[] = {{2, 65, 40, 45},   {5, 48, 118, 43}, {7, 33, 201, 40},  {9, 71, 289, 46},
                              {13, 25, 330, 37}, {16, 52, 77, 44}, {21, 18, 160, 35}, {26, 8, 250, 28}};
constexpr int kSkyCount = 8;
constexpr int kUsedCount = 7;

// Position of the WGS84 point (milli-arc-seconds) whose shift lands on the Bessel target.
void TargetToWgs(double x, double y, double altitude, bool noShift, std::int32_t& lonMas,
                 std::int32_t& latMas, double& height) {
    // Network units are 1/100 arc-second, so times 10 gives milli-arc-seconds, rounded to the
    // nearest: x = 46,000,000.4 gives 460,000,004.
    lonMas = static_cast<std::int32_t>(std::llround(x * 10.0));
    latMas = static_cast<std::int32_t>(std::llround(y * 10.0));
    height = altitude;
    if (!noShift) BesselToWgs84(lonMas, latMas, height);
}

// Renders NMEA ddmm.mmmmmmm or dddmm.mmmmmmm, the sign dropped. For example, 127,500,000 mas gives
// 35 degrees, a remainder of 1,500,000 and minutes of 25.0000083, written "3525.0000083".
std::string DegreesMinutes(std::int32_t mas, int degreeDigits) {
    if (mas < 0) mas = -mas;
    int degrees = mas / 3600000;
    // Half a unit on top, so that the decoder's truncation lands on the intended milli-second.
    double minutes = ((mas % 3600000) + 0.5) / 60000.0;
    char text[32];
    std::snprintf(text, sizeof text, "%0*d%010.7f", degreeDigits, degrees, minutes);
    return text;
}

// Both writers store values little-endian, low byte first.
void PutU16(std::vector<std::uint8_t>& p, unsigned v) {
    p.push_back(static_cast<std::uint8_t>(v & 0xFF));
    p.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void PutU32(std::vector<std::uint8_t>& p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

} // namespace

std::string NmeaWrap(const std::string& body) {
    // The checksum is the XOR of every body byte, written as two upper-case hex digits.
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum & 0xFF);
    return "$" + body + tail;
}

CGpsLogSynth::CGpsLogSynth(GpsSynthOptions options) : m_options(std::move(options)) {}

void CGpsLogSynth::PlanEpochs() {
    m_epochs.clear();
    const auto& pts = m_options.points;
    // The negated test also rejects a NaN speed; either case leaves no epochs, so Generate returns
    // an empty log.
    if (pts.empty() || !(m_options.speedKmh > 0.0)) return;
    std::vector<double> along(pts.size(), 0.0);
    for (std::size_t i = 1; i < pts.size(); ++i) {
        double dx = (pts[i].first - pts[i - 1].first) * kMetresX;
        double dy = (pts[i].second - pts[i - 1].second) * kMetresY;
        along[i] = along[i - 1] + std::sqrt(dx * dx + dy * dy);
    }
    const double total = along.back();
    const double step = m_options.speedKmh / 3.6;
    // The epsilon keeps an exact multiple from losing its last epoch: 100 m at 36 km/h (10 m a
    // step) gives floor(10) + 1 = 11 epochs, at 0 to 100 m.
    const long count = static_cast<long>(std::floor(total / step + 1e-9)) + 1;
    // Speed in 0.1 km/h, as the record holds it: 50 km/h gives 500.
    const int speed = static_cast<int>(std::floor(m_options.speedKmh * 10.0 + 1e-9));
    std::size_t seg = 0;
    for (long k = 0; k < count; ++k) {
        GpsSynthEpoch e;
        e.distance = k * step;
        while (seg + 2 < pts.size() && along[seg + 1] <= e.distance) ++seg;
        if (pts.size() == 1) {
            e.x = pts[0].first;
            e.y = pts[0].second;
        } else {
            double length = along[seg + 1] - along[seg];
            double t = length > 0.0 ? (e.distance - along[seg]) / length : 0.0;
            // Clamps against rounding at the end; a zero-length segment uses t = 0, its start.
            if (t > 1.0) t = 1.0;
            e.x = pts[seg].first + t * (pts[seg + 1].first - pts[seg].first);
            e.y = pts[seg].second + t * (pts[seg + 1].second - pts[seg].second);
            double dx = (pts[seg + 1].first - pts[seg].first) * kMetresX;
            double dy = (pts[seg + 1].second - pts[seg].second) * kMetresY;
            // atan2(dx, dy) measures clockwise from north: dx > 0 with dy = 0 gives 90. A
            // one-point geometry keeps course 0.
            double course = std::atan2(dx, dy) * 180.0 / std::numbers::pi;
            if (course < 0.0) course += 360.0;
            // A tiny negative angle plus 360 can come out at exactly 360.0, which the modulo folds
            // to 0.
            e.course = static_cast<int>(course) % 360;
        }
        e.speed = speed;
        e.utcMs = m_options.startUtcMs + k * 1000;
        for (const auto& o : m_options.outages)
            if (e.distance >= o.first && e.distance < o.second) e.outage = true;
        m_epochs.push_back(e);
    }
    for (int k = 0; k < m_options.stopSeconds && !m_epochs.empty(); ++k) {
        // Each standing epoch copies the previous one's course and adds a second to its time, at
        // the total distance, speed 0 and never in outage.
        GpsSynthEpoch e = m_epochs.back();
        e.x = pts.back().first;
        e.y = pts.back().second;
        e.distance = total;
        e.outage = false;
        e.speed = 0;
        e.utcMs += 1000;
        m_epochs.push_back(e);
    }
}

std::string CGpsLogSynth::Generate() {
    PlanEpochs();
    m_epochEnds.clear();
    std::string log;
    std::mt19937 random(m_options.seed);
    // Two values are drawn for every epoch, outages included, so an epoch's noise depends only on
    // the seed and its index.
    std::normal_distribution<double> noise(0.0, 1.0);
    for (const GpsSynthEpoch& e : m_epochs) {
        double x = e.x, y = e.y;
        if (m_options.noiseMetres > 0.0) {
            x += noise(random) * m_options.noiseMetres / kMetresX;
            y += noise(random) * m_options.noiseMetres / kMetresY;
        }
        log += m_options.unit ? UnitEpoch(e, x, y) : NmeaEpoch(e, x, y);
        // Cumulative byte counts: epoch k occupies bytes from the previous end up to this one.
        m_epochEnds.push_back(log.size());
    }
    return log;
}

std::string CGpsLogSynth::NmeaEpoch(const GpsSynthEpoch& e, double x, double y) {
    SYSTEMTIME t = SystemTimeFromMilliseconds(e.utcMs);
    char time[32], date[32];
    std::snprintf(time, sizeof time, "%02u%02u%02u.00", t.wHour, t.wMinute, t.wSecond);
    std::snprintf(date, sizeof date, "%02u%02u%02u", t.wDay, t.wMonth, t.wYear % 100);
    char body[160];
    std::string out;
    // An outage still emits all four sentence types: GGA quality 0, RMC status V, GSA fix mode 1
    // and GSV with no satellites.
    if (e.outage) {
        std::snprintf(body, sizeof body, "GPGGA,%s,,,,,0,00,,,M,,M,,", time);
        out += NmeaWrap(body);
        std::snprintf(body, sizeof body, "GPRMC,%s,V,,,,,,,%s,,,N", time, date);
        out += NmeaWrap(body);
        out += NmeaWrap("GPGSA,A,1,,,,,,,,,,,,,,,");
        out += NmeaWrap("GPGSV,1,1,00");
        return out;
    }
    std::int32_t lonMas, latMas;
    double height;
    TargetToWgs(x, y, m_options.altitudeMetres, m_options.noDatumShift, lonMas, latMas, height);
    std::string lat = DegreesMinutes(latMas, 2);
    std::string lon = DegreesMinutes(lonMas, 3);
    // Fix quality 1, seven satellites used, HDOP 1.1, geoid separation 18.5 m.
    std::snprintf(body, sizeof body, "GPGGA,%s,%s,N,%s,E,1,%02d,1.1,%.1f,M,18.5,M,,", time, lat.c_str(),
                  lon.c_str(), kUsedCount, height);
    out += NmeaWrap(body);
    // Half a unit of 0.1 km/h on top, so that truncation gives back the intended speed.
    double knots = (e.speed + 0.5) / 18.52;
    // 18.52 is 0.1 km/h per knot (1.852 km/h times 10): 500 gives 500.5 / 18.52 = 27.0248 knots.
    // The half added to the course likewise lets truncation return the whole degree.
    double course = e.course + 0.5;
    std::snprintf(body, sizeof body, "GPRMC,%s,A,%s,N,%s,E,%.5f,%.2f,%s,,,A", time, lat.c_str(), lon.c_str(),
                  knots, course, date);
    out += NmeaWrap(body);
    std::string gsa = "GPGSA,A,3";
    // GSA has twelve PRN slots; the first seven hold the used satellites, the rest stay empty.
    for (int i = 0; i < 12; ++i) {
        char prn[8] = "";
        if (i < kUsedCount) std::snprintf(prn, sizeof prn, "%02d", kSky[i].prn);
        gsa += ",";
        gsa += prn;
    }
    gsa += ",1.9,1.1,1.5";
    out += NmeaWrap(gsa);
    const int messages = (kSkyCount + 3) / 4;
    // The signal levels wander a little from second to second.
    int wobble = static_cast<int>((e.utcMs / 1000) % 3);
    for (int m = 0; m < messages; ++m) {
        std::snprintf(body, sizeof body, "GPGSV,%d,%d,%02d", messages, m + 1, kSkyCount);
        std::string gsv = body;
        for (int k = 0; k < 4 && m * 4 + k < kSkyCount; ++k) {
            const Satellite& s = kSky[m * 4 + k];
            std::snprintf(body, sizeof body, ",%02d,%02d,%03d,%02d", s.prn, s.elevation, s.azimuth,
                          s.snr - wobble);
            gsv += body;
        }
        out += NmeaWrap(gsv);
    }
    return out;
}

std::string CGpsLogSynth::UnitEpoch(const GpsSynthEpoch& e, double x, double y) {
    SYSTEMTIME t = SystemTimeFromMilliseconds(e.utcMs);
    std::uint32_t lon = 0, lat = 0;
    double height = m_options.altitudeMetres;
    int used = 0;
    // In an outage, position, satellite count, course, speed and HDOP stay 0, and the satellite
    // frame lists none.
    if (!e.outage) {
        used = kUsedCount;
        std::int32_t lonMas, latMas;
        TargetToWgs(x, y, m_options.altitudeMetres, m_options.noDatumShift, lonMas, latMas, height);
        // The frame carries 1/100 arc-second: choose the value whose shifted decode lands on the
        // intended network unit.
        auto pick = [&](std::int32_t wgsMas, bool isLon) {
            // Tries wgsMas/10 - 2 up to + 2 and takes the first whose decode, shifted and divided
            // by 10, equals the target's whole network unit, holding the other coordinate at its
            // full mas value; when none matches, wgsMas/10 stands.
            std::int32_t target = static_cast<std::int32_t>(std::floor(isLon ? x : y));
            std::int32_t best = wgsMas / 10;
            for (std::int32_t candidate = wgsMas / 10 - 2; candidate <= wgsMas / 10 + 2; ++candidate) {
                std::int32_t a = isLon ? candidate * 10 : lonMas;
                std::int32_t b = isLon ? latMas : candidate * 10;
                double h = height;
                if (!m_options.noDatumShift) Wgs84ToBessel(a, b, h);
                if ((isLon ? a : b) / 10 == target) {
                    best = candidate;
                    break;
                }
            }
            return static_cast<std::uint32_t>(best);
        };
        lon = pick(lonMas, true);
        lat = pick(latMas, false);
    }
    std::vector<std::uint8_t> p;
    // Payload: satellites used (5 bits), day, month, two-digit year, hour, minute, second, course,
    // speed, longitude, latitude, height in decimetres and HDOP times 10.
    p.push_back(static_cast<std::uint8_t>(used & 0x1F));
    p.push_back(static_cast<std::uint8_t>(t.wDay));
    p.push_back(static_cast<std::uint8_t>(t.wMonth));
    p.push_back(static_cast<std::uint8_t>(t.wYear % 100));
    p.push_back(static_cast<std::uint8_t>(t.wHour));
    p.push_back(static_cast<std::uint8_t>(t.wMinute));
    p.push_back(static_cast<std::uint8_t>(t.wSecond));
    PutU16(p, e.outage ? 0 : static_cast<unsigned>(e.course));
    // Raw speed is 0.1 km/h; the decoder's factor truncates some values one low, so step up.
    unsigned raw = e.outage ? 0 : static_cast<unsigned>(e.speed);
    // The decoder's factor times 18.52 is nearly 1 but can truncate one below, so a raw value that
    // would read back low is raised by one.
    if (raw > 0 && static_cast<int>(raw * 0.05399568034557235 * 18.52) < e.speed) ++raw;
    PutU16(p, raw);
    PutU32(p, lon);
    PutU32(p, lat);
    // Height in decimetres, clamped to 0..65535: 45.0 m gives 450.
    double dm = std::round(height * 10.0);
    PutU16(p, dm < 0 ? 0 : dm > 65535 ? 65535 : static_cast<unsigned>(dm));
    PutU16(p, e.outage ? 0 : 11); // HDOP 1.1
    std::vector<std::uint8_t> frame = zarn::EncodeFrame(zarn::kPositionFrame, p.data(), p.size());

    std::vector<std::uint8_t> s;
    int count = e.outage ? 0 : kSkyCount;
    // Satellite payload: the count, then for each satellite its PRN, a used flag (the first
    // seven), elevation, azimuth as 16 bits and signal level.
    s.push_back(static_cast<std::uint8_t>(count));
    int wobble = static_cast<int>((e.utcMs / 1000) % 3);
    for (int i = 0; i < count; ++i) {
        s.push_back(static_cast<std::uint8_t>(kSky[i].prn));
        s.push_back(i < kUsedCount ? 1 : 0);
        s.push_back(static_cast<std::uint8_t>(kSky[i].elevation));
        PutU16(s, static_cast<unsigned>(kSky[i].azimuth));
        s.push_back(static_cast<std::uint8_t>(kSky[i].snr - wobble));
    }
    std::vector<std::uint8_t> sats = zarn::EncodeFrame(zarn::kSatelliteFrame, s.data(), s.size());

    std::string out(frame.begin(), frame.end());
    out.append(sats.begin(), sats.end());
    // Filler in place of traffic-broadcast bytes, enough for the decoder to take both frames now.
    out.append(zarn::kFrameWindow, static_cast<char>(0xFF));
    return out;
}
