#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// Reads the processing service's XML answers (root "image_process_response"): "status",
// "result_url", "thumb1_url" and "request_id" are always recorded, trimmed; "description"
// and "err_code" only when they hold text. Other elements are read and dropped, and so is
// the text of CDATA sections. Made for one answer.
class ResponseXMLParser {
public:
    ResponseXMLParser() = default;

    // Runs the reader over the answer and feeds the callbacks below; true when the answer
    // is a whole, well-formed document.
    bool parse(const QByteArray &data);
    // The values of a fresh parser over the answer; nothing when it does not parse.
    static std::optional<QHash<QString, QString>> resultOf(const QByteArray &data);

    QHash<QString, QString> result() const { return m_result; }

    // Character data, appended to the current element value.
    void foundCharacters(QStringView characters);
    // The end of an element: records what it holds and drops the current value.
    void didEndElement(const QString &elementName);

private:
    QHash<QString, QString> m_result;
    // Gathered since the last element end; text between two elements joins the next one.
    std::optional<QString> m_currentValue;
};
