#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Catalogues of any size shaped like the bundle's: regular groups of bundle templates under
// new titles and ids, a local group of copies after the first three, the editor, stickers
// and promotion groups. Written to a bundle folder by kelvo-catalogue-generator, the tool
// that writes the bundle's own archive.
class GeneratedCatalogue {
public:
    // Regular groups of these sizes, whose templates copy those of `modelJson` (the bundle's
    // catalogue.json) in turn. Empty with *error when the model holds no usable template.
    static QByteArray json(const QByteArray &modelJson, const QList<int> &groupSizes,
                           QString *error);
    // Group sizes between 6 and 20 that add up to templateCount (at least 6).
    static QList<int> groupSizes(int templateCount);
    // Makes `folder` a bundle like `sourceBundle` (links to its files) whose catalogue is
    // `json`: catalogue.json for kelvo-service and pro-serialized.xml from `generator`.
    static bool makeBundle(const QString &sourceBundle, const QString &folder,
                           const QByteArray &json, const QString &generator, QString *error);
};
