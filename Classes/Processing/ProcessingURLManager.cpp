/*
 * Builds the signed add-task form body from the task XML and from the application id and signing
 * key in the service settings.
 */
#include "ProcessingURLManager.h"

#include "Platform/Core/ServiceSettings.h"
#include "Utilities/URLEncoding.h"
#include "Utilities/Utility.h"

QString ProcessingURLManager::postParamsByRequestXMLWithoutSessionId(const QString &requestXml) {
    using Secret = platform::ServiceSettings::Secret;
    const platform::ServiceSettings &settings = platform::ServiceSettings::shared();
    // The signature covers the raw XML, not its percent-encoded form.
    const QString signature =
        Utility::hMAC_SHA1FromString(requestXml, settings.secret(Secret::SigningKey));
    // This is one multi-argument arg() call, so the '%' signs in the encoded values are never read
    // as placeholders.
    return QStringLiteral("%1=%2&%3=%4&%5=%6")
        .arg(QStringLiteral("app_id"),
             URLEncoding::encodedForURL(settings.secret(Secret::ApplicationId)),
             QStringLiteral("data"), URLEncoding::encodedForURL(requestXml),
             QStringLiteral("sign_data"), signature);
}
