#include "CameraJpeg.h"
#include "Catalogue/Template.h"
#include "Core/Bundle.h"
#include "Core/UserDefaults.h"
#include "EventLogFixture.h"
#include "Finger.h"
#include "Processing/ProcessInfo.h"
#include "Processing/ProcessInfoCartoon.h"
#include "Result/ResultViewController.h"
#include "Services/Reachability.h"
#include "Services/TWAnalitic.h"
#include "Shell/kelvoAppDelegate.h"
#include "UI/AlertView.h"
#include "UI/Animation.h"
#include "UI/Application.h"
#include "UI/ImageView.h"
#include "UI/NavigationController.h"
#include "UI/Window.h"
#include "UI/ZoomScrollView.h"
#include "Utilities/Utility.h"

#include <QBuffer>
#include <QDir>
#include <QtTest>

#include <memory>

using platform::AlertView;
using platform::Application;

namespace {

QByteArray jpeg(const QSize &size, quint32 seed = 1) {
    return CameraJpeg::encode(CameraJpeg::scene(size, 12, seed), 0, 92);
}

bool near(const QRectF &a, const QRectF &b) {
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1 &&
           std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
}

// The result screen as the processing screen leaves it: over a first screen in the window's
// navigation controller, with a current template, given the request, the photos and the data.
class Stage {
public:
    Stage()
        : delegate(platform::Bundle::main()),
          navigation(std::make_shared<platform::NavigationController>()) {
        Application::shared().setDelegate(&delegate);
        window.setRootViewController(navigation);
        window.resize(320, 568);
        navigation->setViewControllers({std::make_shared<platform::ViewController>()}, false);
        window.makeKeyAndVisible();
        useTemplate();
    }
    ~Stage() {
        for (AlertView *alert : AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0);
        Application::shared().setDelegate(nullptr);
    }

    void useTemplate(bool animated = false, bool text = false) {
        auto entry = std::make_shared<Template>();
        entry->setTitle(QStringLiteral("Cool Breeze"));
        entry->setGroup(QStringLiteral("collage"));
        entry->setTemplateId(7);
        entry->setSupportsAnimation(animated);
        entry->setIsText(text);
        delegate.setCurrentTemplate(entry);
    }

    bool show(const QByteArray &data, bool waterMark = false) {
        auto info = std::make_shared<ProcessInfo>();
        info->setWaterMark(waterMark);
        screen = std::make_shared<ResultViewController>();
        screen->setProcessInfo(info);
        screen->setImages({Image(QStringLiteral("photo-1.jpg"), QDateTime::currentDateTime())});
        screen->setResutData(data);
        navigation->setViewControllers({navigation->viewControllers().first(), screen}, false);
        return QTest::qWaitForWindowExposed(&window);
    }

    // The image view's frame in the scroll view's own coordinates.
    QRectF shownFrame() const {
        platform::ZoomScrollView *scroll = screen->scroll();
        return QRectF(scroll->zoomingViewFrame()).translated(-scroll->contentOffset());
    }

    kelvoAppDelegate delegate;
    platform::Window window;
    std::shared_ptr<platform::NavigationController> navigation;
    std::shared_ptr<ResultViewController> screen;
};

} // namespace

class TestResultScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { m_env.reset(); }
    void stillResultIsFittedAndCentred_data();
    void stillResultIsFittedAndCentred();
    void logoOnlyWhenAsked();
    void undecodableData();

private:
    std::unique_ptr<EventLogFixture> m_env;
};

void TestResultScreen::initTestCase() {
    platform::Reachability::setRealBackendsEnabled(false);
    platform::Animation::setInstant(true);
}

void TestResultScreen::init() {
    m_env = std::make_unique<EventLogFixture>();
    QVERIFY2(m_env->isReady(), qPrintable(m_env->errorString()));
}

void TestResultScreen::stillResultIsFittedAndCentred_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(800, 600);
    QTest::newRow("tall") << QSize(600, 1200);
    QTest::newRow("square") << QSize(500, 500);
}

void TestResultScreen::stillResultIsFittedAndCentred() {
    QFETCH(QSize, size);
    Stage stage;
    QVERIFY(stage.show(jpeg(size)));
    QCOMPARE(stage.screen->title(), QStringLiteral("Cool Breeze"));
    QVERIFY(stage.screen->imageView());
    QCOMPARE(stage.screen->frameCount(), 1);
    QVERIFY(stage.screen->gifData().isEmpty());
    QCOMPARE(stage.screen->imageView()->pixmap().size(), size);
    const QSizeF area = stage.screen->scroll()->size();
    QVERIFY(!area.isEmpty());
    const double r = double(size.width()) / size.height();
    const QSizeF fitted = r > area.width() / area.height()
                              ? QSizeF(area.width(), area.width() / r)
                              : QSizeF(area.height() * r, area.height());
    const QRectF expected(
        QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2),
        fitted);
    QTRY_VERIFY2(near(stage.shownFrame(), expected),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(stage.shownFrame().x())
                                .arg(stage.shownFrame().y())
                                .arg(stage.shownFrame().width())
                                .arg(stage.shownFrame().height())));
    QCOMPARE(stage.screen->scroll()->zoomScale(), 1.0);
    QCOMPARE(stage.screen->scroll()->maximumZoomScale(), 3.0);
}

void TestResultScreen::logoOnlyWhenAsked() {
    Stage stage;
    const QByteArray data = jpeg({1200, 900}, 3);
    QVERIFY(stage.show(data, true));
    const platform::Image decoded = platform::Image::fromData(data);
    QCOMPARE(stage.screen->originalImage().displayedPixels(), decoded.displayedPixels());
    QCOMPARE(stage.screen->resultImage().displayedPixels(),
             Utility::addLogoToImage(decoded).displayedPixels());
    QVERIFY(stage.screen->resultImage().displayedPixels() != decoded.displayedPixels());
    QCOMPARE(stage.screen->imageView()->pixmap().toImage(),
             stage.screen->resultImage().pixmap().toImage());

    // Without the flag the screen shows the result as it came.
    QVERIFY(stage.show(data, false));
    QCOMPARE(stage.screen->resultImage().displayedPixels(), decoded.displayedPixels());
}

void TestResultScreen::undecodableData() {
    QVERIFY(ResultViewController::canShowResultData(jpeg({64, 48})));
    QVERIFY(!ResultViewController::canShowResultData(QByteArray("<html>not an image</html>")));
    QVERIFY(!ResultViewController::canShowResultData({}));
    QVERIFY(!ResultViewController::canShowResultData(jpeg({64, 48}).left(40)));
    // Handed bad data anyway, the screen opens empty and stays whole.
    Stage stage;
    QVERIFY(stage.show(QByteArray("garbage")));
    QCOMPARE(stage.screen->frameCount(), 0);
    QVERIFY(stage.screen->originalImage().isNull());
}

QTEST_MAIN(TestResultScreen)
#include "tst_resultscreen.moc"
