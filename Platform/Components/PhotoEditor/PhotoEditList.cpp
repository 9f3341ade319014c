/*
 * Keeps the edit steps in order and replays them on a converted copy of an image. render()
 * converts the input with workingCopy. It then looks up each step's tool by key in PhotoEditTools
 * and lets the tool apply the step to the copy. It stops at the first unknown tool or failed
 * apply, and a null image or std::bad_alloc is turned into a null result plus a message.
 */
#include "PhotoEditList.h"

#include "PhotoEditTool.h"
#include "PhotoEditTools.h"

#include <new>

namespace platform {

namespace {

const char *const outOfMemory = "There is not enough memory to render the image.";

} // namespace

void PhotoEditList::append(const PhotoEditOperation &operation) {
    m_operations.append(operation);
}

bool PhotoEditList::undo() {
    if (m_operations.isEmpty())
        return false;
    // Removes only the newest step, so repeated undo takes steps back newest first.
    m_operations.removeLast();
    return true;
}

QImage PhotoEditList::workingCopy(const QImage &image) {
    // Converting up front means every tool's apply sees one of just two 32-bit formats, whatever
    // format the source had.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                         : QImage::Format_RGB32);
}

QImage PhotoEditList::render(const QImage &image, QString *error) const {
    // Lets each exit path set the optional message and return a null image in one expression.
    auto fail = [error](const char *message) {
        if (error)
            *error = QString::fromLatin1(message);
        return QImage();
    };
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return fail("There is no image to render.");
    try {
        QImage result = workingCopy(image);
        if (result.isNull())
            return fail(outOfMemory);
        for (const PhotoEditOperation &operation : m_operations) {
            const PhotoEditTool *tool = PhotoEditTools::find(operation.tool());
            if (!tool)
                return fail("An edit names a tool this editor does not have.");
            // A tool that replaces the image can leave it null when allocation fails, so both the
            // return value and the image are checked.
            if (!tool->apply(result, operation.parameters()) || result.isNull())
                return fail(outOfMemory);
        }
        return result;
    } catch (const std::bad_alloc &) {
        return fail(outOfMemory);
    }
}

} // namespace platform
