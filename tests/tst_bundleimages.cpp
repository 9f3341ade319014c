#include "Platform/Core/Bundle.h"
#include "TestHome.h"

#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

using platform::Bundle;

namespace {

QImage readBundleImage(const QString &name, QByteArray *format = nullptr) {
    QImageReader reader(Bundle::main().pathForResource(name, QString()));
    if (format)
        *format = reader.format();
    return reader.read();
}

// What the pixels of an icon show: how many are opaque, and whether they are all white.
struct Ink {
    int opaque = 0;
    bool allWhite = true;
};

Ink inkOf(const QImage &image) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() < 250)
                continue;
            ++ink.opaque;
            ink.allWhite = ink.allWhite && colour.lightness() > 245;
        }
    }
    return ink;
}

} // namespace

class BundleImagesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }
    void icons_data();
    void icons();
    void premiumPreviews();

private:
    std::unique_ptr<TestHome> m_home;
};

void BundleImagesTest::icons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("white");

    // Tile images are drawn at twice the points the tiles show them (24, the promotion
    // badge 32); the bar images are framed at their own size on the coloured bar.
    QTest::newRow("new badge") << "badge_new.png" << QSize(48, 48) << false;
    QTest::newRow("promotion badge") << "badge_promo.png" << QSize(64, 64) << false;
    QTest::newRow("animated") << "ic_animated.png" << QSize(48, 48) << false;
    QTest::newRow("face detection") << "ic_face_detection.png" << QSize(48, 48) << false;
    QTest::newRow("info") << "ic_info.png" << QSize(28, 28) << true;
    QTest::newRow("messenger") << "ic_fb_messenger_action_bar_back.png" << QSize(28, 28) << true;
    QTest::newRow("title wordmark") << "lumatic.png" << QSize(110, 30) << true;
}

void BundleImagesTest::icons() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, white);

    QByteArray format;
    const QImage icon = readBundleImage(name, &format);
    QCOMPARE(format, QByteArray("png"));
    QCOMPARE(icon.size(), size);
    QVERIFY(icon.hasAlphaChannel());
    // Round or lettered signs over a preview or the bar: the corners let it show through.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(size.width() - 1, 0), QPoint(0, size.height() - 1),
          QPoint(size.width() - 1, size.height() - 1)})
        QCOMPARE(qAlpha(icon.pixel(corner)), 0);
    const Ink ink = inkOf(icon);
    QVERIFY(ink.opaque > 0);
    if (white)
        QVERIFY(ink.allWhite);
}

void BundleImagesTest::premiumPreviews() {
    // The premium tile stands among the other group tiles: the same shape as their previews.
    QFile catalogue(
        Bundle::main().pathForResource(QStringLiteral("catalogue"), QStringLiteral("json")));
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    const QString firstGroup = QJsonDocument::fromJson(catalogue.readAll())
                                   .object()
                                   .value(QStringLiteral("groups"))
                                   .toArray()
                                   .first()
                                   .toObject()
                                   .value(QStringLiteral("name"))
                                   .toString();
    const QImage groupPreview = readBundleImage(firstGroup + QStringLiteral(".jpg"));
    QVERIFY(!groupPreview.isNull());

    QList<QImage> variants;
    for (int number = 1; number <= 3; ++number) {
        QByteArray format;
        const QImage preview =
            readBundleImage(QStringLiteral("premium%1.jpg").arg(number), &format);
        QCOMPARE(format, QByteArray("jpeg"));
        QCOMPARE(preview.size(), groupPreview.size());
        for (const QImage &other : std::as_const(variants))
            QVERIFY2(preview != other, qPrintable(QString::number(number)));
        variants.append(preview);
    }
}

QTEST_MAIN(BundleImagesTest)
#include "tst_bundleimages.moc"
