/*
 * A lazily created single instance that forwards every call to CMarkup::instance() and keeps no
 * state of its own. destruct deletes the wrapper and clears the pointer, so the next instance()
 * builds a new one; the markup store itself is left alone.
 */
#include "broadcastpages/DARCMarkup.h"

#include "broadcast/Markup.h"

namespace {
// Null until the first instance() and again after destruct.
CDARCMarkup* g_markup = nullptr;
}

CDARCMarkup* CDARCMarkup::instance() {
    if (!g_markup) g_markup = new CDARCMarkup();
    return g_markup;
}

void CDARCMarkup::destruct() {
    delete g_markup;
    g_markup = nullptr;
}

int CDARCMarkup::GetSentence(unsigned short document, unsigned char kind, char* text, unsigned short& number,
                             unsigned char& serial, unsigned char& unread) {
    return CMarkup::instance()->GetSentence(document, kind, text, number, serial, unread);
}

void CDARCMarkup::reset() {
    CMarkup::instance()->reset();
}

int CDARCMarkup::getReset() {
    return CMarkup::instance()->getReset();
}

void CDARCMarkup::setReset(int flag) {
    CMarkup::instance()->setReset(flag);
}

int CDARCMarkup::GetLastUpdatedTime(CTime& time) {
    // 0 is always passed as CMarkup's second argument.
    return CMarkup::instance()->GetLastUpdatedTime(time, 0);
}

int CDARCMarkup::IsDocAvailable(unsigned short document, unsigned char subKey, unsigned char kind) {
    return CMarkup::instance()->IsDocAvailable(document, subKey, kind);
}

int CDARCMarkup::IsDataAvailable(int kind) {
    return CMarkup::instance()->IsDataAvailable(kind);
}
