#pragma once

#include "ServiceRoute.h"

#include <QByteArray>

// POST "/1/statuses/update_with_media.json" (multipart: the picture in "media", the tweet's
// text in "status"), authorised by "Authorization: Bearer <token>" with the token the
// service's settings give under "twitterToken"; any other request is answered 401. A tweet is
// answered as JSON with its id, text and media size.
class TwitterRoute : public ServiceRoute {
public:
    static constexpr const char *kTokenSetting = "twitterToken";
    static constexpr const char *kPath = "/1/statuses/update_with_media.json";

    // An empty token accepts no request.
    TwitterRoute(const QString &basePath, const QByteArray &token);

    bool matches(const ServiceRequest &request) const override;
    ServiceResponse answer(const ServiceRequest &request) override;

private:
    bool isAuthorised(const ServiceRequest &request) const;

    QByteArray m_token;
    quint64 m_nextId = 1;
};
