/*
 * Answers counter hits with fixed GIF bytes: a GET to "/log.php" that carries an "id" query item
 * matches, and nothing else in the request changes the answer.
 */
#include "HitCounterRoute.h"

bool HitCounterRoute::matches(const ServiceRequest &request) const {
    // Without an "id" item the route declines, so the request goes to a later route or ends as a
    // 404.
    return request.method == "GET" && isAt(request, QStringLiteral("/log.php")) &&
           request.queryItems().hasQueryItem(QStringLiteral("id"));
}

ServiceResponse HitCounterRoute::answer(const ServiceRequest &) {
    return ServiceResponse::make(200, pixel(), "image/gif");
}

QByteArray HitCounterRoute::pixel() {
    // GIF89a, 1x1, one transparent colour.
    static const unsigned char gif[] = {
        'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
        0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    // The bytes are copied into the returned array, so callers never point into the static table.
    return QByteArray(reinterpret_cast<const char *>(gif), sizeof(gif));
}
