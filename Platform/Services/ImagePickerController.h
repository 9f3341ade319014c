#pragma once

#include "Platform/UI/ViewController.h"

#include <QFileDialog>
#include <QPointer>
#include <QPushButton>

namespace platform {

class ImagePickerControllerDelegate;

// A screen that chooses one photo. The library source is Qt's own file dialog (never the
// desktop's, so it behaves the same everywhere), opened on the photo library's saved-photos
// album and filtered to images; any readable image file may be chosen. The camera source
// shows what the camera sees with a button that takes the photo. Escape cancels either. Present
// it modally; it reports to its delegate and leaves dismissing to it. Main thread.
class ImagePickerController : public ViewController {
    Q_OBJECT

public:
    enum class SourceType { PhotoLibrary, Camera };

    static const QString nameFilter;

    ImagePickerController();
    ~ImagePickerController() override;

    // The camera only when the machine has one.
    static bool isSourceTypeAvailable(SourceType source);

    SourceType sourceType() const { return m_sourceType; }
    void setSourceType(SourceType source) { m_sourceType = source; }
    // Not owned.
    ImagePickerControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ImagePickerControllerDelegate *delegate) { m_delegate = delegate; }

    // The library source's dialog; null for the camera or before the view loads.
    QFileDialog *fileDialog() const { return m_fileDialog; }
    // The camera source's buttons; null for the library or before the view loads.
    QPushButton *takePhotoButton() const { return m_takePhotoButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void loadView() override;

private:
    void loadLibraryView(QWidget *view);
    void loadCameraView(QWidget *view);
    void fileChosen(const QString &path);
    void takePhoto();
    void photoTaken(const QImage &photo, const QString &error);
    void cancel();

    SourceType m_sourceType = SourceType::PhotoLibrary;
    ImagePickerControllerDelegate *m_delegate = nullptr;
    QPointer<QFileDialog> m_fileDialog;
    QPointer<QPushButton> m_takePhotoButton;
    QPointer<QPushButton> m_cancelButton;
    bool m_capturing = false;
};

} // namespace platform
