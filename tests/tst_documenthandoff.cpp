/*
 * Exercises DocumentInteractionController, which hands a local file to other desktop applications
 * through an "Open in" menu placed over a widget. Every test starts from a fresh TestHome and a
 * JPEG written by init() into the documents directory. DesktopReceiver sets up a receiving
 * application registered for given MIME types, and Listener records the delegate callbacks the
 * controller makes. The tests cover several behaviours: mapping a type identifier to a MIME type,
 * refusing a menu for a missing file, the menu's buttons and placement, the copy and annotation
 * sidecar a receiver gets, and cancelling.
 */
#include "DesktopReceiver.h"
#include "EncodedImage.h"
#include "Platform/Core/HomeRoot.h"
#include "Platform/Services/DocumentInteractionController.h"
#include "Platform/Services/DocumentInteractionControllerDelegate.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QWidget>
#include <QtTest>

using platform::DocumentInteractionController;

namespace {

// The identifier set on every controller; kUtiType is the MIME type the receivers register for,
// and the rows of typeOfAnIdentifier_data show mimeTypeForUti deriving exactly this form from it.
const QString kUti = QStringLiteral("com.example.exclusive");
const QString kUtiType = QStringLiteral("application/x-com.example.exclusive");

class Listener : public platform::DocumentInteractionControllerDelegate {
public:
    // Application ids passed to the end-of-sending callback, in call order.
    QStringList sentTo;
    // Counts dismiss callbacks so a test can require exactly one.
    int dismissed = 0;
    void documentInteractionControllerDidEndSendingToApplication(DocumentInteractionController &,
                                                                 const QString &app) override {
        sentTo.append(app);
    }
    void
    documentInteractionControllerDidDismissOpenInMenu(DocumentInteractionController &) override {
        ++dismissed;
    }
};

QByteArray jpegBytes() {
    // Both the written document and the bytes expected at the receiver come from this call, so the
    // comparison relies on EncodedImage::solid giving the same bytes each time.
    return EncodedImage::solid({40, 30}, Qt::darkCyan, "JPEG");
}

} // namespace

class TestDocumentHandOff : public QObject {
    Q_OBJECT

private slots:
    void init();
    void typeOfAnIdentifier_data();
    void typeOfAnIdentifier();
    void missingFileShowsNoMenu();
    void receiverGetsACopyWithItsAnnotation();
    void contentTypeReceiverIsOfferedToo();
    void cancelClosesTheMenu();

private:
    // Replaced in every init(), so each test begins with a new TestHome.
    std::unique_ptr<TestHome> m_home;
    QString m_document;
    QWidget m_view;
};

void TestDocumentHandOff::init() {
    m_home = std::make_unique<TestHome>();
    m_document = QDir(platform::HomeRoot::documentsDirectory()).filePath(QStringLiteral("img.igo"));
    // mkpath also succeeds when the directory already exists.
    QVERIFY(QDir().mkpath(platform::HomeRoot::documentsDirectory()));
    QFile file(m_document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jpegBytes());
    file.close();
    // The view is never shown; its 320 x 480 size is the area the menu must fit inside.
    m_view.resize(320, 480);
}

void TestDocumentHandOff::typeOfAnIdentifier_data() {
    QTest::addColumn<QString>("uti");
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("instagram") << "com.instagram.exclusivegram"
                               << "application/x-com.instagram.exclusivegram";
    // Mixed case in the identifier is expected folded to lower case in the MIME type.
    QTest::newRow("upper case") << "net.WhatsApp.image"
                                << "application/x-net.whatsapp.image";
    // Empty, path-like and option-like identifiers must give an empty MIME type rather than one
    // built from their text.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a path") << "../etc/passwd"
                            << "";
    QTest::newRow("an option") << "-x"
                               << "";
}

void TestDocumentHandOff::typeOfAnIdentifier() {
    QFETCH(QString, uti);
    QFETCH(QString, mimeType);
    QCOMPARE(DocumentInteractionController::mimeTypeForUti(uti), mimeType);
}

void TestDocumentHandOff::missingFileShowsNoMenu() {
    // Even with a receiver for its type.
    DocumentInteractionController missing(
        QUrl::fromLocalFile(m_document + QStringLiteral(".gone")));
    missing.setUti(kUti);
    DesktopReceiver receiver(QStringLiteral("kelvo-receiver"), QStringLiteral("Receiver"),
                             {kUtiType});
    QVERIFY(receiver.isReady());
    // Even though a receiver for the type is ready, presenting returns false and leaves no menu
    // open, because the file does not exist.
    QVERIFY(!missing.presentOpenInMenuFromRect(QRect(10, 400, 40, 40), &m_view, true));
    QVERIFY(!missing.openInMenu());
}

void TestDocumentHandOff::receiverGetsACopyWithItsAnnotation() {
    DesktopReceiver receiver(QStringLiteral("kelvo-receiver"), QStringLiteral("Receiver"),
                             {kUtiType});
    QVERIFY(receiver.isReady());
    Listener listener;
    DocumentInteractionController controller(QUrl::fromLocalFile(m_document));
    controller.setUti(kUti);
    // The annotation is expected back in the sidecar JSON under "annotation", beside the "uti"
    // value.
    controller.setAnnotation({{QStringLiteral("InstagramCaption"), QStringLiteral("Made here")}});
    controller.setDelegate(&listener);
    QVERIFY(controller.presentOpenInMenuFromRect(QRect(10, 400, 40, 40), &m_view, true));
    QVERIFY(controller.openInMenu());
    const QList<QPushButton *> buttons = controller.menuButtons();
    // At least one application button plus Cancel; the receiver's button comes first and Cancel
    // last.
    QVERIFY(buttons.size() >= 2);
    QCOMPARE(buttons.first()->text(), QStringLiteral("Open in Receiver"));
    QCOMPARE(buttons.last()->text(), QStringLiteral("Cancel"));
    // Inside the view, above the rect it starts from.
    QVERIFY(m_view.rect().contains(controller.openInMenu()->geometry()));
    // The anchor rect starts at y = 400, so a bottom of at most 400 puts the menu above it.
    QVERIFY(controller.openInMenu()->geometry().bottom() <= 400);

    // Clicking reports the receiver through the delegate at once and closes the menu, while the
    // copy arrives later, hence the polling wait of up to 20 seconds.
    buttons.first()->click();
    QCOMPARE(listener.sentTo, QStringList{receiver.entryId()});
    QVERIFY(!controller.openInMenu());
    QTRY_COMPARE_WITH_TIMEOUT(receiver.receivedFiles().size(), 1, 20000);
    const QString copy = receiver.receivedFiles().first();
    // The copy must sit directly in the controller's inbox directory, keeping the original file
    // name.
    QVERIFY2(copy.startsWith(DocumentInteractionController::inboxDirectory() + QLatin1Char('/')),
             qPrintable(copy));
    QCOMPARE(QFileInfo(copy).fileName(), QStringLiteral("img.igo"));
    // The sender may drop its file at once: the receiver keeps its copy.
    QVERIFY(QFile::remove(m_document));
    QFile received(copy);
    QVERIFY(received.open(QIODevice::ReadOnly));
    QCOMPARE(received.readAll(), jpegBytes());
    // The sidecar's path is the copy's path with annotationSuffix appended.
    QFile sidecar(copy + QLatin1String(DocumentInteractionController::annotationSuffix));
    QVERIFY(sidecar.open(QIODevice::ReadOnly));
    const QJsonObject note = QJsonDocument::fromJson(sidecar.readAll()).object();
    QCOMPARE(note.value("uti").toString(), kUti);
    QCOMPARE(note.value("annotation").toObject().value("InstagramCaption").toString(),
             QStringLiteral("Made here"));
}

void TestDocumentHandOff::contentTypeReceiverIsOfferedToo() {
    DesktopReceiver exclusive(QStringLiteral("kelvo-exclusive"), QStringLiteral("Exclusive"),
                              {kUtiType});
    DesktopReceiver viewer(QStringLiteral("kelvo-viewer"), QStringLiteral("Viewer"),
                           {QStringLiteral("image/jpeg")});
    QVERIFY(exclusive.isReady() && viewer.isReady());
    DocumentInteractionController controller(QUrl::fromLocalFile(m_document));
    controller.setUti(kUti);
    QStringList offered;
    // applications() lists the offered receivers in order; only their ids are compared.
    for (const platform::DesktopApplication &application : controller.applications())
        offered << application.id();
    // The file's name says nothing; its JPEG content finds the viewer.
    QCOMPARE(offered, (QStringList{exclusive.entryId(), viewer.entryId()}));
}

void TestDocumentHandOff::cancelClosesTheMenu() {
    DesktopReceiver receiver(QStringLiteral("kelvo-receiver"), QStringLiteral("Receiver"),
                             {kUtiType});
    Listener listener;
    DocumentInteractionController controller(QUrl::fromLocalFile(m_document));
    controller.setUti(kUti);
    controller.setDelegate(&listener);
    QVERIFY(controller.presentOpenInMenuFromRect(QRect(0, 0, 40, 40), &m_view, false));
    // No room above: below the rect.
    QVERIFY(controller.openInMenu()->geometry().top() >= 39);
    // Cancel is the last button; clicking it must fire only the dismiss callback, close the menu
    // and send nothing to the receiver.
    controller.menuButtons().last()->click();
    QCOMPARE(listener.dismissed, 1);
    QVERIFY(listener.sentTo.isEmpty());
    QVERIFY(!controller.openInMenu());
    QVERIFY(receiver.receivedFiles().isEmpty());
}

QTEST_MAIN(TestDocumentHandOff)
#include "tst_documenthandoff.moc"
