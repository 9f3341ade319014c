#pragma once

#include "Platform/UI/ViewController.h"

#include <QPointer>
#include <QString>

class QLabel;

namespace platform {
class ActivityIndicator;
}

// The loading overlay: a spinner and a caption in a dark panel at the middle of a clear view.
// Only ever shown inside a screen, over its whole view (BaseViewController::startLoading);
// never a screen of its own. The tablet gets a larger panel.
class LoadingViewController : public platform::ViewController {
    Q_OBJECT

public:
    LoadingViewController();
    ~LoadingViewController() override;

    // Null until the view has loaded.
    platform::ActivityIndicator *activityIndicator() const;
    QLabel *lblLoading() const;
    // The panel holding the spinner and the caption.
    QWidget *captionView() const { return m_captionView; }

    QString loadingText() const { return m_loadingText; }
    // Also the caption's text.
    void setLoadingText(const QString &text);
    // How far the panel sits below the middle of the view, in points.
    int captionViewOffset() const { return m_captionViewOffset; }
    void setCaptionViewOffset(int offset);

    // Start and stop the spinner.
    void startLoading();
    void stopLoading();

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutCaptionView();

    QPointer<platform::ActivityIndicator> m_activityIndicator;
    QPointer<QLabel> m_lblLoading;
    QPointer<QWidget> m_captionView;
    QString m_loadingText;
    int m_captionViewOffset = 0;
};
