#pragma once

#include <QDateTime>
#include <QString>

// One file of the image store, as the screens and the processing road refer to it: its
// file name in the store's folders (or a bundle sample's name) and the date its list
// orders it by. Photo-flow records carry no date.
class Image {
public:
    Image() = default;
    Image(const QString &name, const QDateTime &creationDate);

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QDateTime creationDate() const { return m_creationDate; }
    void setCreationDate(const QDateTime &creationDate) { m_creationDate = creationDate; }

    bool operator==(const Image &other) const = default;

private:
    QString m_name;
    QDateTime m_creationDate;
};
