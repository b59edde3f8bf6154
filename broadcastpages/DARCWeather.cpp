/*
 * Forwards the three weather lookups to the weather store's singleton. It is created on the first
 * instance() call and freed by destruct(), which also clears the pointer.
 */
#include "broadcastpages/DARCWeather.h"

#include "broadcast/Weather.h"

namespace {
CDARCWeather* g_weather = nullptr;
}

// Created lazily on first use.
CDARCWeather* CDARCWeather::instance() {
    if (!g_weather) g_weather = new CDARCWeather();
    return g_weather;
}

void CDARCWeather::destruct() {
    delete g_weather;
    g_weather = nullptr;
}

int CDARCWeather::getWeatherByRegionAndDay(unsigned short region, unsigned char day, WIM& weather) {
    return CWeather::instance()->getWeatherByRegionAndDay(region, day, weather);
}

int CDARCWeather::getLocalInfo(int group, int day, CString* report) {
    return CWeather::instance()->getLocalInfo(group, day, report);
}

int CDARCWeather::getToday(unsigned char& day) {
    return CWeather::instance()->getToday(day);
}
