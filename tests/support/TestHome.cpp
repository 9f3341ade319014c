#include "TestHome.h"

#include "Platform/Core/HomeRoot.h"

TestHome::TestHome() : m_previous(platform::HomeRoot::path()) {
    // An unusable folder would send the test to the user's real data.
    if (!m_dir.isValid())
        qFatal("TestHome: no temporary folder: %s", qPrintable(m_dir.errorString()));
    platform::HomeRoot::setPath(m_dir.path());
}

TestHome::~TestHome() {
    platform::HomeRoot::setPath(m_previous);
}

QString TestHome::path() const {
    return m_dir.path();
}
