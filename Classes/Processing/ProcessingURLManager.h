#pragma once

#include <QString>

// The add-task form: "app_id=<id>&data=<task>&sign_data=<signature>", the task percent-encoded
// for the form and signed before encoding with the service's signing key. The id and the key
// come from the service settings.
class ProcessingURLManager {
public:
    ProcessingURLManager() = delete;

    static QString postParamsByRequestXMLWithoutSessionId(const QString &requestXml);
};
