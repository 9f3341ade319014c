/*
 * Builds the processing service's XML answers. Each public factory lists its element name and
 * value pairs in order. xmlAnswer wraps them under an "image_process_response" root through
 * document() and hands the bytes to ServiceResponse::make with an XML content type. Error answers
 * take their HTTP status from httpStatus, while accepted, in-progress and ready answers are always
 * 200, so a client tells them apart only by the "status" element.
 */
#include "ProcessResponse.h"

#include <QXmlStreamWriter>

#include <utility>

namespace {

using Elements = QList<std::pair<QString, QString>>;

// Writes one text element per pair in list order, so the answer's element order is the caller's
// order; auto formatting puts each element on its own indented line.
QByteArray document(const Elements &elements) {
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("image_process_response"));
    for (const auto &[name, value] : elements)
        writer.writeTextElement(name, value);
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

ServiceResponse xmlAnswer(int status, const Elements &elements) {
    return ServiceResponse::make(status, document(elements), "text/xml; charset=utf-8");
}

} // namespace

ServiceResponse ProcessResponse::accepted(const QString &requestId) {
    return xmlAnswer(200, {{QStringLiteral("status"), QStringLiteral("OK")},
                           {QStringLiteral("request_id"), requestId}});
}

ServiceResponse ProcessResponse::inProgress(const QString &requestId) {
    return xmlAnswer(200, {{QStringLiteral("status"), QStringLiteral("InProgress")},
                           {QStringLiteral("request_id"), requestId}});
}

ServiceResponse ProcessResponse::ready(const QString &requestId, const QUrl &resultUrl,
                                       const QUrl &thumbnailUrl) {
    return xmlAnswer(200, {{QStringLiteral("status"), QStringLiteral("OK")},
                           {QStringLiteral("request_id"), requestId},
                           {QStringLiteral("result_url"), resultUrl.toString()},
                           {QStringLiteral("thumb1_url"), thumbnailUrl.toString()}});
}

ServiceResponse ProcessResponse::failed(Error code, const QString &description,
                                        const QString &requestId) {
    // An empty requestId leaves "request_id" out entirely rather than writing it empty. err_code
    // is the enum's numeric value: BadSignature, for example, gives "606" with HTTP status 403.
    Elements elements{{QStringLiteral("status"), QStringLiteral("Error")}};
    if (!requestId.isEmpty())
        elements.append({QStringLiteral("request_id"), requestId});
    elements.append({QStringLiteral("err_code"), QString::number(int(code))});
    elements.append({QStringLiteral("description"), description});
    return xmlAnswer(httpStatus(code), elements);
}

int ProcessResponse::httpStatus(Error code) {
    switch (code) {
    case Error::NotATaskForm:
    case Error::BadTask:
    case Error::UnknownTemplate:
    case Error::ForeignPhoto:
        return 400;
    case Error::UnknownApplication:
    case Error::BadSignature:
        return 403;
    case Error::UnknownRequest:
        return 404;
    case Error::ProcessingFailed:
        return 200;
    }
    // Reached only for a value that matches no case, such as an integer cast to Error that is none
    // of the listed codes.
    return 500;
}
