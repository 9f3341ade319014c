#pragma once

#include <QByteArray>
#include <QString>

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    // Empty for a plain field.
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};
