#pragma once

#include "Platform/Components/PhotoEditor/PhotoEditorControllerDelegate.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/IndexPath.h"
#include "Platform/UI/SectionedTableViewDataSource.h"
#include "Processing/ProcessImageManagerDelegate.h"
#include "Shell/BaseViewController.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class EffectSettingsViewControllerDelegate;
class OffsetTableViewCell;

namespace platform {
class BarButtonItem;
class SectionedTableView;
class Switch;
class TextField;
} // namespace platform

// The options of the current result: caption, animation (morphing for caricatures), logo,
// and for caricatures face crop and cartoon style, read from and written to the user
// defaults. Apply hands the changed options to the delegate, which runs the request again;
// back leaves without saving. A second section opens the photo editor on the result, first
// running the request again in place when options changed, and hands the edit to the
// save-and-share screen. Main thread only.
class EffectSettingsViewController : public BaseViewController,
                                     public ProcessImageManagerDelegate,
                                     public platform::PhotoEditorControllerDelegate,
                                     private platform::SectionedTableViewDataSource {
    Q_OBJECT

public:
    static const QString analyticsName;
    static const QString appliedNotification;
    static const QString appliedImageKey;
    // Rows of the editor section: the heading, then the tools.
    static constexpr int editorSection = 1;
    static constexpr int editorRowCount = 5;
    static constexpr int rowHeight = 44;
    static constexpr int headerHeight = 20;

    // The rows section 0 may show, in their order.
    enum class Row { Text, Animation, Cartoon, Autocrop, Logo };
    Q_ENUM(Row)

    // The photo editor as the result and option screens open it: the stickers, text, drawing
    // and meme tools, every tablet orientation.
    static void configureEditor();

    explicit EffectSettingsViewController(
        const QString &interfaceFile = QStringLiteral("EffectSettingsViewController"));
    ~EffectSettingsViewController() override;

    QString interfaceFile() const { return m_interfaceFile; }

    // Held weakly; it must be a QObject.
    void setDelegate(EffectSettingsViewControllerDelegate *delegate);
    platform::Image image() const { return m_image; }
    void setImage(const platform::Image &image) { m_image = image; }
    bool tooltipTapped() const { return m_tooltipTapped; }
    void setTooltipTapped(bool tapped) { m_tooltipTapped = tapped; }

    // The rows section 0 shows for the current template and animation state.
    QList<Row> mainRows();
    int numberOfRowInMainSection() { return int(mainRows().size()); }
    bool hasChanged() const { return m_hasChanged; }
    bool isProcessing() const { return m_processing; }

    platform::SectionedTableView *table() const { return m_table; }
    platform::Switch *swOnOff() const { return m_swOnOff; }
    platform::Switch *swAnimation() const { return m_swAnimation; }
    platform::Switch *swAutocrop() const { return m_swAutocrop; }
    platform::Switch *swCartoonize() const { return m_swCartoonize; }
    platform::TextField *txtText() const { return m_txtText; }
    std::shared_ptr<platform::BarButtonItem> applyButton() const { return m_applyButton; }
    std::shared_ptr<platform::BarButtonItem> backButton() const { return m_backButton; }

    // Bar actions.
    void apply();
    void cancel();
    // A switch flipped or the caption edited.
    void changeSettings(QObject *sender);
    void saveValues();
    // The request again, in place, before the editor opens on its result.
    void processImage();
    // A tap on a row.
    void selectRow(const platform::IndexPath &indexPath);

    void requestDoneState(qint32 state, ProcessImageManager *manager) override;
    void imageProcessingDone(const QByteArray &data, ProcessImageManager *manager) override;
    void requestFailedWithError(const QString &message, ProcessImageManager *manager) override;

    void photoEditorDidFinish(platform::PhotoEditorController *editor,
                              const platform::Image &image) override;
    void photoEditorDidCancel(platform::PhotoEditorController *editor) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Position { First, Middle, Last, Only };

    // The template's kind: takes text, animates, is a caricature.
    bool takesText();
    bool animates();
    bool isCaricature();
    // The editor section shows unless the result is to move.
    bool showsEditorSection();
    void fillControls();
    void placeTextField();
    void showOverlay();
    void hideKeyboard();
    void openEditor(const platform::Image &image);
    void openShareScreen(const platform::Image &edited);
    // Stops an in-place run that is under way.
    void stopProcessing();
    void dismiss();
    OffsetTableViewCell *cellFor(Row row);
    static QWidget *backgroundViewForState(Position position);
    static void labelForCell(OffsetTableViewCell *cell, const QString &key);

    int numberOfSections(platform::SectionedTableView *tableView) override;
    int numberOfRowsInSection(platform::SectionedTableView *tableView, int section) override;
    QWidget *cellForRowAtIndexPath(platform::SectionedTableView *tableView,
                                   const platform::IndexPath &indexPath) override;
    int heightForRowAtIndexPath(platform::SectionedTableView *tableView,
                                const platform::IndexPath &indexPath) override;
    int heightForHeaderInSection(platform::SectionedTableView *tableView, int section) override;

    QString m_interfaceFile;
    EffectSettingsViewControllerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    platform::Image m_image;
    bool m_tooltipTapped = false;
    bool m_animation = false;
    bool m_hasChanged = false;
    bool m_processing = false;
    // The row count of section 0 last given to the table.
    qint64 m_rows = 0;

    platform::SectionedTableView *m_table = nullptr;
    platform::Switch *m_swOnOff = nullptr;
    platform::Switch *m_swAnimation = nullptr;
    platform::Switch *m_swAutocrop = nullptr;
    platform::Switch *m_swCartoonize = nullptr;
    platform::TextField *m_txtText = nullptr;
    std::shared_ptr<platform::BarButtonItem> m_applyButton;
    std::shared_ptr<platform::BarButtonItem> m_backButton;
    // The rows' cells, kept for the screen's life: section 0 by row, then the editor rows.
    std::vector<std::unique_ptr<OffsetTableViewCell>> m_mainCells;
    std::vector<std::unique_ptr<OffsetTableViewCell>> m_editorCells;
};
