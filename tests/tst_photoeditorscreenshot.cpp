/*
 * Drives the photo editor end to end for each data row: it sets the device idiom and the tool
 * order, presents the editor over a plain view controller in a shown window, opens the row's tool
 * by clicking its strip item, applies the row's parameters, and saves a grab of the window as a
 * PNG named after the row. It then checks that the bar buttons, canvas and apply button lie inside
 * the window, that the photo fills the room left for it, and that the photo area holds many
 * distinct colours. cleanup sets the idiom back to phone so that a tablet row does not carry over
 * into the next row.
 */
#include "PhotoScene.h"
#include "TestHome.h"

#include "Platform/Components/PhotoEditor/PhotoEditCanvas.h"
#include "Platform/Components/PhotoEditor/PhotoEditPanel.h"
#include "Platform/Components/PhotoEditor/PhotoEditStrip.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Components/PhotoEditor/PhotoEditorCustomization.h"
#include "Platform/Components/PhotoEditor/PhotoEditorView.h"
#include "Platform/Core/Device.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

#include <QDir>
#include <QSlider>
#include <QtTest>

#include <memory>

using platform::Device;
using platform::PhotoEditorController;
using platform::PhotoEditorCustomization;

// The photo editor presented over a screen, at the phone's and the tablet's size, with a
// tool's panel open, kept as pictures under the build tree's "artifacts" folder.
class PhotoEditorScreenshotTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void editorWithPanel_data();
    void editorWithPanel();
};

void PhotoEditorScreenshotTest::initTestCase() {
    // Set once for the whole run; the test checks isAppeared right after presentViewController,
    // with no wait in between.
    platform::Animation::setInstant(true);
}

void PhotoEditorScreenshotTest::cleanup() {
    Device::setIdiom(Device::Idiom::Phone);
}

// Each row gives the idiom, the full tool order to install, the tool to open (it must be in that
// order), and the parameters for that tool. The row's tag names the saved file, e.g.
// photo-editor-tablet-crop.png.
void PhotoEditorScreenshotTest::editorWithPanel_data() {
    QTest::addColumn<bool>("tablet");
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QVariantMap>("values");
    const QStringList editing = {"enhance",  "focus",     "orientation", "crop",   "color",
                                 "lighting", "sharpness", "redeye",      "whiten", "blemish"};
    const QStringList stickers = {"stickers", "text", "draw", "meme"};
    QTest::newRow("phone-lighting")
        << false << editing << "lighting" << QVariantMap{{"brightness", 20}, {"shadows", 35}};
    QTest::newRow("phone-stickers")
        << false << stickers << "stickers"
        << QVariantMap{{"sticker", "sunglasses"}, {"x", 0.3}, {"y", 0.35}, {"rotation", -12}};
    QTest::newRow("tablet-crop") << true << editing << "crop" << QVariantMap{{"aspect", "1:1"}};
    QTest::newRow("tablet-stickers")
        << true << stickers << "stickers"
        << QVariantMap{{"sticker", "heart"}, {"x", 0.62}, {"y", 0.3}, {"size", 30}};
}

void PhotoEditorScreenshotTest::editorWithPanel() {
    QFETCH(bool, tablet);
    QFETCH(QStringList, tools);
    QFETCH(QString, tool);
    QFETCH(QVariantMap, values);
    TestHome home;
    // Set before the window and editor are built, so their layout follows the row's idiom.
    Device::setIdiom(tablet ? Device::Idiom::Pad : Device::Idiom::Phone);
    // Installed before the editor is created, so the strip it builds holds an item for each tool
    // of the row; false from setToolOrder fails the row.
    QVERIFY(PhotoEditorCustomization::setToolOrder(tools));

    platform::Window window;
    auto caller = std::make_shared<platform::ViewController>();
    window.setRootViewController(caller);
    window.makeKeyAndVisible();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString error;
    // A 2400x1800 scene, 4:3; create returns null and fills error on failure, and QVERIFY2 prints
    // that error.
    const auto editor = PhotoEditorController::create(
        platform::Image(PhotoScene::landscape(QSize(2400, 1800))), &error);
    QVERIFY2(editor, qPrintable(error));
    caller->presentViewController(editor, true);
    QVERIFY(editor->isAppeared());

    // The tool is opened from the strip, as a user opens it.
    platform::PhotoEditorView *view = editor->editorView();
    platform::PhotoEditStrip *strip = view->toolStrip();
    // The tool may lie outside the strip's visible part, so its item is scrolled into view,
    // without animation, before the click point is worked out from its new position.
    strip->scrollRectToVisible(strip->item("tool-" + tool)->geometry(), false);
    const QWidget *item = strip->item("tool-" + tool);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      item->mapTo(&window, item->rect().center()));
    QCOMPARE(editor->openToolKey(), tool);
    // The values are keyed by the open tool, e.g. brightness and shadows for lighting, so they can
    // only be applied after the click has opened it.
    QVERIFY(editor->setToolParameters(values, &error));
    platform::PhotoEditPanel *panel = view->panel();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    // While a tool's panel is open, the strip is hidden.
    QVERIFY(!strip->isVisible());

    const QImage shot = window.grab().toImage();
    // The folder sits beside the test binary's folder; mkpath also succeeds when the folder
    // already exists.
    const QString folder = QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath(QStringLiteral("../artifacts"));
    QVERIFY(QDir().mkpath(folder));
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("photo-editor-%1.png").arg(name))));

    // The whole editor is in the window: its bar with Cancel and Done, the photo, the panel
    // with apply at its foot.
    const QRect inWindow = window.rect();
    for (const QWidget *widget :
         {static_cast<QWidget *>(view->cancelButton()), static_cast<QWidget *>(view->doneButton()),
          static_cast<QWidget *>(view->canvas()), static_cast<QWidget *>(panel->applyButton())}) {
        QVERIFY(widget->isVisible());
        // The widget's rectangle, mapped into window coordinates, must lie wholly inside the
        // window.
        QVERIFY(inWindow.contains(QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size())));
    }
    // The photo takes the room between bar and panel, and shows as a picture.
    const QRectF photo = view->canvas()->imageRect();
    // A 4:3 photo fitted to the canvas touches one pair of sides, so either its width is within 30
    // pixels of the window's or its height is within 30 of the canvas's.
    QVERIFY(photo.width() >= window.width() - 30 ||
            photo.height() >= view->canvas()->height() - 30);
    // imageRect is in canvas coordinates; shifting it by the canvas's offset puts it in the
    // window's coordinates, the same ones as the grab.
    const QRect shown = photo.toRect().translated(view->canvas()->mapTo(&window, QPoint(0, 0)));
    QSet<QRgb> colours;
    // The grab is in device pixels, so each logical point is scaled: at ratio 2 the point (10, 20)
    // reads pixel (20, 40).
    const qreal scale = shot.devicePixelRatio();
    // Every sixth logical pixel is sampled, starting 4 in from each edge to skip the photo's
    // border. A 600x450 photo gives about 99x74 samples; more than 200 distinct colours means a
    // scene is drawn, not a flat fill.
    for (int y = shown.top() + 4; y < shown.bottom() - 4; y += 6) {
        for (int x = shown.left() + 4; x < shown.right() - 4; x += 6)
            colours.insert(shot.pixel(QPoint(x, y) * scale));
    }
    QVERIFY2(colours.size() > 200, qPrintable(QString::number(colours.size())));

    editor->dismissViewController(false);
    // The dismissed editor is let go on the next turn of the main loop.
    QTRY_COMPARE(editor.use_count(), 1);
}

QTEST_MAIN(PhotoEditorScreenshotTest)
#include "tst_photoeditorscreenshot.moc"
