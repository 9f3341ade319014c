#pragma once

#include "Catalogue/Group.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The readable catalogue source (catalogue.json) turned into groups and templates.
// Everything the application relies on is checked here, so that a bad source never
// reaches the bundle: the source is refused with a message naming the faulty place.
class CatalogueSource {
public:
    static std::optional<QList<std::shared_ptr<Group>>> parse(const QByteArray &json,
                                                              QString *error);
};
