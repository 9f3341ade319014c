#pragma once

#include "PhotoEditOperation.h"

#include <QImage>
#include <QList>
#include <QString>

namespace platform {

// The edits made in a photo editor, in the order they were made. Rendering replays every
// step on a copy of an image of any size; the screen-sized preview and the full-size render
// run the very same steps. The list holds only steps its tools have checked.
class PhotoEditList {
public:
    const QList<PhotoEditOperation> &operations() const { return m_operations; }
    bool isEmpty() const { return m_operations.isEmpty(); }
    qsizetype size() const { return m_operations.size(); }

    void append(const PhotoEditOperation &operation);
    // Takes the last step back; false when there is none.
    bool undo();

    // The image converted to the format the tools work in: 32-bit RGB, with alpha when it
    // has any. Null when memory runs out.
    static QImage workingCopy(const QImage &image);
    // Every step replayed, in order, on a copy of `image`; the image itself is left as it
    // is. Null, with *error, for a null image or when memory runs out. Safe on any thread.
    QImage render(const QImage &image, QString *error = nullptr) const;

private:
    QList<PhotoEditOperation> m_operations;
};

} // namespace platform
