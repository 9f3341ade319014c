#pragma once

#include <QString>

// The percent-encoding of the task text in the add-task form: the reserved characters
// ";/?:@&=+$,[]#!'()*" and "%" become "%" and two uppercase hexadecimal digits; every other
// character (spaces, line feeds, angle brackets, quotes, non-ASCII) stays as it is. "%" is
// encoded too, so the service's form decoding gives back exactly the text that was signed.
class URLEncoding {
public:
    URLEncoding() = delete;

    static QString encodedForURL(const QString &text);
};
