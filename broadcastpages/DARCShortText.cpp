/*
 * Forwards each short-text operation unchanged to the short-text store's own singleton, so the
 * pages reach that store only through this object. The object is created on the first instance()
 * call and lives until destruct(). GetLastUpdatedTime is the one call that adds an argument: it
 * always passes 0 as the store's third parameter.
 */
#include "broadcastpages/DARCShortText.h"

#include "broadcast/ShortText.h"

namespace {
CDARCShortText* g_shortText = nullptr;
}

// Created lazily on first use; after destruct() the next call builds a fresh object.
CDARCShortText* CDARCShortText::instance() {
    if (!g_shortText) g_shortText = new CDARCShortText();
    return g_shortText;
}

// Deletes the object and clears the pointer, so a second destruct() deletes nothing and a later
// instance() starts over.
void CDARCShortText::destruct() {
    delete g_shortText;
    g_shortText = nullptr;
}

int CDARCShortText::getSentence(char* text, int& unread, int& kind) {
    return CShortText::instance()->getSentence(text, unread, kind);
}

void CDARCShortText::reset() {
    CShortText::instance()->reset();
}

int CDARCShortText::getReset() {
    return CShortText::instance()->getReset();
}

void CDARCShortText::setReset(int flag) {
    CShortText::instance()->setReset(flag);
}

int CDARCShortText::GetLastUpdatedTime(CTime& time, int kindIndex) {
    return CShortText::instance()->GetLastUpdatedTime(time, kindIndex, 0);
}

int CDARCShortText::IsDataAvailable(int kind) {
    return CShortText::instance()->IsDataAvailable(kind);
}
