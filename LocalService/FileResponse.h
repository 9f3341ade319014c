#pragma once

#include "ServiceResponse.h"

#include <QString>

// Answers with a kept file: 200 with its bytes and the MIME type of its extension, or 404
// when it cannot be read.
class FileResponse {
public:
    static ServiceResponse make(const QString &path);
};
