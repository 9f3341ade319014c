/*
 * Builds catalogues and bundle folders around them. groupSizes splits a template count into sizes,
 * json fills regular groups of those sizes with renamed copies of the model's shareable templates
 * and adds the fixed local, editor, stickers and promo groups, and makeBundle links the source
 * bundle's other files into a folder, writes the JSON there and runs the generator for the
 * archive.
 */
#include "GeneratedCatalogue.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>

namespace {

const QString catalogueSource = QStringLiteral("catalogue.json");
const QString catalogueArchive = QStringLiteral("pro-serialized.xml");

// The bundle's templates that any group may hold: caricatures are tied to their group.
QList<QJsonObject> modelTemplates(const QJsonObject &model) {
    QList<QJsonObject> templates;
    for (const QJsonValue &group : model.value(QStringLiteral("groups")).toArray()) {
        const QJsonObject object = group.toObject();
        // Skips local groups and the group named anim, so neither is copied into the regular
        // groups.
        if (object.value(QStringLiteral("local")).toBool() ||
            object.value(QStringLiteral("name")).toString() == QLatin1String("anim"))
            continue;
        for (const QJsonValue &entry : object.value(QStringLiteral("templates")).toArray())
            templates.append(entry.toObject());
    }
    return templates;
}

QJsonObject group(const QString &name, const QString &title, int groupId) {
    return {{QStringLiteral("name"), name},
            {QStringLiteral("title"), title},
            {QStringLiteral("groupId"), groupId}};
}

} // namespace

QByteArray GeneratedCatalogue::json(const QByteArray &modelJson, const QList<int> &groupSizes,
                                    QString *error) {
    const QList<QJsonObject> models = modelTemplates(QJsonDocument::fromJson(modelJson).object());
    if (models.isEmpty()) {
        *error = QStringLiteral("the model catalogue holds no template to copy");
        return {};
    }
    // The first three keep the names whose pages the home screen titles.
    const QStringList leading{QStringLiteral("featured"), QStringLiteral("instagram"),
                              QStringLiteral("halloween")};
    QJsonArray regular;
    QJsonArray localCopies;
    int made = 0;
    for (qsizetype index = 0; index < groupSizes.size(); ++index) {
        const QString name =
            index < leading.size() ? leading.at(index) : QStringLiteral("group%1").arg(index + 1);
        QJsonObject entry = group(name, QStringLiteral("Group %1").arg(index + 1), int(index + 1));
        QJsonArray templates;
        for (int t = 0; t < groupSizes.at(index); ++t, ++made) {
            // Templates cycle through the models by the running count: with 4 models, the fifth
            // template overall (made = 4) copies model 0 again, gets the title suffix 5 and
            // templateId 1004.
            QJsonObject item = models.at(made % models.size());
            item.insert(QStringLiteral("title"),
                        QStringLiteral("%1 %2")
                            .arg(item.value(QStringLiteral("title")).toString())
                            .arg(made + 1));
            item.insert(QStringLiteral("templateId"), 1000 + made);
            templates.append(item);
            // The first template of each group, for at most six groups, is echoed into the local
            // group by its title and its group's name.
            if (t == 0 && localCopies.size() < 6)
                localCopies.append(
                    QJsonObject{{QStringLiteral("title"), item.value(QStringLiteral("title"))},
                                {QStringLiteral("group"), name}});
        }
        entry.insert(QStringLiteral("templates"), templates);
        regular.append(entry);
    }

    QJsonArray groups;
    // The local group takes the id after the last regular group: 4 regular groups use ids 1 to 4,
    // so it gets 5.
    const int nextId = int(groupSizes.size()) + 1;
    for (qsizetype index = 0; index < regular.size(); ++index) {
        groups.append(regular.at(index));
        // The fixed groups follow the third regular group, or the last one when there are fewer
        // than three. With no regular groups at all, the loop never runs and promo stands alone.
        if (index == 2 || (index == regular.size() - 1 && index < 2)) {
            QJsonObject local = group(QStringLiteral("new"), QStringLiteral("New"), nextId);
            local.insert(QStringLiteral("local"), true);
            local.insert(QStringLiteral("templates"), localCopies);
            groups.append(local);
            groups.append(group(QStringLiteral("editor"), QStringLiteral("Editor"), -1));
            groups.append(group(QStringLiteral("stickers"), QStringLiteral("Stickers"), -2));
        }
    }
    groups.append(group(QStringLiteral("promo"), QStringLiteral("More apps"), -5));
    return QJsonDocument(QJsonObject{{QStringLiteral("groups"), groups}}).toJson();
}

QList<int> GeneratedCatalogue::groupSizes(int templateCount) {
    QList<int> sizes;
    // Counts below 6 are raised to 6, so the result always holds at least one group.
    int left = std::max(templateCount, 6);
    for (int index = 0; left > 0; ++index) {
        // 6, 13, 20, 12, 19, 11, ...: spread over the range, the same every run.
        int size = 6 + (index * 7) % 15;
        // The tail is absorbed: once 20 or fewer are left they form the last group, and a cut that
        // would leave fewer than 6 leaves exactly 6 instead (25 left and size 20 becomes 19). For
        // 80 this gives 6, 13, 20, 12, 19 and 10.
        if (left <= 20 || left - size < 6)
            size = left <= 20 ? left : left - 6;
        sizes.append(size);
        left -= size;
    }
    return sizes;
}

bool GeneratedCatalogue::makeBundle(const QString &sourceBundle, const QString &folder,
                                    const QByteArray &json, const QString &generator,
                                    QString *error) {
    const QDir source(sourceBundle);
    const QDir target(folder);
    if (!source.exists() || !QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot make %1 from %2").arg(folder, sourceBundle);
        return false;
    }
    const QStringList entries =
        source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry == catalogueSource || entry == catalogueArchive)
            continue;
        // Each entry becomes a link, so files are shared rather than copied; an entry already in
        // the folder makes linking fail and stops the build.
        if (!QFile::link(source.absoluteFilePath(entry), target.filePath(entry))) {
            *error = QStringLiteral("cannot link %1 into %2").arg(entry, folder);
            return false;
        }
    }
    QFile file(target.filePath(catalogueSource));
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()) {
        *error = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    file.close();

    QProcess process;
    process.start(generator, {file.fileName(), target.filePath(catalogueArchive)});
    // A failed wait, a crash or a nonzero exit all count as failure, reported with the generator's
    // error output.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QStringLiteral("%1 failed: %2")
                     .arg(generator, QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}
