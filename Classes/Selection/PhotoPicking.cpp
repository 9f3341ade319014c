/*
 * Static helpers that the photo screens share, with no state of their own. selectionAction turns a
 * mode into the action string, and both pickSample and reportStrip send their analytics event
 * under that action. isOnline reads the screen's app delegate, and checkOnline adds the no-network
 * message on top of it. loadPreview and showDeleteMenu hand their callbacks a QPointer to the
 * screen. That way an answer or a menu tap that arrives after the screen is destroyed does
 * nothing.
 */
#include "PhotoPicking.h"

#include "Platform/Core/Bundle.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/MenuController.h"
#include "Platform/UI/ScrollView.h"
#include "Processing/ImageLoadingManager.h"
#include "Services/TWAnalitic.h"
#include "Shell/BaseViewController.h"
#include "Shell/kelvoAppDelegate.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

const QString PhotoPicking::analyticsName = QStringLiteral("Select photo");
const QStringList PhotoPicking::stickerTools = {QStringLiteral("stickers"), QStringLiteral("text"),
                                                QStringLiteral("draw"), QStringLiteral("meme")};

// The editor (-1) and stickers (-2) modes each have their own action. Any other value,
// kTemplateType (-3) included, gets the plain one.
QString PhotoPicking::selectionAction(qint64 quilleryType) {
    if (quilleryType == kEditorType)
        return QStringLiteral("photo_selected_editor");
    if (quilleryType == kStickersType)
        return QStringLiteral("photo_selected_stickers");
    return QStringLiteral("photo_selected");
}

bool PhotoPicking::isOnline(BaseViewController &screen) {
    const kelvoAppDelegate *delegate = screen.appDelegate();
    // A screen without an app delegate counts as offline, and any nonzero status counts as online.
    return delegate && delegate->networkStatus() != 0;
}

bool PhotoPicking::checkOnline(BaseViewController &screen) {
    if (isOnline(screen))
        return true;
    // The message is already shown when false comes back, so the caller only needs to stop.
    screen.showNoInternetMessage();
    return false;
}

QString PhotoPicking::pickSample(qint64 quilleryType, int tag) {
    // Only tags 101 to 103 are samples. Any other tag returns empty and sends no event.
    if (tag < kFirstSampleTag || tag > kLastSampleTag)
        return {};
    TWAnalitic::sendAction(selectionAction(quilleryType), QStringLiteral("from_samples"));
    // For example, tag 102 gives 102 - 101 + 1 = 2, so the name is "sample_2.jpg".
    return QStringLiteral("sample_%1.jpg").arg(tag - kFirstSampleTag + 1);
}

void PhotoPicking::reportStrip(qint64 quilleryType, const platform::ScrollView *strip,
                               const platform::ScrollView *recents,
                               const platform::ScrollView *results,
                               const platform::ScrollView *flow) {
    // Without this check, a null strip would equal a null `recents` and be reported as
    // "from_last_used".
    if (!strip)
        return;
    if (strip == recents)
        TWAnalitic::sendAction(selectionAction(quilleryType), QStringLiteral("from_last_used"));
    else if (strip == results)
        TWAnalitic::sendAction(selectionAction(quilleryType), QStringLiteral("from_last_edited"));
    else if (strip == flow)
        TWAnalitic::sendAction(selectionAction(quilleryType), QStringLiteral("from_last_photos"));
}

void PhotoPicking::loadPreview(QObject *screen, bool group, const QString &title,
                               platform::ImageView *preview, std::function<QString()> shownTitle) {
    // `shownTitle` is asked when the answer arrives, not now, so it reflects what the screen shows
    // at that moment.
    auto show = [guard = QPointer<QObject>(screen), preview, shownTitle = std::move(shownTitle)](
                    const platform::Image &image, const QString &name) {
        // A late answer for another template is dropped.
        if (guard && shownTitle() == name)
            preview->setPixmap(image.pixmap());
    };
    ImageLoadingManager &loader = ImageLoadingManager::defaultManager();
    if (group)
        loader.loadGroupPreviewForName(title, std::move(show));
    else
        loader.loadTemplatePreviewForName(title, std::move(show));
}

void PhotoPicking::showDeleteMenu(QObject *screen, const QWidget *button, QWidget *over,
                                  std::function<void()> remove) {
    platform::MenuController &menu = platform::MenuController::shared();
    // This replaces whatever items the shared menu held with a single Delete item.
    menu.setMenuItems({{platform::Bundle::localized("button_delete"),
                        [guard = QPointer<QObject>(screen), remove = std::move(remove)] {
                            if (guard)
                                remove();
                        }}});
    // The menu points at the thumbnail. Its target is the button's top-left corner mapped into
    // `over`'s coordinates, with the button's own size.
    menu.setTargetRect(QRect(button->mapTo(over, QPoint(0, 0)), button->size()), over);
    menu.setMenuVisible(true, true);
}
