/*
 * Parses a push post's form, checks the HMAC-SHA1 of the raw "data" bytes against "sign", and only
 * then parses "data" as a JSON object.
 */
#include "PushForm.h"

#include "FormBody.h"
#include "SignedForm.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<QVariantMap> PushForm::read(const QByteArray &body, const QString &secret,
                                          QString *why) {
    const auto fail = [why](const QString &reason) -> std::optional<QVariantMap> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const FormBody form = FormBody::parse(body);
    const std::optional<QByteArray> data = form.value("data");
    const std::optional<QByteArray> signature = form.value("sign");
    if (!data || !signature)
        return fail(QStringLiteral("the request is not a form with data and sign"));
    // An empty secret refuses every post. The signature is lower-cased first, so upper-case hex
    // matches too, and it is compared against the raw bytes before any JSON parsing.
    if (secret.isEmpty() ||
        !SignedForm::sameBytes(signature->toLower(), SignedForm::hmacSha1Hex(*data, secret)))
        return fail(QStringLiteral("the signature does not match the data"));
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return fail(QStringLiteral("the data is not a JSON object"));
    return document.object().toVariantMap();
}
