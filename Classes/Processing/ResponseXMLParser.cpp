/*
 * Pulls the few fields the processing client needs out of a service answer. A streaming reader
 * walks the document, character data gathers in one pending value, and each element end either
 * records that value under its name or drops it.
 */
#include "ResponseXMLParser.h"

#include <QXmlStreamReader>

namespace {

const QString rootElement = QStringLiteral("image_process_response");

bool isAlwaysRecorded(const QString &name) {
    return name == QLatin1String("status") || name == QLatin1String("result_url") ||
           name == QLatin1String("thumb1_url") || name == QLatin1String("request_id");
}

bool isRecordedWhenPresent(const QString &name) {
    return name == QLatin1String("description") || name == QLatin1String("err_code");
}

} // namespace

bool ResponseXMLParser::parse(const QByteArray &data) {
    QXmlStreamReader reader(data);
    // Reading stops at the end of the input or at the first error; atEnd() is true in both cases.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
            // CDATA sections are not character data to this reader: their text is dropped.
            if (!reader.isCDATA())
                foundCharacters(reader.text());
            break;
        case QXmlStreamReader::EndElement:
            didEndElement(reader.name().toString());
            break;
        default:
            break;
        }
    }
    // A cut-off body also ends in an error (premature end of document), so it returns false.
    return !reader.hasError();
}

std::optional<QHash<QString, QString>> ResponseXMLParser::resultOf(const QByteArray &data) {
    ResponseXMLParser parser;
    if (!parser.parse(data))
        return std::nullopt;
    return parser.result();
}

void ResponseXMLParser::foundCharacters(QStringView characters) {
    // An element's text may arrive in several chunks; they are joined here.
    if (m_currentValue)
        m_currentValue->append(characters);
    else
        m_currentValue = characters.toString();
}

void ResponseXMLParser::didEndElement(const QString &elementName) {
    if (elementName == rootElement)
        return;
    // Whitespace before the start tag becomes part of the value, hence the trim: "\n
    // <status>OK</status>" records "OK". The presence check runs before trimming, so a description
    // of only spaces is recorded as an empty string.
    if (isAlwaysRecorded(elementName))
        m_result.insert(elementName, m_currentValue.value_or(QString()).trimmed());
    else if (isRecordedWhenPresent(elementName) && m_currentValue && !m_currentValue->isEmpty())
        m_result.insert(elementName, m_currentValue->trimmed());
    m_currentValue.reset();
}
