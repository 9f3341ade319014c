/*
 * Drives a photo library pick through the real picker: it taps the button, waits for the presented
 * ImagePickerController's QFileDialog, types the path into the file name field and clicks Open,
 * then waits for PhotoIntake::pickEnded. A missing piece or a timeout ends the pick with false
 * rather than failing the test.
 */
#include "GalleryPick.h"

#include "Finger.h"

#include "Platform/Services/ImagePickerController.h"
#include "Platform/UI/NavigationController.h"
#include "Selection/PhotoIntake.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

bool isShown(const QWidget *widget) {
    return widget && widget->isVisible();
}

} // namespace

bool GalleryPick::pick(QAbstractButton *galleryButton, platform::NavigationController *navigation,
                       PhotoIntake *intake, const QString &path) {
    Finger(galleryButton).tap(galleryButton->rect().center());
    auto *picker =
        qobject_cast<platform::ImagePickerController *>(navigation->presentedViewController());
    if (!picker || !picker->fileDialog())
        return false;
    QFileDialog *dialog = picker->fileDialog();
    if (!QTest::qWaitFor([dialog] { return isShown(dialog); }))
        return false;
    // Both widgets are looked up by object name and type among the dialog's own children; if
    // either is missing, the pick answers false.
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    if (!field || !buttons)
        return false;
    field->setText(path);
    QAbstractButton *open = buttons->button(QDialogButtonBox::Open);
    // Open can stay disabled until the dialog accepts the typed name, so the click waits for it,
    // up to qWaitFor's default five seconds.
    if (!open || !QTest::qWaitFor([open] { return open->isEnabled(); }))
        return false;
    // The spy is made before the click so that a pickEnded emitted during the click is not missed.
    QSignalSpy ended(intake, &PhotoIntake::pickEnded);
    QTest::mouseClick(open, Qt::LeftButton);
    return ended.wait(20000);
}
