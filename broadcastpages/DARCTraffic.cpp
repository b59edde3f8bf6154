/*
 * Passes each link-speed, colour, map-folder, data-availability and speed-override call straight
 * to the receiver's traffic store singleton, with the same arguments and results. The object holds
 * no state of its own: it is created on the first instance() call and freed by destruct().
 */
#include "broadcastpages/DARCTraffic.h"

#include "broadcast/Traffic.h"

namespace {
CDARCTraffic* g_traffic = nullptr;
}

// Created lazily on first use; after destruct() the next call creates a new one.
CDARCTraffic* CDARCTraffic::instance() {
    if (!g_traffic) g_traffic = new CDARCTraffic();
    return g_traffic;
}

void CDARCTraffic::destruct() {
    delete g_traffic;
    g_traffic = nullptr;
}

int CDARCTraffic::getRealSpeedByIdx(unsigned short index, unsigned char& speed) {
    return CTraffic::instance()->getRealSpeedByIdx(index, speed);
}

int CDARCTraffic::getRealSpeedByID(unsigned long id, unsigned char& speed) {
    return CTraffic::instance()->getRealSpeedByID(id, speed);
}

int CDARCTraffic::getLinkColorByIdx(unsigned short index, unsigned long& colour) {
    return CTraffic::instance()->getLinkColorByIdx(index, colour);
}

void CDARCTraffic::getMapDir(CString& folder) {
    CTraffic::instance()->getMapDir(folder);
}

int CDARCTraffic::getSpeedByIdx(unsigned short index, unsigned char& speed) {
    return CTraffic::instance()->getSpeedByIdx(index, speed);
}

int CDARCTraffic::isDataAvailable(int percent) {
    return CTraffic::instance()->isDataAvailable(percent);
}

int CDARCTraffic::getAverSpeedByType(char roadClass, unsigned char& average) {
    return CTraffic::instance()->getAverSpeedByType(roadClass, average);
}

// The count and the index array are passed on as they are; checking that indices holds count
// entries is left to the store.
int CDARCTraffic::fakeSpeedByIdx(int count, const unsigned short* indices, unsigned char speed) {
    return CTraffic::instance()->fakeSpeedByIdx(count, indices, speed);
}

// Passes straight to the store, which is expected to undo the speeds set through fakeSpeedByIdx.
int CDARCTraffic::unfakeAll() {
    return CTraffic::instance()->unfakeAll();
}

int CDARCTraffic::getDarcIDByIdx(unsigned short index, unsigned long& id) {
    return CTraffic::instance()->getDarcIDByIdx(index, id);
}
