/*
 * Percent-encodes only the characters listed in encodedCharacters and copies every other character
 * unchanged.
 */
#include "URLEncoding.h"

namespace {

constexpr QStringView encodedCharacters = u";/?:@&=+$,[]#!'()*%";

} // namespace

QString URLEncoding::encodedForURL(const QString &text) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    QString encoded;
    encoded.reserve(text.size() + text.size() / 4);
    for (const QChar c : text) {
        if (encodedCharacters.contains(c)) {
            const char16_t code = c.unicode();
            encoded += QLatin1Char('%');
            // Every listed character is ASCII below 0x80, so two hex digits cover it: '&' (0x26)
            // gives "%26" and '%' gives "%25".
            encoded += QLatin1Char(hexDigits[code >> 4]);
            encoded += QLatin1Char(hexDigits[code & 0xf]);
        } else {
            encoded += c;
        }
    }
    return encoded;
}
