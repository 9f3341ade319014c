/*
 * Tests the image picker end to end: each test builds a fresh home folder, photo library root and
 * window whose navigation controller presents an ImagePickerController wired to a Recorder
 * delegate. Library tests drive the picker's file dialog through its name field and buttons, and
 * camera tests install a FrameCamera as the shared camera and press the picker's own buttons. init
 * and cleanup reset the global state (instant animation, library root, shared camera) so each test
 * starts from nothing and leaves nothing behind.
 */
#include "FrameCamera.h"
#include "TestHome.h"

#include "Platform/Services/Camera.h"
#include "Platform/Services/ImagePickerController.h"
#include "Platform/Services/ImagePickerControllerDelegate.h"
#include "Platform/Services/ImagePickerInfo.h"
#include "Platform/Services/PhotoLibrary.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/NavigationController.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QtTest>

#include <memory>
#include <optional>

using platform::ImagePickerController;
using platform::ImagePickerInfo;
using SourceType = platform::ImagePickerController::SourceType;

namespace {

// Stands in as the picker's delegate and keeps what it was told, so tests can assert on the
// outcome after waiting.
class Recorder : public platform::ImagePickerControllerDelegate {
public:
    // Keeps only the latest pick; a second pick would overwrite the first.
    void didFinishPickingMedia(ImagePickerController *, const ImagePickerInfo &info) override {
        picked = info;
    }
    void didCancel(ImagePickerController *) override { ++cancels; }

    // Stays empty until a pick arrives, so has_value() tells whether the picker answered with
    // media.
    std::optional<ImagePickerInfo> picked;
    // Counts every cancel, so a test can check that exactly one cancel happened.
    int cancels = 0;
};

// Writes a solid JPEG of the given size, making any missing parent folders first, and returns the
// path, or an empty string if saving failed.
QString writePhoto(const QString &path, const QSize &size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path, "JPEG") ? path : QString();
}

// Null-safe, so it can poll a widget that may not exist yet.
bool isShown(const QWidget *widget) {
    return widget && widget->isVisible();
}

} // namespace

class TestImagePicker : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void libraryOpensOnTheSavedPhotosFilteredToImages();
    void libraryAnswersTheChosenFile_data();
    void libraryAnswersTheChosenFile();
    void libraryCancel();
    void escapeCancels_data();
    void escapeCancels();
    void cameraHandsBackItsFrame();
    void cameraAvailability();

private:
    // Presents a new picker of the given source over the navigation root, with m_recorder as its
    // delegate.
    std::shared_ptr<ImagePickerController> present(SourceType source);

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<platform::Window> m_window;
    std::shared_ptr<platform::NavigationController> m_navigation;
    Recorder m_recorder;
};

void TestImagePicker::init() {
    // Without animation, presenting and dismissing finish at once, so tests need not wait out
    // transitions.
    platform::Animation::setInstant(true);
    m_home = std::make_unique<TestHome>();
    // Set before any PhotoLibrary is constructed, so every library a test builds points into this
    // test's home.
    platform::PhotoLibrary::setDefaultRootPath(m_home->path() + QStringLiteral("/Library"));
    // Clears the previous test's pick and cancel count.
    m_recorder = Recorder();
    m_window = std::make_unique<platform::Window>();
    m_navigation = std::make_shared<platform::NavigationController>();
    m_navigation->setViewControllers({std::make_shared<platform::ViewController>()}, false);
    m_window->setRootViewController(m_navigation);
    m_window->makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestImagePicker::cleanup() {
    // Dismisses any picker still shown before the window goes away.
    m_navigation->dismissViewController(false);
    m_window.reset();
    m_navigation.reset();
    // Clears the camera a test may have installed, so later tests see none.
    platform::Camera::setShared(nullptr);
    platform::PhotoLibrary::setDefaultRootPath({});
    m_home.reset();
}

std::shared_ptr<ImagePickerController> TestImagePicker::present(SourceType source) {
    auto picker = std::make_shared<ImagePickerController>();
    picker->setSourceType(source);
    picker->setDelegate(&m_recorder);
    m_navigation->presentViewController(picker, false);
    return picker;
}

void TestImagePicker::libraryOpensOnTheSavedPhotosFilteredToImages() {
    const platform::PhotoLibrary library;
    QVERIFY(!writePhoto(library.savedPhotosPath() + QStringLiteral("/IMG_0001.JPG"), {40, 30})
                 .isEmpty());
    const std::shared_ptr<ImagePickerController> picker = present(SourceType::PhotoLibrary);
    // Callers compare real paths with canonicalFilePath, which resolves symlinks and gives an
    // empty string for paths that do not exist.
    QFileDialog *dialog = picker->fileDialog();
    QVERIFY(dialog);
    QTRY_VERIFY(isShown(dialog));
    QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
             QFileInfo(library.savedPhotosPath()).canonicalFilePath());
    QCOMPARE(dialog->selectedNameFilter(), ImagePickerController::nameFilter);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    // It fills the phone's screen, its buttons within reach.
    m_window->resize(320, 568);
    // After the resize, the dialog is expected to match the picker's view exactly, filling the 320
    // by 568 window.
    QTRY_COMPARE(dialog->geometry(), picker->view()->rect());
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    // Maps the button box into window coordinates, so the check fails if any button lies off
    // screen.
    const QRect shown(buttons->mapTo(m_window.get(), QPoint(0, 0)), buttons->size());
    QVERIFY(m_window->rect().contains(shown));
}

void TestImagePicker::libraryAnswersTheChosenFile_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("inLibrary");
    // The first two rows lie inside the library root and should come back with a reference URL.
    // The third lies outside it and should not.
    QTest::newRow("saved photos") << "Library/Saved Photos/IMG_0002.JPG" << true;
    QTest::newRow("photo stream") << "Library/Photo Stream/Trip/IMG_0003.JPG" << true;
    QTest::newRow("outside the library") << "Downloads/holiday.jpg" << false;
}

void TestImagePicker::libraryAnswersTheChosenFile() {
    QFETCH(QString, relativePath);
    QFETCH(bool, inLibrary);
    // The file goes under the home folder at the row's relative path, so only the first row writes
    // into the saved photos folder.
    const QString path = writePhoto(m_home->path() + QLatin1Char('/') + relativePath, {64, 48});
    QVERIFY(!path.isEmpty());
    const std::shared_ptr<ImagePickerController> picker = present(SourceType::PhotoLibrary);
    QFileDialog *dialog = picker->fileDialog();
    QTRY_VERIFY(isShown(dialog));
    // As a user fills the dialog's name field with the path and clicks Open.
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(path);
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QAbstractButton *open = buttons->button(QDialogButtonBox::Open);
    QVERIFY(open);
    // The Open button may enable only after the dialog reacts to the typed text, so the test polls
    // instead of checking once.
    QTRY_VERIFY(open && open->isEnabled());
    QTest::mouseClick(open, Qt::LeftButton);

    QTRY_VERIFY(m_recorder.picked.has_value());
    const QString canonical = QFileInfo(path).canonicalFilePath();
    QCOMPARE(QFileInfo(m_recorder.picked->fileUrl.toLocalFile()).canonicalFilePath(), canonical);
    // The reference URL is set only when the file lies inside the library, and then it names the
    // same file.
    QCOMPARE(m_recorder.picked->referenceUrl.isEmpty(), !inLibrary);
    if (inLibrary)
        QCOMPARE(m_recorder.picked->referenceUrl.toLocalFile(), canonical);
    // A library pick hands back only URLs, with no decoded image.
    QVERIFY(m_recorder.picked->originalImage.isNull());
    // The file stays where it was; nothing is copied into the library.
    QVERIFY(QFileInfo::exists(path));
    // The saved photos folder holds one file in the first row and none in the others, which shows
    // the pick copied nothing there.
    QCOMPARE(QDir(platform::PhotoLibrary().savedPhotosPath()).entryList(QDir::Files).size(),
             relativePath.contains(QStringLiteral("Saved Photos")) ? 1 : 0);
}

void TestImagePicker::libraryCancel() {
    const std::shared_ptr<ImagePickerController> picker = present(SourceType::PhotoLibrary);
    QFileDialog *dialog = picker->fileDialog();
    QTRY_VERIFY(isShown(dialog));
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QAbstractButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    QVERIFY(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Exactly one cancel and no pick, so Cancel does not also report media.
    QTRY_COMPARE(m_recorder.cancels, 1);
    QVERIFY(!m_recorder.picked);
}

void TestImagePicker::escapeCancels_data() {
    QTest::addColumn<bool>("camera");
    QTest::addColumn<bool>("focusInDialog");
    // The second row puts focus in the dialog's name field, to check that Escape still cancels
    // when a text field has focus.
    QTest::newRow("library") << false << false;
    QTest::newRow("library, typing a name") << false << true;
    QTest::newRow("camera") << true << false;
}

// Escape, pressed wherever the window's focus is, cancels the picker as it cancels a dialog.
void TestImagePicker::escapeCancels() {
    QFETCH(bool, camera);
    QFETCH(bool, focusInDialog);
    // The camera row installs a tiny FrameCamera so a camera source has a device to present.
    if (camera)
        platform::Camera::setShared(
            std::make_shared<FrameCamera>(QImage(8, 8, QImage::Format_RGB32)));
    const std::shared_ptr<ImagePickerController> picker =
        present(camera ? SourceType::Camera : SourceType::PhotoLibrary);
    QTRY_VERIFY(isShown(picker->view()));
    QWidget *focus = m_window.get();
    if (focusInDialog) {
        focus = picker->fileDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(focus);
    }
    // Escape goes to the focused widget, whether that is the window itself or the field inside the
    // dialog.
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_COMPARE(m_recorder.cancels, 1);
    QVERIFY(!m_recorder.picked);
}

void TestImagePicker::cameraHandsBackItsFrame() {
    QImage frame(120, 90, QImage::Format_RGB32);
    frame.fill(QColor(200, 40, 10));
    auto camera = std::make_shared<FrameCamera>(frame);
    platform::Camera::setShared(camera);
    // Installing the camera is what makes the camera source available here.
    QVERIFY(ImagePickerController::isSourceTypeAvailable(SourceType::Camera));

    const std::shared_ptr<ImagePickerController> picker = present(SourceType::Camera);
    QVERIFY(picker->takePhotoButton());
    QTRY_VERIFY(isShown(picker->takePhotoButton()));
    QTest::mouseClick(picker->takePhotoButton(), Qt::LeftButton);
    QTRY_VERIFY(m_recorder.picked.has_value());
    QCOMPARE(camera->photosTaken(), 1);
    // The picked image must match the camera's frame exactly, with no file or library reference,
    // since nothing was saved.
    QCOMPARE(m_recorder.picked->originalImage.displayedPixels(), frame);
    QVERIFY(m_recorder.picked->fileUrl.isEmpty());
    QVERIFY(m_recorder.picked->referenceUrl.isEmpty());

    // Cancel still works after a pick, and it is counted at once, without waiting.
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    QCOMPARE(m_recorder.cancels, 1);
}

void TestImagePicker::cameraAvailability() {
    // The library is always there; the camera as the machine's camera says.
    QVERIFY(ImagePickerController::isSourceTypeAvailable(SourceType::PhotoLibrary));
    // The camera source's availability follows what the shared camera reports, whatever camera is
    // installed.
    QCOMPARE(ImagePickerController::isSourceTypeAvailable(SourceType::Camera),
             platform::Camera::shared()->isAvailable());
}

// Supplies the test program's main, which runs every private slot with init and cleanup around
// each one.
QTEST_MAIN(TestImagePicker)
#include "tst_imagepicker.moc"
