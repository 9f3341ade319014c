/*
 * Drives the whole photo editor through its screens in a shown window. A Caller view controller
 * presents a PhotoEditorController, and tools are applied either directly or through taps, keys
 * and finger drags on the editor's view. On Done the Caller dismisses the editor and asks it for a
 * full-size render of the original image. That completion may come on a worker thread, so it is
 * recorded in a shared RenderOutcome under a mutex and the tests poll its call count. Rendered
 * pixels are checked against the generated photo with Probes, and init and cleanup reset the
 * idiom, orientation and the editor customization, which carries over between editors.
 */
#include "CameraJpeg.h"
#include "PhotoScene.h"
#include "TestHome.h"

#include "Finger.h"
#include "Platform/Components/PhotoEditor/BrushStroke.h"
#include "Platform/Components/PhotoEditor/PhotoEditCanvas.h"
#include "Platform/Components/PhotoEditor/PhotoEditPanel.h"
#include "Platform/Components/PhotoEditor/PhotoEditStrip.h"
#include "Platform/Components/PhotoEditor/PhotoEditTools.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Components/PhotoEditor/PhotoEditorControllerDelegate.h"
#include "Platform/Components/PhotoEditor/PhotoEditorCustomization.h"
#include "Platform/Components/PhotoEditor/PhotoEditorView.h"
#include "Platform/Core/Device.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <QLineEdit>
#include <QMutex>
#include <QPainter>
#include <QSlider>
#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <memory>

using platform::Application;
using platform::BrushStroke;
using platform::Device;
using platform::Image;
using platform::PhotoEditorController;
using platform::PhotoEditorCustomization;
using Orientation = platform::Application::Orientation;

namespace {

// What a check says of an area of the render, against the same area of the photo.
enum class Check {
    // The exact threshold of each check lives in failedProbe; Same, for one, tolerates a mean
    // difference of 1.5 levels per channel.
    Same,     // left as it was
    Grey,     // every pixel without colour
    Near,     // its mean near a colour
    Shows,    // at least a twentieth of its pixels near a colour
    Smoother, // much less varied
    Darker,   // darker on average
    Brighter, // brighter on average
    Warmer,   // more red and less blue
    Paler,    // much less colourful
    Spread    // from near black to near white
};

// colour is read only by Near and Shows; every other check ignores it.
struct Probe {
    QRectF area; // fractions of the image
    Check check;
    QRgb colour = 0;
};

} // namespace

// Lets QFETCH carry a probe list as a test data column; the macro has to sit outside any
// namespace, so it stands between the two anonymous blocks.
Q_DECLARE_METATYPE(QList<Probe>)

namespace {

// Scales the fractional area to pixels, widens it to whole pixels and clips it to the image; area
// (0.4975, 0, 0.0025, 1) on 1200x900 gives the three columns 597 to 599, just left of x 600.
QRect pixelsOf(const QRectF &area, const QSize &size) {
    return QRectF(area.left() * size.width(), area.top() * size.height(),
                  area.width() * size.width(), area.height() * size.height())
        .toAlignedRect()
        .intersected(QRect(QPoint(0, 0), size));
}

// Per-pixel means of each channel, of luminance and of chroma (largest minus smallest channel),
// the luminance standard deviation, and the lowest and highest luminance seen, truncated to whole
// levels. minimum and maximum start at the opposite ends so the first pixel replaces both.
struct AreaStats {
    double red = 0, green = 0, blue = 0, luminance = 0, deviation = 0, chroma = 0;
    int minimum = 255, maximum = 0;
};

AreaStats statsOf(const QImage &image, const QRect &area) {
    AreaStats stats;
    double squares = 0;
    qint64 count = 0;
    // QRect's bottom and right are inclusive, hence the <= bounds.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Luminance uses the BT.601 weights 0.299, 0.587 and 0.114.
            const double lum = 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p);
            stats.red += qRed(p), stats.green += qGreen(p), stats.blue += qBlue(p);
            stats.luminance += lum;
            squares += lum * lum;
            stats.chroma +=
                std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            stats.minimum = std::min(stats.minimum, int(lum));
            stats.maximum = std::max(stats.maximum, int(lum));
            ++count;
        }
    }
    for (double *value : {&stats.red, &stats.green, &stats.blue, &stats.luminance, &stats.chroma})
        *value /= double(count);
    // Variance is the mean of squares minus the square of the mean; the max with zero keeps
    // rounding from putting a tiny negative under the root, as can happen on a uniform area.
    stats.deviation = std::sqrt(std::max(0.0, squares / count - stats.luminance * stats.luminance));
    return stats;
}

// Mean absolute difference per channel over the area; one pixel off by 30 in every channel in a
// 10x10 area gives 90 / 300 = 0.3.
double meanDifference(const QImage &a, const QImage &b, const QRect &area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * area.width() * area.height());
}

// Why a probe does not hold, or empty when it does.
QString failedProbe(const Probe &probe, const QImage &render, const QImage &photo) {
    // The area is measured on the render and the same pixels are read in the photo, so probes only
    // make sense when the render keeps the photo's size, which toolsChangeThePhoto checks first.
    const QRect area = pixelsOf(probe.area, render.size());
    const AreaStats after = statsOf(render, area);
    const AreaStats before = statsOf(photo, area);
    // Failure messages give the check as its enumerator number, then the pixel rectangle and the
    // measured values.
    auto say = [&](const QString &what) {
        return QStringLiteral("%1 at (%2,%3 %4x%5): %6")
            .arg(int(probe.check))
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height())
            .arg(what);
    };
    switch (probe.check) {
    case Check::Same: {
        const double difference = meanDifference(render, photo, area);
        return difference <= 1.5 ? QString() : say(QStringLiteral("changed by %1").arg(difference));
    }
    case Check::Grey:
        // Grey fails at the first pixel whose channels spread by more than 2 levels and reports
        // that pixel's colour.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = render.pixel(x, y);
                if (std::max({qRed(p), qGreen(p), qBlue(p)}) -
                        std::min({qRed(p), qGreen(p), qBlue(p)}) >
                    2)
                    return say(QStringLiteral("colour %1").arg(QColor(p).name()));
            }
        }
        return {};
    case Check::Near: {
        const QRgb mean = qRgb(int(after.red), int(after.green), int(after.blue));
        // Near compares the area's mean colour, not each pixel, with tolerance 30.
        return CameraJpeg::near(mean, probe.colour, 30)
                   ? QString()
                   : say(QStringLiteral("mean %1").arg(QColor(mean).name()));
    }
    case Check::Shows: {
        // Shows counts pixels within tolerance 40 and passes when at least one in twenty matches:
        // a 100x100 area needs 500 hits.
        qint64 hits = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                hits += CameraJpeg::near(render.pixel(x, y), probe.colour, 40);
        }
        return hits * 20 >= qint64(area.width()) * area.height()
                   ? QString()
                   : say(QStringLiteral("%1 pixels near %2")
                             .arg(hits)
                             .arg(QColor(probe.colour).name()));
    }
    case Check::Smoother:
        // Smoother needs the luminance deviation to fall below a third of the photo's; from 120 it
        // must drop under 40.
        return after.deviation * 3 < before.deviation ? QString()
                                                      : say(QStringLiteral("deviation %1 from %2")
                                                                .arg(after.deviation)
                                                                .arg(before.deviation));
    case Check::Darker:
        // Darker and Brighter need the mean luminance to move by more than 8 levels.
        return after.luminance < before.luminance - 8 ? QString()
                                                      : say(QStringLiteral("luminance %1 from %2")
                                                                .arg(after.luminance)
                                                                .arg(before.luminance));
    case Check::Brighter:
        return after.luminance > before.luminance + 8 ? QString()
                                                      : say(QStringLiteral("luminance %1 from %2")
                                                                .arg(after.luminance)
                                                                .arg(before.luminance));
    case Check::Warmer:
        // Warmer needs both at once: mean red up and mean blue down by more than 10 levels each.
        return after.red > before.red + 10 && after.blue < before.blue - 10
                   ? QString()
                   : say(QStringLiteral("red %1 from %2, blue %3 from %4")
                             .arg(after.red)
                             .arg(before.red)
                             .arg(after.blue)
                             .arg(before.blue));
    case Check::Paler:
        // Paler needs the mean chroma below half the photo's.
        return after.chroma * 2 < before.chroma
                   ? QString()
                   : say(QStringLiteral("chroma %1 from %2").arg(after.chroma).arg(before.chroma));
    case Check::Spread:
        // Spread looks at the render only: its darkest luminance must be at most 20 and its
        // brightest at least 235.
        return after.minimum <= 20 && after.maximum >= 235
                   ? QString()
                   : say(QStringLiteral("from %1 to %2").arg(after.minimum).arg(after.maximum));
    }
    return {};
}

// Every generated photo is 1200x900, so a fraction maps to the same pixel in each: 0.5 is x 600 or
// y 450.
const QSize photoSize(1200, 900);

// The photos the tools are tried on, each made to show one tool's work.
QImage photo(const QString &name) {
    QImage image(photoSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor skin(220, 180, 150);
    if (name == QLatin1String("flat")) {
        // Low contrast: every level between 100 and 150.
        QLinearGradient gradient(0, 0, photoSize.width(), 0);
        gradient.setColorAt(0, QColor(100, 104, 110));
        gradient.setColorAt(1, QColor(150, 146, 140));
        painter.fillRect(image.rect(), gradient);
    } else if (name == QLatin1String("checks")) {
        image.fill(Qt::white);
        painter.setBrush(Qt::black);
        for (int y = 0; y < photoSize.height(); y += 12) {
            for (int x = (y / 12) % 2 * 12; x < photoSize.width(); x += 24)
                painter.drawRect(x, y, 12, 12);
        }
    } else if (name == QLatin1String("edge")) {
        image.fill(QColor(80, 80, 80));
        painter.fillRect(QRect(photoSize.width() / 2, 0, photoSize.width() / 2, photoSize.height()),
                         QColor(170, 170, 170));
    } else if (name == QLatin1String("eyes")) {
        image.fill(skin);
        painter.setBrush(QColor(200, 30, 30));
        painter.drawEllipse(QPointF(360, 450), 60, 60);
        painter.drawEllipse(QPointF(840, 450), 60, 60);
    } else if (name == QLatin1String("teeth")) {
        image.fill(QColor(170, 60, 70));
        painter.fillRect(QRect(420, 400, 360, 100), QColor(225, 205, 140));
    } else if (name == QLatin1String("spot")) {
        image.fill(skin);
        painter.setBrush(QColor(90, 60, 50));
        painter.drawEllipse(QPointF(600, 450), 16, 16);
    } else if (name == QLatin1String("stripes")) {
        const QList<QColor> colours = {QColor(220, 40, 40), QColor(40, 180, 60),
                                       QColor(40, 80, 220), QColor(240, 200, 30)};
        for (int i = 0; i < 8; ++i)
            painter.fillRect(QRect(i * 150, 0, 150, photoSize.height()), colours[i % 4]);
    } else if (name == QLatin1String("marks")) {
        painter.end();
        return CameraJpeg::scene(photoSize, 0);
    } else {
        // Any other name, such as "scene", gives the landscape.
        painter.end();
        return PhotoScene::landscape(photoSize);
    }
    return image;
}

// One brush stroke in the one-element list form the strokes parameter takes; the default colour is
// an invalid QColor.
QVariant strokes(const QList<QPointF> &points, qreal radius, const QColor &colour = {}) {
    return QVariantList{BrushStroke(points, radius, colour).toVariant()};
}

// What the render's completion brought, from whichever thread it came on.
struct RenderOutcome {
    // Guards every field, since the completion writes them on a worker thread while the test reads
    // them on the main thread.
    QMutex mutex;
    // Counts completions; tests wait for it to reach one and then check it stays there.
    int calls = 0;
    Image image;
    QString error;
    // The thread the completion ran on, compared with the main thread.
    QThread *thread = nullptr;
    // Set by a block posted to the main queue; in renderOutlivesItsCaller it records instead
    // whether the watched caller still existed.
    bool handledOnMain = false;

    // Reads calls under the lock, so QTRY loops can poll it from the main thread.
    int callCount() {
        const QMutexLocker lock(&mutex);
        return calls;
    }
};

// The screen that opens the editor and does what the application's screens do with its
// reports: dismiss it, animated, and after Done ask for the full-size render.
class Caller : public platform::ViewController, public platform::PhotoEditorControllerDelegate {
public:
    // Kept so that after Done the full-size render is asked for on the very image the editor was
    // opened on.
    Image original;
    // Counts of Done and Cancel reports, so tests can expect exactly one of each kind.
    int finished = 0;
    int cancelled = 0;
    // The image handed over with Done, which toolsChangeThePhoto compares with the preview.
    Image doneImage;
    // Held by shared pointer and captured by the completion, so the record outlives the Caller if
    // the render ends after it.
    std::shared_ptr<RenderOutcome> outcome = std::make_shared<RenderOutcome>();

    // Returns null, after a warning carrying the error, when no editor can be made; otherwise it
    // becomes the delegate before presenting, so every report from the screen reaches it.
    std::shared_ptr<PhotoEditorController> open(const Image &image) {
        original = image;
        QString error;
        auto editor = PhotoEditorController::create(image, &error);
        if (!editor) {
            qWarning("%s", qPrintable(error));
            return nullptr;
        }
        editor->setDelegate(this);
        presentViewController(editor, true);
        return editor;
    }

    void photoEditorDidFinish(PhotoEditorController *editor, const Image &image) override {
        ++finished;
        doneImage = image;
        // The render is asked for in the dismissal's completion, so it starts only once the editor
        // is gone, which completionComesOnceOnAWorkerThread checks.
        editor->dismissViewController(true, [this, editor, outcome = outcome] {
            editor->renderFullSize(original,
                                   [outcome](const Image &rendered, const QString &error) {
                                       {
                                           const QMutexLocker lock(&outcome->mutex);
                                           ++outcome->calls;
                                           outcome->image = rendered;
                                           outcome->error = error;
                                           outcome->thread = QThread::currentThread();
                                       }
                                       // Screen work goes to the main thread, as the callers do it.
                                       platform::MainQueue::async([outcome] {
                                           const QMutexLocker lock(&outcome->mutex);
                                           outcome->handledOnMain = true;
                                       });
                                   });
        });
    }

    // Cancel only dismisses; no render is asked for.
    void photoEditorDidCancel(PhotoEditorController *editor) override {
        ++cancelled;
        editor->dismissViewController(true);
    }
};

// A shown window whose root screen is the caller.
struct Stage {
    // Makes the caller the root screen and shows the window; tests wait on shown() before tapping,
    // since taps go through the window's handle.
    Stage() : caller(std::make_shared<Caller>()) {
        window.setRootViewController(caller);
        window.makeKeyAndVisible();
    }
    // Waits until the window system has exposed the window, returning false on timeout.
    bool shown() { return QTest::qWaitForWindowExposed(&window); }

    platform::Window window;
    std::shared_ptr<Caller> caller;
};

// Clicks the widget's centre through its top-level window's handle, so the click goes through
// normal delivery to whatever is under that point.
void tap(QWidget *widget) {
    QWidget *window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                      widget->mapTo(window, widget->rect().center()));
}

// Taps an item of a strip, scrolled into view first as a user would.
void tapItem(platform::PhotoEditStrip *strip, const QString &key) {
    platform::PhotoEditStripItem *item = strip->item(key);
    QVERIFY2(item, qPrintable(key));
    // Scrolled without animation, so the item is in view when the click lands.
    strip->scrollRectToVisible(item->geometry(), false);
    tap(item);
}

// Strip items are keyed "tool-" plus the tool key; mid(5) drops those five characters, so
// "tool-crop" gives "crop".
QStringList stripKeys(PhotoEditorController *editor) {
    QStringList keys;
    for (platform::PhotoEditStripItem *item : editor->editorView()->toolStrip()->items())
        keys.append(item->key().mid(5));
    return keys;
}

} // namespace

class PhotoEditorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toolsChangeThePhoto_data();
    void toolsChangeThePhoto();
    void turnsAndCrops_data();
    void turnsAndCrops();
    void cameraPhotoKeepsItsFullSize();
    void completionComesOnceOnAWorkerThread();
    void toolOrderCarriesOver();
    void orientationsCarryOver();
    void refusedSettings();
    void cancelLeavesTheImageAlone_data();
    void cancelLeavesTheImageAlone();
    void badImagesOpenNothing();
    void renderErrors();
    void renderOutlivesItsCaller();
    void editorWithoutDelegateClosesItself();
    void panelsDriveThePreview();
    void fingerOnThePhoto();

private:
    // Made fresh in init and destroyed in cleanup once pending work has drained.
    std::unique_ptr<TestHome> m_home;
};

void PhotoEditorTest::initTestCase() {
    // Presenting and dismissing finish within the call that starts them; the Escape row of
    // cancelLeavesTheImageAlone turns this off for itself.
    platform::Animation::setInstant(true);
}

void PhotoEditorTest::init() {
    m_home = std::make_unique<TestHome>();
    // Customization is global and carries over between editors, so every test starts as a phone in
    // portrait with all tools in registry order and all four orientations.
    Device::setIdiom(Device::Idiom::Phone);
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
    QVERIFY(PhotoEditorCustomization::setToolOrder(platform::PhotoEditTools::keys()));
    QVERIFY(PhotoEditorCustomization::setSupportedOrientations(
        {Orientation::Portrait, Orientation::PortraitUpsideDown, Orientation::LandscapeLeft,
         Orientation::LandscapeRight}));
}

void PhotoEditorTest::cleanup() {
    // Waits for renders still running in the global pool, so none completes during the next test.
    QThreadPool::globalInstance()->waitForDone();
    // Dismissed screens are let go on the next turn of the main loop.
    QCoreApplication::processEvents();
    // Reset again before the home goes, since tests change idiom and orientation.
    Device::setIdiom(Device::Idiom::Phone);
    Application::shared().setStatusBarOrientation(Orientation::Portrait);
    m_home.reset();
}

// Each row names a photo, a tool with its values, and probes comparing the full-size render with
// that photo.
void PhotoEditorTest::toolsChangeThePhoto_data() {
    QTest::addColumn<QString>("photo");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QList<Probe>>("probes");
    const QRectF whole(0, 0, 1, 1);
    // A tenth of the image around its centre, inside every centred focus area.
    const QRectF middle(0.45, 0.45, 0.1, 0.1);

    QTest::newRow("enhance stretches the levels")
        << "flat"
        << "enhance" << QVariantMap{{"strength", 100}} << QList<Probe>{{whole, Check::Spread}};
    // The middle stays exact while the corners blur enough for their deviation to drop below a
    // third.
    QTest::newRow("focus blurs outside the sharp area")
        << "checks"
        << "focus" << QVariantMap{{"x", 0.5}, {"y", 0.5}, {"size", 30}, {"blur", 80}}
        << QList<Probe>{{middle, Check::Same},
                        {{0, 0, 0.15, 0.15}, Check::Smoother},
                        {{0.85, 0.85, 0.15, 0.15}, Check::Smoother}};
    // The probe band from 0.28 to 0.32 lies around the sharp band at y 0.3; the lower part blurs.
    QTest::newRow("linear focus keeps a band")
        << "checks"
        << "focus" << QVariantMap{{"shape", "linear"}, {"y", 0.3}, {"size", 20}, {"blur", 80}}
        << QList<Probe>{{{0, 0.28, 1, 0.04}, Check::Same}, {{0, 0.8, 1, 0.15}, Check::Smoother}};
    QTest::newRow("saturation down makes grey")
        << "stripes"
        << "color" << QVariantMap{{"saturation", -100}} << QList<Probe>{{whole, Check::Grey}};
    QTest::newRow("warmth up warms")
        << "scene"
        << "color" << QVariantMap{{"warmth", 100}} << QList<Probe>{{whole, Check::Warmer}};
    QTest::newRow("brightness up brightens")
        << "scene"
        << "lighting" << QVariantMap{{"brightness", 60}} << QList<Probe>{{whole, Check::Brighter}};
    // Contrast pushes the 80 side down and the 170 side up.
    QTest::newRow("contrast parts dark and light")
        << "edge"
        << "lighting" << QVariantMap{{"contrast", 80}}
        << QList<Probe>{{{0, 0, 0.5, 1}, Check::Darker}, {{0.5, 0, 0.5, 1}, Check::Brighter}};
    QTest::newRow("shadows lift the dark side") << "edge"
                                                << "lighting" << QVariantMap{{"shadows", 100}}
                                                << QList<Probe>{{{0, 0, 0.5, 1}, Check::Brighter}};
    // The probes are the three pixel columns either side of x 600: the dark side darkens and the
    // light side brightens next to the edge, while far from it nothing changes.
    QTest::newRow("sharpness deepens the edge")
        << "edge"
        << "sharpness" << QVariantMap{{"amount", 100}}
        << QList<Probe>{{{0.4975, 0, 0.0025, 1}, Check::Darker},
                        {{0.5, 0, 0.0025, 1}, Check::Brighter},
                        {{0, 0, 0.3, 1}, Check::Same}};
    // The stroke runs from x 0.05 to 0.3 at y 0.5; the kept probe lies along it and the grey
    // probes lie well away from it.
    QTest::newRow("splash keeps the painted colour")
        << "stripes"
        << "splash" << QVariantMap{{"strokes", strokes({{0.05, 0.5}, {0.3, 0.5}}, 0.08)}}
        << QList<Probe>{{{0.08, 0.46, 0.2, 0.08}, Check::Same},
                        {{0.45, 0, 0.55, 1}, Check::Grey},
                        {{0, 0, 1, 0.3}, Check::Grey}};
    // Only the eye at x 0.3 is touched; its centre must end near dark grey while the eye at 0.7
    // and a corner stay as they were.
    QTest::newRow("redeye darkens the touched eye")
        << "eyes"
        << "redeye" << QVariantMap{{"strokes", strokes({{0.3, 0.5}}, 0.09)}}
        << QList<Probe>{{{0.28, 0.48, 0.04, 0.04}, Check::Near, qRgb(30, 30, 30)},
                        {{0.68, 0.48, 0.04, 0.04}, Check::Same},
                        {{0.02, 0.02, 0.2, 0.2}, Check::Same}};
    QTest::newRow("whiten pales the teeth")
        << "teeth"
        << "whiten" << QVariantMap{{"strokes", strokes({{0.4, 0.5}, {0.6, 0.5}}, 0.06)}}
        << QList<Probe>{{{0.42, 0.47, 0.16, 0.06}, Check::Paler},
                        {{0.42, 0.47, 0.16, 0.06}, Check::Brighter},
                        {{0, 0, 0.25, 0.25}, Check::Same}};
    QTest::newRow("blemish hides the spot")
        << "spot"
        << "blemish" << QVariantMap{{"strokes", strokes({{0.5, 0.5}}, 0.04)}}
        << QList<Probe>{{{0.495, 0.495, 0.01, 0.01}, Check::Near, qRgb(220, 180, 150)},
                        {{0, 0, 0.3, 0.3}, Check::Same}};
    // The probe sits at the sticker's position, 0.25 by 0.25, and must average near the colour
    // given.
    QTest::newRow("sticker sits where it was put")
        << "scene"
        << "stickers" << QVariantMap{{"sticker", "star"}, {"x", 0.25}, {"y", 0.25}, {"size", 30}}
        << QList<Probe>{{{0.24, 0.25, 0.02, 0.02}, Check::Near, qRgb(0xff, 0xd2, 0x3f)},
                        {{0.6, 0.6, 0.4, 0.4}, Check::Same}};
    // Glyphs cover only part of their area, so Shows asks for one pixel in twenty in the text's
    // colour rather than a mean.
    QTest::newRow("text in its colour")
        << "flat"
        << "text" << QVariantMap{{"text", "HELLO"}, {"colour", "#e53935"}, {"size", 25}, {"y", 0.6}}
        << QList<Probe>{{{0.25, 0.5, 0.5, 0.2}, Check::Shows, qRgb(0xe5, 0x39, 0x35)},
                        {{0, 0, 1, 0.35}, Check::Same}};
    QTest::newRow("drawn line")
        << "scene"
        << "draw"
        << QVariantMap{{"strokes", strokes({{0.1, 0.5}, {0.9, 0.5}}, 0.02, QColor(0x43a047))}}
        << QList<Probe>{{{0.15, 0.495, 0.7, 0.01}, Check::Near, qRgb(0x43, 0xa0, 0x47)},
                        {{0, 0, 1, 0.4}, Check::Same}};
    // The caption band must show both white and black pixels, while the lower 80 percent stays as
    // it was.
    QTest::newRow("meme caption in the top band")
        << "scene"
        << "meme" << QVariantMap{{"top", "when the build passes"}}
        << QList<Probe>{{{0.05, 0.03, 0.9, 0.11}, Check::Shows, qRgb(255, 255, 255)},
                        {{0.05, 0.03, 0.9, 0.11}, Check::Shows, qRgb(0, 0, 0)},
                        {{0, 0.2, 1, 0.8}, Check::Same}};
}

void PhotoEditorTest::toolsChangeThePhoto() {
    QFETCH(QString, photo);
    QFETCH(QString, tool);
    QFETCH(QVariantMap, values);
    QFETCH(QList<Probe>, probes);

    Stage stage;
    QVERIFY(stage.shown());
    const QImage pixels = ::photo(photo);
    // Opened through the caller, so Done is reported to it and the full-size render follows.
    const auto editor = stage.caller->open(Image(pixels));
    QVERIFY(editor);
    QVERIFY(editor->isAppeared());
    QString error;
    QVERIFY2(editor->applyTool(tool, values, &error), qPrintable(error));
    QCOMPARE(editor->edits().size(), 1);

    tap(editor->editorView()->doneButton());
    // Done is reported during the tap, but the render completes later and possibly on another
    // thread, so its call count is polled for up to 30 seconds.
    QCOMPARE(stage.caller->finished, 1);
    QTRY_COMPARE_WITH_TIMEOUT(stage.caller->outcome->callCount(), 1, 30000);
    const Image rendered = stage.caller->outcome->image;
    QVERIFY2(!rendered.isNull(), qPrintable(stage.caller->outcome->error));
    // The render keeps the photo's 1200x900 size, which the probes rely on.
    QCOMPARE(rendered.pixels().size(), photoSize);
    const QImage render = rendered.pixels().convertToFormat(QImage::Format_RGB32);
    for (const Probe &probe : std::as_const(probes)) {
        const QString failure = failedProbe(probe, render, pixels);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // Done handed over what the screen showed, which the render replays at full size.
    const QImage seen = stage.caller->doneImage.pixels();
    // Done's image equals the preview and is narrower than the photo, so the editor previews a
    // reduced copy.
    QCOMPARE(seen, editor->previewImage());
    QVERIFY(seen.width() < photoSize.width());
    const QImage shrunk =
        render.scaled(seen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double difference =
        meanDifference(shrunk, seen.convertToFormat(QImage::Format_RGB32), seen.rect());
    // The shrunk render may differ from what was seen by less than 3 levels per channel on
    // average.
    QVERIFY2(difference < 3.0, qPrintable(QString::number(difference)));
}

// Each row gives the expected render size of the 1200x900 marks photo and where its top-left mark
// lands; -1 means the mark is not looked for.
void PhotoEditorTest::turnsAndCrops_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QSize>("size");
    // Where the photo's red top-left mark ends up, as a fraction of the result.
    QTest::addColumn<QPointF>("redMark");

    // A quarter turn gives 900x1200 and carries the top-left corner to the top right, hence 0.9,
    // 0.1.
    QTest::newRow("quarter turn") << "orientation" << QVariantMap{{"turns", 1}} << QSize(900, 1200)
                                  << QPointF(0.9, 0.1);
    QTest::newRow("half turn") << "orientation" << QVariantMap{{"turns", 2}} << QSize(1200, 900)
                               << QPointF(0.9, 0.9);
    QTest::newRow("mirror") << "orientation" << QVariantMap{{"flipHorizontal", true}}
                            << QSize(1200, 900) << QPointF(0.9, 0.1);
    QTest::newRow("flip") << "orientation" << QVariantMap{{"flipVertical", true}}
                          << QSize(1200, 900) << QPointF(0.1, 0.9);
    // 1:1 gives 900x900, 16:9 at full width gives 1200x675, and 3:4 at full height gives 675x900.
    QTest::newRow("square") << "crop" << QVariantMap{{"aspect", "1:1"}} << QSize(900, 900)
                            << QPointF(-1, -1);
    QTest::newRow("wide") << "crop" << QVariantMap{{"aspect", "16:9"}} << QSize(1200, 675)
                          << QPointF(0.05, 0.05);
    QTest::newRow("tall") << "crop" << QVariantMap{{"aspect", "3:4"}} << QSize(675, 900)
                          << QPointF(-1, -1);
    // Left and top 0 with half width and height take the top-left 600x450 quarter.
    QTest::newRow("free frame")
        << "crop" << QVariantMap{{"left", 0.0}, {"top", 0.0}, {"width", 0.5}, {"height", 0.5}}
        << QSize(600, 450) << QPointF(0.2, 0.2);
}

void PhotoEditorTest::turnsAndCrops() {
    QFETCH(QString, tool);
    QFETCH(QVariantMap, values);
    QFETCH(QSize, size);
    QFETCH(QPointF, redMark);

    Stage stage;
    QVERIFY(stage.shown());
    const QImage pixels = photo(QStringLiteral("marks"));
    const auto editor = stage.caller->open(Image(pixels));
    QVERIFY(editor);
    QString error;
    QVERIFY2(editor->applyTool(tool, values, &error), qPrintable(error));
    tap(editor->editorView()->doneButton());
    QTRY_COMPARE_WITH_TIMEOUT(stage.caller->outcome->callCount(), 1, 30000);
    const QImage render = stage.caller->outcome->image.pixels();
    QCOMPARE(render.size(), size);
    if (redMark.x() >= 0) {
        // For the quarter turn this samples (0.9 * 900, 0.1 * 1200) = (810, 120).
        const QPoint at(int(redMark.x() * size.width()), int(redMark.y() * size.height()));
        QVERIFY2(CameraJpeg::near(render.pixel(at), CameraJpeg::topLeftMark),
                 qPrintable(QColor(render.pixel(at)).name()));
    }
    // The preview took the same shape.
    const QSize seen = editor->previewImage().size();
    // The preview's aspect must match the render's within 0.01, e.g. 900 / 1200 = 0.75 for the
    // quarter turn.
    QVERIFY(std::abs(double(seen.width()) / seen.height() - double(size.width()) / size.height()) <
            0.01);
    // Only the free frame has exact pixel edges to compare against the photo.
    if (tool == QLatin1String("crop") && values.contains(QStringLiteral("width"))) {
        // A free frame is exactly the photo's pixels there.
        QCOMPARE(render.convertToFormat(QImage::Format_RGB32),
                 pixels.copy(0, 0, 600, 450).convertToFormat(QImage::Format_RGB32));
    }
}

void PhotoEditorTest::cameraPhotoKeepsItsFullSize() {
    // 12 MP, stored sideways as a camera does, its EXIF orientation turning it upright.
    const QImage upright = CameraJpeg::scene(QSize(3024, 4032), 6);
    QString error;
    const Image camera = Image::fromData(CameraJpeg::encode(upright, 6, 90), &error);
    QVERIFY2(!camera.isNull(), qPrintable(error));
    // The stored pixels lie sideways at 4032x3024 while size() reports the upright 3024x4032.
    QCOMPARE(camera.pixels().size(), QSize(4032, 3024));
    QCOMPARE(camera.size(), QSizeF(3024, 4032));

    Stage stage;
    QVERIFY(stage.shown());
    const auto editor = stage.caller->open(camera);
    QVERIFY(editor);
    // The editor works on a screen-sized copy, upright.
    QVERIFY(std::max(editor->previewImage().width(), editor->previewImage().height()) <= 1200);
    QVERIFY(CameraJpeg::isUpright(editor->previewImage()));
    QVERIFY(editor->applyTool(QStringLiteral("lighting"), {{"contrast", 20}}, &error));
    QVERIFY(editor->applyTool(QStringLiteral("stickers"),
                              {{"sticker", "heart"}, {"x", 0.5}, {"y", 0.5}}, &error));
    tap(editor->editorView()->doneButton());
    // Twelve megapixels take longer, so the wait is up to 60 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(stage.caller->outcome->callCount(), 1, 60000);
    const Image rendered = stage.caller->outcome->image;
    QVERIFY2(!rendered.isNull(), qPrintable(stage.caller->outcome->error));
    // The render comes back at the full upright size with orientation Up, the turn now in the
    // pixels themselves.
    QCOMPARE(rendered.pixels().size(), QSize(3024, 4032));
    QCOMPARE(rendered.orientation(), Image::Up);
    QVERIFY(CameraJpeg::isUpright(rendered.pixels()));
    // The heart is in the middle of the full-size photo.
    QVERIFY(CameraJpeg::near(rendered.pixels().pixel(1512, 2100), qRgb(0xe5, 0x39, 0x50)));
}

void PhotoEditorTest::completionComesOnceOnAWorkerThread() {
    Stage stage;
    QVERIFY(stage.shown());
    const auto editor = stage.caller->open(Image(photo(QStringLiteral("scene"))));
    QVERIFY(editor);
    QVERIFY(editor->applyTool(QStringLiteral("color"), {{"saturation", 50}}));
    tap(editor->editorView()->doneButton());
    const std::shared_ptr<RenderOutcome> outcome = stage.caller->outcome;
    // handledOnMain is set only once the completion's posted block has run on the main queue, so
    // this waits for both.
    QTRY_VERIFY_WITH_TIMEOUT(outcome->handledOnMain, 30000);
    // The pool and the event queue are drained, so a second completion would have arrived before
    // the count is read.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(outcome->callCount(), 1);
    QVERIFY(outcome->thread);
    // The completion ran off the main thread.
    QVERIFY(outcome->thread != QThread::currentThread());
    QVERIFY(outcome->error.isEmpty());
    // The editor was dismissed before it was asked.
    QVERIFY(!stage.caller->presentedViewController());
}

void PhotoEditorTest::toolOrderCarriesOver() {
    Stage stage;
    QVERIFY(stage.shown());
    const QStringList stickers = {"stickers", "text", "draw", "meme"};
    const QStringList editing = {"enhance", "focus",    "orientation", "crop",
                                 "color",   "lighting", "sharpness",   "splash",
                                 "redeye",  "whiten",   "blemish"};
    const Image image(photo(QStringLiteral("scene")));

    // The order set applies to every editor created afterwards.
    QVERIFY(PhotoEditorCustomization::setToolOrder(stickers));
    const auto first = PhotoEditorController::create(image);
    QCOMPARE(first->tools(), stickers);
    QCOMPARE(stripKeys(first.get()), stickers);
    // Opened without setting anything: the order last set.
    const auto second = PhotoEditorController::create(image);
    QCOMPARE(stripKeys(second.get()), stickers);
    // Only offered tools open.
    QVERIFY(!second->openTool(QStringLiteral("crop")));
    QString error;
    QVERIFY(!second->applyTool(QStringLiteral("crop"), {{"aspect", "1:1"}}, &error));
    QCOMPARE(error, QStringLiteral("This editor offers no tool \"crop\"."));

    QVERIFY(PhotoEditorCustomization::setToolOrder(editing));
    const auto third = PhotoEditorController::create(image);
    QCOMPARE(stripKeys(third.get()), editing);
    // An editor keeps the tools it was made with.
    QCOMPARE(first->tools(), stickers);

    // A tap on the strip opens the tool's panel.
    stage.caller->presentViewController(third, false);
    tapItem(third->editorView()->toolStrip(), QStringLiteral("tool-splash"));
    QCOMPARE(third->openToolKey(), QStringLiteral("splash"));
    QVERIFY(third->editorView()->panel());
    // Panels are named "panel-" plus the tool key.
    QCOMPARE(third->editorView()->panel()->objectName(), QStringLiteral("panel-splash"));
    third->dismissViewController(false);
}

void PhotoEditorTest::orientationsCarryOver() {
    // Pad idiom, since on a phone the editor stays portrait whatever is set, as the last part
    // shows.
    Device::setIdiom(Device::Idiom::Pad);
    Stage stage;
    QVERIFY(stage.shown());
    Application &application = Application::shared();
    const Image image(photo(QStringLiteral("scene")));

    QVERIFY(PhotoEditorCustomization::setSupportedOrientations(
        {Orientation::LandscapeLeft, Orientation::LandscapeRight}));
    auto editor = stage.caller->open(image);
    QCOMPARE(editor->supportedOrientations(),
             (QList<Orientation>{Orientation::LandscapeLeft, Orientation::LandscapeRight}));
    // Shown in portrait, it turns to the first orientation it supports, and its view follows.
    QCOMPARE(application.statusBarOrientation(), Orientation::LandscapeLeft);
    // The view takes the landscape size once the turn is laid out; QTRY waits for it.
    QTRY_COMPARE(editor->view()->size(), QSize(1024, 768));
    // The call returns true when the turn is allowed.
    QVERIFY(application.setStatusBarOrientation(Orientation::LandscapeRight));
    QCOMPARE(application.statusBarOrientation(), Orientation::LandscapeRight);
    // A turn it does not support is turned back.
    application.setStatusBarOrientation(Orientation::Portrait);
    // It returns to LandscapeLeft, the first one supported, not to the LandscapeRight it was in.
    QCOMPARE(application.statusBarOrientation(), Orientation::LandscapeLeft);
    tap(editor->editorView()->cancelButton());
    QCOMPARE(stage.caller->cancelled, 1);
    // Once it is gone the screen below turns freely.
    QVERIFY(application.setStatusBarOrientation(Orientation::Portrait));
    QCOMPARE(application.statusBarOrientation(), Orientation::Portrait);

    // The next editor, with nothing set, keeps to the same orientations.
    editor = stage.caller->open(image);
    QCOMPARE(application.statusBarOrientation(), Orientation::LandscapeLeft);
    editor->dismissViewController(false);

    // The values the application's screens set: every orientation, so nothing turns.
    QVERIFY(PhotoEditorCustomization::setSupportedOrientations(
        {Orientation::LandscapeLeft, Orientation::LandscapeRight, Orientation::Portrait,
         Orientation::PortraitUpsideDown}));
    // Upside down is set before opening; with every orientation supported the editor keeps it.
    QVERIFY(application.setStatusBarOrientation(Orientation::PortraitUpsideDown));
    editor = stage.caller->open(image);
    QCOMPARE(application.statusBarOrientation(), Orientation::PortraitUpsideDown);
    editor->dismissViewController(false);

    // The phone stays upright whatever the list says.
    Device::setIdiom(Device::Idiom::Phone);
    application.setStatusBarOrientation(Orientation::Portrait);
    QVERIFY(PhotoEditorCustomization::setSupportedOrientations({Orientation::LandscapeRight}));
    editor = stage.caller->open(image);
    QCOMPARE(application.statusBarOrientation(), Orientation::Portrait);
    editor->dismissViewController(false);
}

void PhotoEditorTest::refusedSettings() {
    const QStringList order = {"meme", "text"};
    QVERIFY(PhotoEditorCustomization::setToolOrder(order));
    QString error;
    // Each refused call leaves the order last set in place, as the final check shows.
    QVERIFY(!PhotoEditorCustomization::setToolOrder({}, &error));
    QCOMPARE(error, QStringLiteral("The photo editor needs at least one tool."));
    QVERIFY(!PhotoEditorCustomization::setToolOrder({"text", "frames"}, &error));
    QCOMPARE(error, QStringLiteral("The photo editor has no tool \"frames\"."));
    QVERIFY(!PhotoEditorCustomization::setToolOrder({"text", "draw", "text"}, &error));
    QCOMPARE(error, QStringLiteral("The tool \"text\" is named twice."));
    QCOMPARE(PhotoEditorCustomization::toolOrder(), order);

    const QList<Orientation> orientations = {Orientation::Portrait};
    QVERIFY(PhotoEditorCustomization::setSupportedOrientations(orientations));
    QVERIFY(!PhotoEditorCustomization::setSupportedOrientations({}, &error));
    QCOMPARE(error, QStringLiteral("The photo editor needs at least one orientation."));
    // A value outside the enumerators is reported by its number.
    QVERIFY(!PhotoEditorCustomization::setSupportedOrientations({Orientation(7)}, &error));
    QCOMPARE(error, QStringLiteral("7 is no interface orientation."));
    QVERIFY(!PhotoEditorCustomization::setSupportedOrientations(
        {Orientation::LandscapeLeft, Orientation::LandscapeLeft}, &error));
    // Duplicates are reported by number; LandscapeLeft is 4.
    QCOMPARE(error, QStringLiteral("The orientation 4 is named twice."));
    QCOMPARE(PhotoEditorCustomization::supportedOrientations(), orientations);
}

void PhotoEditorTest::cancelLeavesTheImageAlone_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Escape") << true;
}

void PhotoEditorTest::cancelLeavesTheImageAlone() {
    QFETCH(bool, escape);
    Stage stage;
    QVERIFY(stage.shown());
    const QImage pixels = photo(QStringLiteral("scene"));
    const QImage before = pixels.copy();
    const auto editor = stage.caller->open(Image(pixels));
    QVERIFY(editor);
    QVERIFY(editor->applyTool(QStringLiteral("color"), {{"saturation", -100}}));
    QVERIFY(editor->applyTool(QStringLiteral("orientation"), {{"turns", 1}}));
    // A tool is left open, so cancelling must also close its panel, as the empty openToolKey shows
    // afterwards.
    QVERIFY(editor->openTool(QStringLiteral("draw")));

    if (escape) {
        // Animations run for real in this row; the scope guard restores instant animation however
        // the row ends.
        platform::Animation::setInstant(false);
        const auto instant = qScopeGuard([] { platform::Animation::setInstant(true); });
        // The editor has no default button: Return leaves it open.
        QTest::keyClick(stage.window.windowHandle(), Qt::Key_Return);
        // The short wait gives Return time to take effect before checking nothing was reported.
        QTest::qWait(100);
        QCOMPARE(stage.caller->cancelled + stage.caller->finished, 0);
        QCOMPARE(editor->openToolKey(), QStringLiteral("draw"));
        QTest::keyClick(stage.window.windowHandle(), Qt::Key_Escape);
        // With real animation, the report and the dismissal are waited for.
        QTRY_COMPARE(stage.caller->cancelled, 1);
        QTRY_VERIFY(!stage.caller->presentedViewController());
    } else {
        tap(editor->editorView()->cancelButton());
        QCOMPARE(stage.caller->cancelled, 1);
    }
    QCOMPARE(stage.caller->finished, 0);
    QVERIFY(!stage.caller->presentedViewController());
    QVERIFY(editor->edits().isEmpty());
    QVERIFY(editor->openToolKey().isEmpty());
    // The caller's image is what it was, its pixels still shared and unchanged.
    QCOMPARE(stage.caller->original.pixels().cacheKey(), pixels.cacheKey());
    QCOMPARE(pixels, before);
    // Nothing is left to replay.
    std::shared_ptr<RenderOutcome> outcome = stage.caller->outcome;
    // Cancel cleared the edits, so this render replays nothing and gives back the original pixels.
    editor->renderFullSize(stage.caller->original,
                           [outcome](const Image &image, const QString &error) {
                               const QMutexLocker lock(&outcome->mutex);
                               ++outcome->calls;
                               outcome->image = image;
                               outcome->error = error;
                           });
    QTRY_COMPARE_WITH_TIMEOUT(outcome->callCount(), 1, 30000);
    QCOMPARE(outcome->image.pixels().convertToFormat(QImage::Format_RGB32), before);
}

void PhotoEditorTest::badImagesOpenNothing() {
    Stage stage;
    QVERIFY(stage.shown());
    // A null image and a zero-sized one are both refused with the same message.
    for (const Image &image : {Image(), Image(QImage(0, 0, QImage::Format_RGB32))}) {
        QString error;
        QVERIFY(!PhotoEditorController::create(image, &error));
        QCOMPARE(error, QStringLiteral("The photo editor needs an image to open on."));
    }
    // A screen that tries to present nothing shows nothing.
    QTest::ignoreMessage(QtWarningMsg, "The photo editor needs an image to open on.");
    QVERIFY(!stage.caller->open(Image()));
    QVERIFY(!stage.caller->presentedViewController());
}

void PhotoEditorTest::renderErrors() {
    const QImage pixels = photo(QStringLiteral("scene"));
    // Never presented: a render needs only the controller and its edits.
    const auto editor = PhotoEditorController::create(Image(pixels));
    QVERIFY(editor->applyTool(QStringLiteral("draw"),
                              {{"strokes", strokes({{0.1, 0.1}, {0.9, 0.9}}, 0.02, Qt::red)}}));

    struct Case {
        Image image;
        QString error;
        QSize size;
    };
    // A blank 900x900 image is refused as not matching, while a 600x450 scaled copy renders at
    // 600x450.
    const QList<Case> cases = {
        {Image(), QStringLiteral("There is no image to render."), QSize(0, 0)},
        {Image(QImage(900, 900, QImage::Format_RGB32)),
         QStringLiteral("The image does not match the one the editor was opened on."), QSize(0, 0)},
        // A smaller copy of the very photo is fine.
        {Image(pixels.scaled(600, 450)), QString(), QSize(600, 450)},
    };
    for (const Case &expected : cases) {
        auto outcome = std::make_shared<RenderOutcome>();
        editor->renderFullSize(expected.image, [outcome](const Image &image, const QString &error) {
            const QMutexLocker lock(&outcome->mutex);
            ++outcome->calls;
            outcome->image = image;
            outcome->error = error;
        });
        QTRY_COMPARE_WITH_TIMEOUT(outcome->callCount(), 1, 30000);
        // Failed renders too call the completion once, checked again after the pool drains.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(outcome->callCount(), 1);
        QCOMPARE(outcome->error, expected.error);
        // A failed render's image has 0x0 pixels.
        QCOMPARE(outcome->image.pixels().size(), expected.size);
    }
}

void PhotoEditorTest::renderOutlivesItsCaller() {
    // A caller that goes away while its render runs: the completion finds it gone and the
    // editor, let go at once, is not needed by the render.
    auto caller = std::make_unique<QObject>();
    // QPointer turns null when its object is deleted, so the posted block can tell whether the
    // caller is still there.
    QPointer<QObject> watched = caller.get();
    auto outcome = std::make_shared<RenderOutcome>();
    {
        // A 3000x2000 photo with two heavy steps; the editor's last shared pointer goes out of
        // scope at the closing brace, right after the render starts.
        const QImage pixels = CameraJpeg::scene(QSize(3000, 2000), 0);
        auto editor = PhotoEditorController::create(Image(pixels));
        QVERIFY(editor->applyTool(QStringLiteral("focus"), {{"blur", 100}}));
        QVERIFY(editor->applyTool(QStringLiteral("sharpness"), {{"amount", 60}}));
        editor->renderFullSize(Image(pixels),
                               [outcome, watched](const Image &image, const QString &) {
                                   platform::MainQueue::async([outcome, watched, image] {
                                       const QMutexLocker lock(&outcome->mutex);
                                       ++outcome->calls;
                                       outcome->handledOnMain = !watched.isNull();
                                       outcome->image = image;
                                   });
                               });
    }
    // The caller is deleted here, before the posted block runs, so the block finds watched null.
    caller.reset();
    QTRY_COMPARE_WITH_TIMEOUT(outcome->callCount(), 1, 60000);
    QVERIFY(!outcome->handledOnMain);
    // The render still completes at the photo's full size after its editor was released.
    QCOMPARE(outcome->image.pixels().size(), QSize(3000, 2000));
}

void PhotoEditorTest::editorWithoutDelegateClosesItself() {
    Stage stage;
    QVERIFY(stage.shown());
    auto delegate = std::make_unique<Caller>();
    auto editor = PhotoEditorController::create(Image(photo(QStringLiteral("scene"))));
    editor->setDelegate(delegate.get());
    QCOMPARE(editor->delegate(), delegate.get());
    stage.caller->presentViewController(editor, false);
    // Destroying the delegate leaves the editor with no delegate rather than a dangling one.
    delegate.reset();
    QVERIFY(!editor->delegate());
    // Done reaches nobody: the editor closes itself rather than leave the user stuck.
    tap(editor->editorView()->doneButton());
    QVERIFY(!stage.caller->presentedViewController());
    QCOMPARE(stage.caller->finished, 0);
}

void PhotoEditorTest::panelsDriveThePreview() {
    Stage stage;
    QVERIFY(stage.shown());
    const auto editor = stage.caller->open(Image(photo(QStringLiteral("stripes"))));
    QVERIFY(editor);
    platform::PhotoEditorView *view = editor->editorView();
    const QImage original = editor->previewImage();
    // Undo starts disabled, with no steps to take back.
    QVERIFY(!view->undoButton()->isEnabled());

    // Colour: the saturation slider taken to its end greys the photo as it moves.
    tapItem(view->toolStrip(), QStringLiteral("tool-color"));
    QVERIFY(view->panel());
    auto *saturation = view->panel()->findChild<QSlider *>(QStringLiteral("saturation"));
    QVERIFY(saturation);
    saturation->setFocus();
    // Home moves the slider to its minimum, -100, and the value reaches the tool's parameters at
    // once.
    QTest::keyClick(saturation, Qt::Key_Home);
    QCOMPARE(editor->toolParameters().value("saturation").toInt(), -100);
    const QImage grey = editor->previewImage();
    // The preview follows the slider live: a grey pixel has equal red and blue.
    QCOMPARE(qRed(grey.pixel(10, 10)), qBlue(grey.pixel(10, 10)));
    // Panel changes are only previewed; nothing joins the edits until Apply.
    QVERIFY(editor->edits().isEmpty());
    tap(view->panel()->applyButton());
    QCOMPARE(editor->edits().size(), 1);
    QVERIFY(view->toolStrip()->isVisible());
    QVERIFY(view->undoButton()->isEnabled());

    // Orientation: the panel's buttons turn the photo as shown.
    tapItem(view->toolStrip(), QStringLiteral("tool-orientation"));
    auto *actions = view->panel()->findChild<platform::PhotoEditStrip *>(QStringLiteral("actions"));
    QVERIFY(actions);
    tapItem(actions, QStringLiteral("rotateLeft"));
    // Rotate left turns the preview, swapping its width and height.
    QCOMPARE(editor->previewImage().size(), grey.size().transposed());
    tapItem(actions, QStringLiteral("flipHorizontal"));
    // One left turn is kept as three clockwise quarter turns.
    QCOMPARE(editor->toolParameters().value("turns").toInt(), 3);
    // After a quarter turn a mirror of what is shown flips the photo as it was.
    QCOMPARE(editor->toolParameters().value("flipVertical").toBool(), true);
    // Discard drops the panel's changes: the edits stay at one and the preview returns to the grey
    // result.
    tap(view->panel()->discardButton());
    QCOMPARE(editor->edits().size(), 1);
    QCOMPARE(editor->previewImage(), grey);

    // Text: what is typed shows on the photo; a colour swatch colours it.
    tapItem(view->toolStrip(), QStringLiteral("tool-text"));
    auto *field = view->panel()->findChild<QLineEdit *>(QStringLiteral("text"));
    QVERIFY(field);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Hi"));
    QCOMPARE(editor->toolParameters().value("text").toString(), QStringLiteral("Hi"));
    auto *colours = view->panel()->findChild<platform::PhotoEditStrip *>(QStringLiteral("colour"));
    QVERIFY(colours);
    // Swatches are keyed by colour name, and the tapped one is shown as selected.
    tapItem(colours, QStringLiteral("#ffc107"));
    QCOMPARE(editor->toolParameters().value("colour").value<QColor>(), QColor(0xffc107));
    QVERIFY(colours->item(QStringLiteral("#ffc107"))->isSelected());
    QVERIFY(editor->previewImage() != grey);
    tap(view->panel()->applyButton());
    QCOMPARE(editor->edits().size(), 2);

    // Undo takes the steps back one by one.
    tap(view->undoButton());
    QCOMPARE(editor->edits().size(), 1);
    QCOMPARE(editor->previewImage(), grey);
    tap(view->undoButton());
    QVERIFY(editor->edits().isEmpty());
    QCOMPARE(editor->previewImage(), original);
    // Undo disables itself once no steps remain.
    QVERIFY(!view->undoButton()->isEnabled());
}

void PhotoEditorTest::fingerOnThePhoto() {
    Stage stage;
    QVERIFY(stage.shown());
    const auto editor = stage.caller->open(Image(photo(QStringLiteral("stripes"))));
    QVERIFY(editor);
    platform::PhotoEditorView *view = editor->editorView();
    platform::PhotoEditCanvas *canvas = view->canvas();
    Finger finger(canvas);
    // Converts a point given in image fractions to view coordinates on the canvas.
    auto at = [canvas](qreal x, qreal y) { return canvas->viewPoint(QPointF(x, y)).toPoint(); };

    // Splash: a stroke across the left of the photo keeps its colour there.
    tapItem(view->toolStrip(), QStringLiteral("tool-splash"));
    // The drag is sampled on its way, so the stroke has more than two points, and its ends come
    // back within 0.02 of where the finger went.
    finger.drag(at(0.1, 0.5), at(0.3, 0.5));
    const auto painted = BrushStroke::listFromVariant(editor->toolParameters().value("strokes"));
    QVERIFY(painted && painted->size() == 1);
    QVERIFY(painted->first().points().size() > 2);
    QVERIFY(std::abs(painted->first().points().first().x() - 0.1) < 0.02);
    QVERIFY(std::abs(painted->first().points().last().x() - 0.3) < 0.02);
    const QImage shown = editor->previewImage();
    // A pixel along the stroke keeps its colour, while one far to the right is grey.
    const QRgb kept = shown.pixel(int(0.2 * shown.width()), shown.height() / 2);
    const QRgb greyed = shown.pixel(int(0.8 * shown.width()), shown.height() / 2);
    QVERIFY(qRed(kept) != qBlue(kept));
    QCOMPARE(qRed(greyed), qBlue(greyed));
    // Applying makes the splash a step, so the next tool starts from its result.
    tap(view->panel()->applyButton());

    // Focus: the finger moves the sharp area.
    tapItem(view->toolStrip(), QStringLiteral("tool-focus"));
    // A single tap moves the focus centre to the tapped point.
    finger.tap(at(0.7, 0.3));
    QVERIFY(std::abs(editor->toolParameters().value("x").toDouble() - 0.7) < 0.02);
    QVERIFY(std::abs(editor->toolParameters().value("y").toDouble() - 0.3) < 0.02);
    tap(view->panel()->discardButton());

    // Crop: a square frame, its corner dragged inwards, stays square.
    tapItem(view->toolStrip(), QStringLiteral("tool-crop"));
    auto *aspects = view->panel()->findChild<platform::PhotoEditStrip *>(QStringLiteral("aspect"));
    QVERIFY(aspects);
    tapItem(aspects, QStringLiteral("1:1"));
    // frame() is in image fractions, as the checks below scale it by the preview size.
    const QRectF square = canvas->frame();
    // The drag starts just inside the bottom-right corner and ends 20 pixels up and left of the
    // centre.
    finger.drag(canvas->viewPoint(square.bottomRight()).toPoint() - QPoint(1, 1),
                canvas->viewPoint(square.center()).toPoint() - QPoint(20, 20));
    const QRectF smaller = canvas->frame();
    QVERIFY(smaller.width() < square.width() / 2);
    // The top-left corner stays put, so the frame shrinks towards it.
    QCOMPARE(smaller.topLeft(), square.topLeft());
    const QSize base = editor->previewImage().size();
    // Square in pixels means the width fraction times the preview width equals the height fraction
    // times the preview height within 2; on a 1200x900 preview, 0.3 and 0.4 both give 360.
    QVERIFY(std::abs(smaller.width() * base.width() - smaller.height() * base.height()) < 2);
    tap(view->panel()->applyButton());
    const QSize cropped = editor->previewImage().size();
    // The applied crop gives a preview with equal sides within one pixel.
    QVERIFY(std::abs(cropped.width() - cropped.height()) <= 1);
    QCOMPARE(editor->edits().size(), 2);
}

QTEST_MAIN(PhotoEditorTest)
#include "tst_photoeditor.moc"
