/*
 * Catches every URL of one scheme through QDesktopServices and keeps the URLs in order.
 */
#include "SchemeHandlerSpy.h"

#include <QDesktopServices>

SchemeHandlerSpy::SchemeHandlerSpy(const QString &scheme) : m_scheme(scheme) {
    // The handler is found by the slot's name, so receive must stay a public slot.
    QDesktopServices::setUrlHandler(m_scheme, this, "receive");
}

SchemeHandlerSpy::~SchemeHandlerSpy() {
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void SchemeHandlerSpy::receive(const QUrl &url) {
    m_received.append(url);
}
