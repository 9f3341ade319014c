#pragma once

#include "TaskPhoto.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A task as its XML gives it (the skeleton is the bundle's "request_template_collage.txt"):
//   <image_process_call>
//     <image_list><image_url rectf="(l,t,r,b)" order="1" rotation="90">URL</image_url>...
//     <result_size>, <result_quality>, <thumb1_size>, <thumb1_quality>, <method_name>,
//     <methods_list><method><name>collage</name><params>k=v;k=v</params></method>,
//     <template_watermark>
// Escaped text (&amp; and the like) reads back as the client meant it.
class TaskDocument {
public:
    static constexpr const char *kRootElement = "image_process_call";

    // Nothing, with *error saying what is wrong, for text that is not well-formed XML, has
    // another root, names no photo or no method, gives photo orders that are not 1 to N once
    // each, a size, quality or rotation that is not a whole number, or parameters that are
    // not "name=value" pairs.
    static std::optional<TaskDocument> parse(const QByteArray &xml, QString *error = nullptr);

    // In task order.
    const QList<TaskPhoto> &photos() const { return m_photos; }
    // 0 when the task leaves them to the service.
    int resultSize() const { return m_resultSize; }
    int resultQuality() const { return m_resultQuality; }
    int thumbnailSize() const { return m_thumbnailSize; }
    int thumbnailQuality() const { return m_thumbnailQuality; }
    QString methodName() const { return m_methodName; }
    // The method's parameters; a name given twice keeps its last value.
    QHash<QString, QString> parameters() const { return m_parameters; }
    QString parameter(const QString &name) const { return m_parameters.value(name); }

private:
    QList<TaskPhoto> m_photos;
    int m_resultSize = 0;
    int m_resultQuality = 0;
    int m_thumbnailSize = 0;
    int m_thumbnailQuality = 0;
    QString m_methodName;
    QHash<QString, QString> m_parameters;
};
