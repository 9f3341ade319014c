/*
 * Reads a file whole into a 200 response, its type guessed from the extension alone; an empty path
 * or unopenable file gives 404.
 */
#include "FileResponse.h"

#include <QFile>
#include <QMimeDatabase>

ServiceResponse FileResponse::make(const QString &path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return ServiceResponse::make(404, "Not found\n");
    const QString type =
        QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
    return ServiceResponse::make(200, file.readAll(), type.toLatin1());
}
