#pragma once

#include "Platform/Services/StoreProductViewControllerDelegate.h"
#include "Shell/BaseViewController.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "Platform/UI/ImageView.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace platform {
class StoreProductViewController;
}

// The full-screen promotion of the maker's other application, in one of two variants drawn
// at random at each opening: a before-and-after picture, a description and two buttons. Get
// opens the other application when installed, else its store sheet; No thanks (or Escape) closes
// the screen. Opened from the home screen's promotion tile and after a save. Main thread.
class MirellePromoViewController : public BaseViewController,
                                   public platform::StoreProductViewControllerDelegate {
    Q_OBJECT

public:
    // Draws a random 32-bit number; tests set their own.
    using RandomSource = std::function<quint32()>;

    explicit MirellePromoViewController(
        const QString &interfaceFile = QStringLiteral("MirellePromoViewController~iphone"));
    ~MirellePromoViewController() override;

    static void setRandomSource(RandomSource source);

    QString interfaceFile() const { return m_interfaceFile; }
    bool postDownload() const { return m_postDownload; }
    void setPostDownload(bool postDownload) { m_postDownload = postDownload; }
    // 0 or 1, drawn when the view loads.
    unsigned bannerType() const { return m_bannerType; }
    // The picture's file name in the bundle.
    QString imageName() const { return m_imageName; }

    // The events of the variant and mode.
    QString acceptEvent() const;
    QString skipEvent() const;

    platform::ImageView *imageView() const { return m_imageView; }
    QLabel *beforeLabel() const { return m_beforeLabel; }
    QLabel *afterLabel() const { return m_adterLabel; }
    QLabel *descriptionLabel() const { return m_descriptionLabel; }
    QPushButton *goMirelleButton() const { return m_goMirelleButton; }
    QPushButton *declineButton() const { return m_declineButton; }
    platform::StoreProductViewController *storeSheet() const { return m_storeSheet.get(); }

    void goToMirelleAction();
    void declineAction();

    void productViewControllerDidFinish(platform::StoreProductViewController *controller) override;

signals:
    // The screen has been dismissed, by either button.
    void dismissed();

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutViews();
    void dismissScreen();
    // Escape declines, except while the store sheet is loading or over the screen.
    void setStoreSheet(std::shared_ptr<platform::StoreProductViewController> sheet);

    QString m_interfaceFile;
    bool m_postDownload = false;
    unsigned m_bannerType = 0;
    QString m_imageName;
    std::shared_ptr<platform::StoreProductViewController> m_storeSheet;

    QWidget *m_root = nullptr;
    platform::ImageView *m_imageView = nullptr;
    QLabel *m_beforeLabel = nullptr;
    QLabel *m_adterLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QPushButton *m_goMirelleButton = nullptr;
    QPushButton *m_declineButton = nullptr;
    QPointer<QShortcut> m_escape;
};
