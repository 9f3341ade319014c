#pragma once

#include <QtGlobal>

class LocalServiceFixture;

// The processing screen's banner rules, as the remote configuration hands them out: the
// service serves them and the running application holds them.
class ProcessingBanners {
public:
    ProcessingBanners() = delete;

    // Whether both took the rules: a start and a repeat for the other application's banner,
    // then for the premium one.
    static bool use(LocalServiceFixture &service, qint64 otherStart, qint64 otherRepeat,
                    qint64 premiumStart, qint64 premiumRepeat);
};
