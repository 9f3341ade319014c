#pragma once

#include "Catalogue/Image.h"
#include "PhotoPicking.h"
#include "Platform/Components/PhotoEditor/PhotoEditorControllerDelegate.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/TableViewDataSource.h"
#include "PreviewButtonDelegate.h"
#include "SelectionCells.h"
#include "ShareContent.h"
#include "Shell/BaseViewController.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class PhotoIntake;
class QLabel;
class QPushButton;

namespace platform {
class ImageView;
class ScrollView;
class TableView;
} // namespace platform

// The photo screen of a one-photo template, and of the photo editor's two groups. For a
// template: its preview and marks, the camera and gallery buttons, the strips of recent photos
// and of results, and the three samples; a photo taken from any of them is handed on to the
// crop screen. For the editor and stickers groups: the buttons, the recent photos, and the
// newest library photos (editor) or the results (stickers); the photo opens in the photo
// editor with the group's tools, and the edited photo goes on to the save-and-share screen.
class TemplateViewController : public BaseViewController,
                               public platform::TableViewDataSource,
                               public PreviewButtonDelegate,
                               public platform::PhotoEditorControllerDelegate,
                               public PhotoPicking {
    Q_OBJECT

public:
    static constexpr double removeSeconds = 0.3;
    // The photo editor's tools in the editor group's mode.
    static const QStringList editorTools;

    TemplateViewController();
    ~TemplateViewController() override;

    qint64 quilleryType() const { return m_quilleryType; }
    void setQuilleryType(qint64 type) { m_quilleryType = type; }

    // Applies the current template, which switches the screen to the template mode, or else
    // the editor or stickers group, to the header and the title.
    void reloadTemplate();
    // The rows for the mode and the store's lists.
    void updateTableContent();
    QList<QWidget *> tableContent() const { return m_tableContent; }
    void fillLastUsedCell();
    void fillResultCell();
    // The newest library photos; their row comes in as soon as there are any.
    void fillFlowCell();

    // The hand-off of the chosen photo: the crop screen with it, or the photo editor on it in
    // the groups' modes; the no-network alert without a network.
    void goToCropPageWithImage(const Image &image);
    // The end of a camera or library pick.
    void addImageWithNameAndUpdate(const QString &name);
    // Slides a thumbnail up out of its strip, then refills the strip.
    void removeButton(QWidget *button);
    void deleteAction();
    void selectSampleImage(int tag);
    // The screen's own no-network alert, shown without a test.
    void noInternetMessage();

    void clickSelectFromCamera();
    void clickSelectFromLibrary();
    // The icon's action: the photo editor again on the photo it was last opened on, with the
    // tools last set; the base no-network alert without a network.
    void selectIconForButton();
    PhotoIntake *photoIntake() const { return m_intake.get(); }

    // Rows.
    int numberOfRows(platform::TableView *tableView) override;
    QWidget *cellForRow(platform::TableView *tableView, int row) override;
    int heightForRow(platform::TableView *tableView, int row) override;

    // Thumbnails.
    void deleteImage(const Image &image, PreviewButton *button, qint64 index) override;
    void selectImage(const Image &image, PreviewButton *button, qint64 index) override;
    void longPressActionForButton(PreviewButton *button, const Image &image, qint64 index) override;
    void startActing() override;
    void finishActing() override;

    // The photo editor's reports: after Done, the edits rendered on the full-size photo are
    // kept among the results and handed to the save-and-share screen.
    void photoEditorDidFinish(platform::PhotoEditorController *editor,
                              const platform::Image &image) override;
    void photoEditorDidCancel(platform::PhotoEditorController *editor) override;
    // The full-size photo the editor was last opened on.
    const platform::Image &originalImage() const { return m_originalImage; }

    // The widgets on show, for those who look at the screen.
    platform::TableView *table() const { return m_table; }
    QWidget *cellHeader() const { return m_cellHeader.get(); }
    QWidget *selectPhotoCell() const { return m_selectPhotoCell.get(); }
    QWidget *lastUsedCell() const { return m_lastUsedCell.get(); }
    QWidget *lastResultCell() const { return m_lastResultCell.get(); }
    QWidget *photoFlowCell() const { return m_photoFlowCell.get(); }
    QWidget *sampleCell() const { return m_sampleCell.get(); }
    platform::ImageView *imgPreview() const { return m_imgPreview; }
    platform::ImageView *detailImageView() const { return m_detailImageView; }
    platform::ImageView *firstDetailBadge() const { return m_firstDetailBadge; }
    platform::ImageView *secondDetailBadge() const { return m_secondDetailBadge; }
    QLabel *lblDescription() const { return m_lblDescription; }
    QPushButton *btnSelectFromCamera() const { return m_btnSelectFromCamera; }
    QPushButton *btnSelectFromLibrary() const { return m_btnSelectFromLibrary; }
    platform::ScrollView *lastUsedScrollView() const { return m_lastUsedScrollView; }
    platform::ScrollView *lastResultScrollView() const { return m_lastResultScrollView; }
    platform::ScrollView *photoFlowScrollView() const { return m_photoFlowScrollView; }
    QLabel *lastUsedTitle() const { return m_lastUsedTitle; }
    QLabel *lastEditedLabel() const { return m_lastEditedLabel; }
    QLabel *photoFlowLabel() const { return m_photoFlowLabel; }
    QLabel *sampleTitle() const { return m_sampleTitle; }
    QPushButton *sampleButton(int tag) const;
    // The thumbnail being deleted through the edit menu.
    std::optional<Image> removeImage() const { return m_removeImage; }

signals:
    // The screen to open next, by its interface file, with the photos to give it: pushed
    // onto this screen's navigation controller, animated.
    void screenRequested(const QString &interfaceFile, const QList<Image> &images);
    // The screen to present next, by its interface file, with what to give it: the root of a
    // navigation controller of its own in the form-sheet style, presented from this screen's
    // navigation controller, animated.
    void presentedScreenRequested(const QString &interfaceFile, const ShareContent &content);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void buildCells();
    // The editor or stickers group's preview and title.
    void reloadGroup();
    // The photo editor with the mode's tools on the photo, over the navigation controller.
    void openPhotoEditor(const Image &image);
    // Rebuilds a strip's thumbnails; answers how many it removed.
    int fillStrip(platform::ScrollView *strip, const QList<Image> &images);
    platform::ScrollView *stripHolding(const QWidget *button) const;

    qint64 m_quilleryType = kTemplateType;
    QList<QWidget *> m_tableContent;
    std::unique_ptr<PhotoIntake> m_intake;

    platform::TableView *m_table = nullptr;
    SelectionCells::Header m_header;
    std::unique_ptr<QWidget> m_cellHeader;
    std::unique_ptr<QWidget> m_selectPhotoCell;
    std::unique_ptr<QWidget> m_lastUsedCell;
    std::unique_ptr<QWidget> m_lastResultCell;
    std::unique_ptr<QWidget> m_photoFlowCell;
    std::unique_ptr<QWidget> m_sampleCell;
    platform::ImageView *m_imgPreview = nullptr;
    platform::ImageView *m_detailImageView = nullptr;
    platform::ImageView *m_firstDetailBadge = nullptr;
    platform::ImageView *m_secondDetailBadge = nullptr;
    QLabel *m_lblDescription = nullptr;
    QPushButton *m_btnSelectFromCamera = nullptr;
    QPushButton *m_btnSelectFromLibrary = nullptr;
    platform::ScrollView *m_lastUsedScrollView = nullptr;
    platform::ScrollView *m_lastResultScrollView = nullptr;
    platform::ScrollView *m_photoFlowScrollView = nullptr;
    QLabel *m_lastUsedTitle = nullptr;
    QLabel *m_lastEditedLabel = nullptr;
    QLabel *m_photoFlowLabel = nullptr;
    QLabel *m_sampleTitle = nullptr;
    QList<QPushButton *> m_sampleButtons;
    QString m_previewTitle;
    platform::Image m_originalImage;

    std::optional<Image> m_removeImage;
    QPointer<QWidget> m_removeButton;
    qint64 m_removeIndex = 0;
};
