/*
 * Builds an image record from its store file name and ordering date.
 */
#include "Image.h"

Image::Image(const QString &name, const QDateTime &creationDate)
    : m_name(name), m_creationDate(creationDate) {}
