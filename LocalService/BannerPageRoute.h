#pragma once

#include "ServiceRoute.h"

// The push service's web banners: GET "/banner/offer.html". The page's getParams() answers
// the command its query names, as JSON text ("?t=2&l=t&i=5" gives {"t":2,"l":"t","i":5});
// its button moves the page to "#done", at once with "auto=1". With "away=1" it moves to
// the same page under "localhost" instead, a page of another origin, as a page that was led
// off its site would.
class BannerPageRoute : public ServiceRoute {
public:
    explicit BannerPageRoute(const QString &basePath);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

    static QByteArray page();
};
