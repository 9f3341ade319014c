#include "ImagePickerController.h"

#include "Camera.h"
#include "ImagePickerControllerDelegate.h"
#include "ImagePickerInfo.h"
#include "PhotoLibrary.h"

#include "Platform/UI/EscapeShortcut.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

const QString ImagePickerController::nameFilter = QStringLiteral(
    "Images (*.jpg *.jpeg *.JPG *.JPEG *.png *.PNG *.gif *.GIF *.webp *.bmp *.tif *.tiff)");

ImagePickerController::ImagePickerController() = default;

ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(SourceType source) {
    if (source == SourceType::Camera)
        return Camera::shared()->isAvailable();
    return true;
}

void ImagePickerController::loadView() {
    auto *view = new QWidget;
    view->setAutoFillBackground(true);
    if (m_sourceType == SourceType::Camera)
        loadCameraView(view);
    else
        loadLibraryView(view);
    new EscapeShortcut(view, [this] { cancel(); });
    setView(view);
}

void ImagePickerController::loadLibraryView(QWidget *view) {
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    // Embedded as a plain widget: the picker is the screen, the dialog its content.
    auto *dialog = new QFileDialog(view);
    // A dialog made with no window type becomes a window of its own; this makes it a child.
    dialog->setWindowFlags(Qt::Widget);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter);
    const PhotoLibrary library;
    const QString savedPhotos = library.savedPhotosPath();
    // The album's folder is the library's own: made here when it is not there yet, so the
    // dialog opens on it rather than on the working folder.
    QDir().mkpath(savedPhotos);
    dialog->setDirectory(QFileInfo(savedPhotos).isDir() ? savedPhotos : library.rootPath());
    // A phone-wide screen: the combo boxes give up their long texts' width.
    for (QComboBox *combo : dialog->findChildren<QComboBox *>()) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(6);
    }
    dialog->setSidebarUrls(
        {QUrl::fromLocalFile(library.rootPath()), QUrl::fromLocalFile(QDir::homePath())});
    // Queued: the delegate may close the picker, dialog and all, and the dialog is still
    // inside its own done() when it signals.
    connect(dialog, &QFileDialog::fileSelected, this, &ImagePickerController::fileChosen,
            Qt::QueuedConnection);
    connect(dialog, &QFileDialog::rejected, this, &ImagePickerController::cancel,
            Qt::QueuedConnection);
    layout->addWidget(dialog);
    // A dialog starts hidden even as a child.
    dialog->show();
    m_fileDialog = dialog;
}

void ImagePickerController::loadCameraView(QWidget *view) {
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Camera::shared()->makeViewfinder(view), 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 8, 8, 8);
    m_cancelButton = new QPushButton(tr("Cancel"), view);
    m_takePhotoButton = new QPushButton(tr("Take Photo"), view);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    buttons->addWidget(m_takePhotoButton);
    layout->addLayout(buttons);
    connect(m_cancelButton, &QPushButton::clicked, this, &ImagePickerController::cancel);
    connect(m_takePhotoButton, &QPushButton::clicked, this, &ImagePickerController::takePhoto);
}

void ImagePickerController::fileChosen(const QString &path) {
    if (!m_delegate)
        return;
    ImagePickerInfo info;
    info.fileUrl = QUrl::fromLocalFile(path);
    info.referenceUrl = PhotoLibrary().assetUrlForFile(path);
    m_delegate->didFinishPickingMedia(this, info);
}

void ImagePickerController::takePhoto() {
    if (m_capturing)
        return;
    m_capturing = true;
    m_takePhotoButton->setEnabled(false);
    QPointer<ImagePickerController> self(this);
    Camera::shared()->capture([self](const QImage &photo, const QString &error) {
        if (ImagePickerController *picker = self.data())
            picker->photoTaken(photo, error);
    });
}

void ImagePickerController::photoTaken(const QImage &photo, const QString &error) {
    m_capturing = false;
    if (m_takePhotoButton)
        m_takePhotoButton->setEnabled(true);
    if (photo.isNull()) {
        qWarning("ImagePickerController: no photo taken: %s", qUtf8Printable(error));
        return;
    }
    if (!m_delegate)
        return;
    ImagePickerInfo info;
    info.originalImage = Image(photo);
    const QStringList keys = photo.textKeys();
    for (const QString &key : keys)
        info.mediaMetadata.insert(key, photo.text(key));
    m_delegate->didFinishPickingMedia(this, info);
}

void ImagePickerController::cancel() {
    if (m_delegate)
        m_delegate->didCancel(this);
}

} // namespace platform
