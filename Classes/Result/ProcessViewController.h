#pragma once

#include "Catalogue/Image.h"
#include "Processing/ProcessImageManagerDelegate.h"
#include "Selection/ShareContent.h"
#include "Shell/BaseViewController.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>

class ProcessInfo;

// The screen shown while the processing service renders a result: one shared instance that
// the crop and result screens reset, hand the photos and the request, and push. Its first
// appearance after a reset starts the run on the shared processing client and shows the
// loading overlay with a text per stage and at most one promotion banner; the result puts
// the result screen in its place, a failure goes back to the photo screen with the message.
// What the client reports while the screen is off the navigation stack is dropped.
class ProcessViewController : public BaseViewController, public ProcessImageManagerDelegate {
    Q_OBJECT

public:
    static const QString analyticsName;
    static const QString interfaceFileName;
    // The banners' images.
    static const QString mirelleBannerImage;
    static const QString premiumBannerImage;
    // The banner's user-default counter, raised on every run.
    static const QString bannerCounterKey;
    static const QString initialProcessCountKey;
    static const QString resultsCountKey;
    static const QString premiumGroupName;
    // How far the other application's banner sits above the bottom edge.
    static constexpr int padBannerMargin = 100;
    static constexpr int phoneBannerMargin = 20;

    explicit ProcessViewController(const QString &interfaceFile = interfaceFileName);
    ~ProcessViewController() override;

    // The shared screen, made on first use.
    static std::shared_ptr<ProcessViewController> defaultController();

    // Whether a promotion with start `start` and repeat `repeat` is due on count `count`:
    // count - start is a whole multiple of a repeat of at least 1.
    static bool isPromotionDue(qint64 count, qint64 start, qint64 repeat);

    // Prepares a new run: cancels the client's run and forgets the last one's data and banner.
    void resetController();

    QList<Image> images() const { return m_images; }
    void setImages(const QList<Image> &images) { m_images = images; }
    std::shared_ptr<ProcessInfo> processInfo() const { return m_processInfo; }
    void setProcessInfo(std::shared_ptr<ProcessInfo> info) { m_processInfo = std::move(info); }
    QByteArray resultData() const { return m_resultData; }
    // -1 after a reset, 1 while the run is under way, 0 once it has ended.
    qint64 waitingResultsCount() const { return m_waitingResultsCount; }
    bool needProcess() const { return m_needProcess; }
    // The banners while they show; null otherwise.
    QPushButton *getFreeMirelleButton() const { return m_getFreeMirelleButton; }
    QPushButton *goExclusiveSectionButton() const { return m_goExclusiveSectionButton; }

    void requestDoneState(qint32 state, ProcessImageManager *manager) override;
    void imageProcessingDone(const QByteArray &data, ProcessImageManager *manager) override;
    void requestFailedWithError(const QString &message, ProcessImageManager *manager) override;

    // Puts the result screen in this screen's place with the run's result.
    void stopLoadingAndShowResults();
    // The premium banner's action: the premium group's templates, the run cancelled.
    void goExclusiveSection();

signals:
    // The other application's banner was tapped: its store sheet is to show.
    void storeSheetRequested();
    // The premium banner was tapped on the phone, the premium group made current: the group's
    // template grid is to show over the first screen of the stack.
    void groupScreenRequested(const QString &interfaceFile);
    // A result screen this screen made asks for a run of its photos with its changed request.
    void screenRequested(const QString &interfaceFile, const QList<Image> &images,
                         std::shared_ptr<ProcessInfo> processInfo);
    // A result screen this screen made asks for the save-and-share screen over it.
    void presentedScreenRequested(const QString &interfaceFile, const ShareContent &content);

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isInNavigationStack() const;
    void showPromotionBanner();
    QPushButton *addBanner(const QString &image, int bottomMargin);
    void layoutBanners();
    void removeBanners();
    bool hasPremiumGroup();

    QString m_interfaceFile;
    QList<Image> m_images;
    std::shared_ptr<ProcessInfo> m_processInfo;
    QByteArray m_resultData;
    qint64 m_waitingResultsCount = -1;
    bool m_needProcess = false;
    QPointer<QPushButton> m_getFreeMirelleButton;
    QPointer<QPushButton> m_goExclusiveSectionButton;
};
