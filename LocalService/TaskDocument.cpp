/*
 * Reads a task's XML into a TaskDocument in two passes. The first pass, inside try, walks every
 * start element below the root, at any depth, with one QXmlStreamReader. It fills the fields from
 * the elements it knows, and the helpers throw Failure for malformed numbers, parameters or
 * photos; the catch turns that into *error and nothing. The second pass checks the gathered whole:
 * at least one photo, exactly one method whose name agrees with any <method_name>, and photo
 * orders that run 1 to N after sorting.
 */
#include "TaskDocument.h"

#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Thrown by the helpers below, so that a fault found deep in the walk leaves parse in one step;
// parse catches it and reports message.
struct Failure {
    QString message;
};

// Empty or blank text reads as 0, the "leave it to the service" value; anything toInt rejects
// after trimming, such as "12px" or "1.5", throws with the field named by what.
int wholeNumber(const QString &text, const QString &what) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const int value = trimmed.toInt(&ok);
    if (!ok)
        throw Failure{QStringLiteral("%1 \"%2\" is not a whole number").arg(what, trimmed)};
    return value;
}

// Splits "k=v;k=v" on ';' and drops empty pieces, so "a=1;;b=2" gives two pairs. A piece with no
// '=' (index -1) or with an empty name (index 0) throws. The name is trimmed; the value is kept as
// written.
QHash<QString, QString> parameterList(const QString &text) {
    QHash<QString, QString> parameters;
    for (const QString &pair : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw Failure{QStringLiteral("parameter \"%1\" is not name=value").arg(pair)};
        // Only the first "=" separates: base64 values end in "=".
        parameters.insert(pair.left(equals).trimmed(), pair.mid(equals + 1));
    }
    return parameters;
}

// Called with the reader on an <image_url> start. The attributes are taken first, since
// readElementText moves the reader past the element. order is required and rotation is 0 when
// absent. A child element inside the URL text is a reader error, which parse reports after its
// loop.
TaskPhoto photoItem(QXmlStreamReader &reader) {
    const QXmlStreamAttributes attributes = reader.attributes();
    TaskPhoto photo;
    photo.rectf = attributes.value(QLatin1String("rectf")).toString().trimmed();
    if (!attributes.hasAttribute(QLatin1String("order")))
        throw Failure{QStringLiteral("a photo has no order")};
    photo.order = wholeNumber(attributes.value(QLatin1String("order")).toString(),
                              QStringLiteral("photo order"));
    photo.rotation = wholeNumber(attributes.value(QLatin1String("rotation")).toString(),
                                 QStringLiteral("photo rotation"));
    photo.url = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
    return photo;
}

} // namespace

std::optional<TaskDocument> TaskDocument::parse(const QByteArray &xml, QString *error) {
    TaskDocument task;
    QString methodNameElement;
    bool hasMethodNameElement = false;
    int methods = 0;
    try {
        QXmlStreamReader reader(xml);
        if (!reader.readNextStartElement())
            throw Failure{QStringLiteral("no task element")};
        if (reader.name() != QLatin1String(kRootElement))
            throw Failure{QStringLiteral("the task element is <%1>, not <%2>")
                              .arg(reader.name().toString(), QString::fromLatin1(kRootElement))};
        // readNext descends into every element, so <image_url> is found inside <image_list>, and a
        // known name is taken wherever it sits; unknown elements are stepped through, not skipped.
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QString name = reader.name().toString();
            if (name == QLatin1String("image_url")) {
                task.m_photos.append(photoItem(reader));
            } else if (name == QLatin1String("result_size")) {
                task.m_resultSize = wholeNumber(reader.readElementText(), name);
            } else if (name == QLatin1String("result_quality")) {
                task.m_resultQuality = wholeNumber(reader.readElementText(), name);
            } else if (name == QLatin1String("thumb1_size")) {
                task.m_thumbnailSize = wholeNumber(reader.readElementText(), name);
            } else if (name == QLatin1String("thumb1_quality")) {
                task.m_thumbnailQuality = wholeNumber(reader.readElementText(), name);
            } else if (name == QLatin1String("method_name")) {
                hasMethodNameElement = true;
                methodNameElement = reader.readElementText().trimmed();
            } else if (name == QLatin1String("method")) {
                ++methods;
                while (reader.readNextStartElement()) {
                    if (reader.name() == QLatin1String("name"))
                        task.m_methodName = reader.readElementText().trimmed();
                    else if (reader.name() == QLatin1String("params"))
                        task.m_parameters = parameterList(reader.readElementText());
                    else
                        reader.skipCurrentElement();
                }
            }
        }
        // A premature end or broken markup stops the loop through atEnd and is reported here with
        // the reader's line.
        if (reader.hasError())
            throw Failure{QStringLiteral("the task is not well-formed XML: %1 (line %2)")
                              .arg(reader.errorString())
                              .arg(reader.lineNumber())};
    } catch (const Failure &failure) {
        if (error)
            *error = failure.message;
        return std::nullopt;
    }

    // The reader is gone from here on; fail reports in the same way the catch does.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (task.m_photos.isEmpty())
        return fail(QStringLiteral("the task names no photo"));
    // Refused, for example, for two <method> elements, or for one whose <name> is missing or
    // blank.
    if (methods != 1 || task.m_methodName.isEmpty())
        return fail(QStringLiteral("the task must name exactly one method"));
    // <method_name> is optional, but when it is given it must equal the method's own name.
    if (hasMethodNameElement && methodNameElement != task.m_methodName)
        return fail(QStringLiteral("the task names two methods, \"%1\" and \"%2\"")
                        .arg(methodNameElement, task.m_methodName));
    // Stable sort by order, then position i must hold order i+1. Orders 3,1,2 pass as 1,2,3; 1,1,2
    // fails at the second position, and 1,3 fails because 3 is not 2.
    std::stable_sort(task.m_photos.begin(), task.m_photos.end(),
                     [](const TaskPhoto &a, const TaskPhoto &b) { return a.order < b.order; });
    for (qsizetype i = 0; i < task.m_photos.size(); ++i) {
        if (task.m_photos[i].order != i + 1)
            return fail(QStringLiteral("photo orders must run from 1 to %1, once each")
                            .arg(task.m_photos.size()));
        if (task.m_photos[i].url.isEmpty())
            return fail(QStringLiteral("photo %1 has no address").arg(i + 1));
    }
    return task;
}
