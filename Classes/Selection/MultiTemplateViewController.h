#pragma once

#include "Catalogue/Image.h"
#include "Platform/UI/TableViewDataSource.h"
#include "PreviewButtonDelegate.h"
#include "SelectionCells.h"
#include "SelectionStrip.h"
#include "Shell/BaseViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class PhotoIntake;
class QLabel;
class QPushButton;

namespace platform {
class BarButtonItem;
class ImageView;
class ScrollView;
class TableView;
} // namespace platform

// The photo screen of a template of several photos. The chosen photos stand in a numbered
// strip of slots (a fixed count, or one more than the photos up to the template's maximum);
// the check mark in the bar hands them to the crop screen, and the screen goes there by itself
// once the selection is complete. Photos come from the camera, the gallery, the samples and
// the strips of recent photos and results; a drag or the edit menu takes one out again. The
// selection lasts as long as the screen, also when the user comes back from the crop screen.
class MultiTemplateViewController : public BaseViewController,
                                    public platform::TableViewDataSource,
                                    public PreviewButtonDelegate {
    Q_OBJECT

public:
    static const QString analyticsName;
    static constexpr double slideSeconds = 0.3;
    static constexpr double appearSeconds = 0.3;
    static constexpr qreal appearScale = 0.1;
    static constexpr int processButtonSide = 32;

    MultiTemplateViewController();
    ~MultiTemplateViewController() override;

    // Applies the current template: title, cap, badges, preview and the process rule.
    void reloadTemplate();
    // The photo of that store name from a pick, a sample or a thumbnail.
    void addImageWithNameAndUpdate(const QString &name);
    // The check mark: the crop screen with the named photos, or the no-network alert.
    void clickProcess();
    void clickSelectFromCamera();
    void clickSelectFromLibrary();
    void selectSampleImage(int tag);
    // The screen's own no-network alert, shown without a test.
    void noInternetMessage();
    // The edit menu's delete item.
    void deleteItemAction();
    void fillLastUsedCell();
    void fillResultCell();

    const SelectionStrip &selection() const { return m_strip; }
    // A removal in the selection strip, or a thumbnail sliding out of a stored strip.
    bool isAnimating() const { return m_strip.isAnimating() || m_storedSliding; }
    bool isButtonProcessVisible() const { return m_strip.isButtonProcessVisible(); }
    bool isMorePhotoAllowed() const { return m_strip.isMorePhotoAllowed(); }
    PhotoIntake *photoIntake() const { return m_intake.get(); }

    // Rows: header, select photo, last used and last edited when their lists hold photos,
    // samples.
    int numberOfRows(platform::TableView *tableView) override;
    QWidget *cellForRow(platform::TableView *tableView, int row) override;
    int heightForRow(platform::TableView *tableView, int row) override;

    void deleteImage(const Image &image, PreviewButton *button, qint64 index) override;
    void selectImage(const Image &image, PreviewButton *button, qint64 index) override;
    void longPressActionForButton(PreviewButton *button, const Image &image, qint64 index) override;
    void startActing() override;
    void finishActing() override;

    // The widgets on show, for those who look at the screen.
    platform::TableView *table() const { return m_table; }
    platform::ScrollView *scrollView() const { return m_scrollView; }
    // The selection strip's slots, in order.
    QList<PreviewButton *> scrollViewItems() const { return m_slots; }
    QPushButton *processButton() const { return m_processButton; }
    platform::ScrollView *lastUsedScrollView() const { return m_lastUsed.strip; }
    platform::ScrollView *lastResultScrollView() const { return m_lastResult.strip; }
    platform::ImageView *imagePreview() const { return m_header.preview; }
    platform::ImageView *firstDetailBadge() const { return m_header.firstBadge; }
    platform::ImageView *secondDetailBadge() const { return m_header.secondBadge; }
    QLabel *lblDescription() const { return m_header.description; }
    QPushButton *cameraButton() const { return m_cameraButton; }
    QPushButton *galleryButton() const { return m_galleryButton; }
    QPushButton *sampleButton(int tag) const;
    QWidget *headerCell() const { return m_headerCell.get(); }
    QWidget *selectPhotoCell() const { return m_selectPhotoCell.get(); }
    QWidget *lastUsedCell() const { return m_lastUsed.cell; }
    QWidget *lastResultCell() const { return m_lastResult.cell; }
    QWidget *samplesCell() const { return m_samples.cell; }

signals:
    // The screen to open next, by its interface file, with the photos to give it: pushed onto
    // this screen's navigation controller, animated.
    void screenRequested(const QString &interfaceFile, const QList<Image> &images);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    QList<QWidget *> rows() const;
    bool isOnline();
    // The over-limit alert, naming the limit.
    void needDeleteImageAlert();
    // The strip's side, and the margin that centres a thumbnail in it.
    int stripSide() const;
    int slotMargin() const;
    PreviewButton *makeSlot(int slot);
    void setStripContentSize();
    // The strip's signals drawn on the slots.
    void resetSlots(int count);
    void appendSlot(int slot);
    void fillSlot(int slot, const Image &image);
    void slideSlotOut(int slot);
    void moveSlots(int fromSlot);
    void showProcessButton(bool visible);
    platform::ScrollView *storedStripHolding(const QWidget *button) const;
    // Takes a thumbnail's photo out of the selection, or out of the store (sliding its
    // thumbnail out first, or refilling its strip at once); nothing while the strip animates.
    void removeThumbnail(PreviewButton *button, const Image &image, bool slide);
    // Drops a deleted photo's thumbnail out of its stored strip, then refills the strip.
    void slideStoredOut(PreviewButton *button, bool recent);

    SelectionStrip m_strip;
    std::unique_ptr<PhotoIntake> m_intake;
    QList<PreviewButton *> m_slots;
    bool m_storedSliding = false;
    QString m_previewTitle;

    platform::TableView *m_table = nullptr;
    platform::ScrollView *m_scrollView = nullptr;
    SelectionCells::Header m_header;
    std::unique_ptr<QWidget> m_headerCell;
    std::unique_ptr<QWidget> m_selectPhotoCell;
    SelectionCells::Strip m_lastUsed;
    std::unique_ptr<QWidget> m_lastUsedCell;
    SelectionCells::Strip m_lastResult;
    std::unique_ptr<QWidget> m_lastResultCell;
    SelectionCells::Samples m_samples;
    std::unique_ptr<QWidget> m_samplesCell;
    QPushButton *m_cameraButton = nullptr;
    QPushButton *m_galleryButton = nullptr;
    QPushButton *m_processButton = nullptr;
    std::shared_ptr<platform::BarButtonItem> m_processItem;

    // The thumbnail whose edit menu is open.
    QPointer<PreviewButton> m_removeButton;
    std::optional<Image> m_removeImage;
};
