#pragma once

#include "Platform/Core/Codable.h"
#include "Template.h"

#include <QList>
#include <QString>

#include <memory>

// One group of the catalogue with its templates. Negative ids mark the special groups:
// -1 the photo editor, -2 the stickers, -5 the tile promoting the maker's other app.
class Group : public platform::Codable {
public:
    Group() = default;

    QString archiveClassName() const override { return QStringLiteral("Group"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    void initWithCoder(platform::KeyedUnarchiver &coder) override;

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    // The catalogue key the application branches on; templates name their group by it.
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QList<std::shared_ptr<Template>> templates() const { return m_templates; }
    void setTemplates(const QList<std::shared_ptr<Template>> &templates) {
        m_templates = templates;
    }
    qint32 newTemplatesNumber() const { return m_newTemplatesNumber; }
    void setNewTemplatesNumber(qint32 value) { m_newTemplatesNumber = value; }
    qint64 groupId() const { return m_groupId; }
    void setGroupId(qint64 value) { m_groupId = value; }
    // A group that repeats templates of other groups.
    bool local() const { return m_local; }
    void setLocal(bool value) { m_local = value; }

    // The localization key of the title shown for a group name; empty when the name has
    // none, and the group keeps its archived title.
    static QString localizationKeyForName(const QString &name);

private:
    QString m_title;
    QString m_name;
    QList<std::shared_ptr<Template>> m_templates;
    qint32 m_newTemplatesNumber = 0;
    qint64 m_groupId = 0;
    bool m_local = false;
};
