#pragma once

#include "MultipartPart.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Reads a multipart/form-data body (RFC 7578) into its parts.
class MultipartReader {
public:
    // Nothing, with *error, when the content type is not multipart/form-data with a
    // boundary, or the body is not made of parts between that boundary's delimiters.
    static std::optional<QList<MultipartPart>>
    read(const QByteArray &contentType, const QByteArray &body, QString *error = nullptr);
    // The boundary of a multipart/form-data content type; empty for any other.
    static QByteArray boundaryOf(const QByteArray &contentType);
};
