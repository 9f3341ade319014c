#pragma once

#include "CatalogueTemplate.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The templates the service renders, read from the readable catalogue (catalogue.json, which
// the bundle carries for the service). Local groups only repeat templates of other groups,
// so they add nothing here. Read-only once loaded: safe to share between threads.
class ProcessingCatalogue {
public:
    static constexpr const char *kCaricatureGroup = "anim";

    // Nothing, with *error naming the fault, for a file that cannot be read, is not the
    // catalogue's JSON, or holds a template whose look the effects engine does not know (an
    // unknown effect, a tint that is no colour or on a look that takes none), a preview sample
    // that does not exist or an aspect that is no ratio.
    static std::optional<ProcessingCatalogue> load(const QString &filePath,
                                                   QString *error = nullptr);
    static std::optional<ProcessingCatalogue> fromJson(const QByteArray &json,
                                                       QString *error = nullptr);

    const QList<CatalogueTemplate> &templates() const { return m_templates; }
    // A collage template by its title; the first one when two groups hold the title.
    std::optional<CatalogueTemplate> collageTemplate(const QString &title) const;
    // The caricature template of that type.
    std::optional<CatalogueTemplate> caricatureTemplate(int type) const;
    // The template whose preview file has this name.
    std::optional<CatalogueTemplate> templateForPreview(const QString &previewName) const;

private:
    QList<CatalogueTemplate> m_templates;
    QHash<QString, qsizetype> m_byTitle;
    QHash<int, qsizetype> m_byCaricatureType;
    QHash<QString, qsizetype> m_byPreviewName;
};
