/*
 * Tests the static KeychainWrapper helpers against an in-memory store installed as the backend of
 * the shared Keychain. init gives each test a fresh, empty MemoryKeychain, and cleanup detaches
 * it, so items never carry over between tests. Each test drives the wrapper's create, update and
 * lookup calls. It then inspects the store directly through count, read, write and setLocked. That
 * shows how identifiers map to accounts under one fixed service, how text is stored as UTF-8, and
 * that a locked store makes every call fail without changing what is stored.
 */
#include "TestHome.h"
#include "Utilities/KeychainWrapper.h"

#include "Platform/Services/Keychain.h"
#include "Platform/Services/MemoryKeychain.h"

#include <QtTest>

#include <memory>

using platform::Keychain;
using platform::MemoryKeychain;

namespace {

// The text under an identifier, with a marker for "no item" that QCOMPARE can print.
QString storedText(const QString &identifier) {
    return KeychainWrapper::keychainStringFromMatchingIdentifier(identifier)
        .value_or(QStringLiteral("<nothing>"));
}

} // namespace

class KeychainWrapperTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void queryNamesTheItem_data();
    void queryNamesTheItem();
    void missingItemAnswersNothing();
    void createThenReplace();
    void updateNeedsAnExistingItem();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void identifiersDifferingInCaseNameTwoItems();
    void dataThatIsNotUtf8ReadsAsNoText_data();
    void dataThatIsNotUtf8ReadsAsNoText();
    void lockedKeychainFailsQuietly();

private:
    // Both are recreated in init and dropped in cleanup, so each test starts with its own home and
    // an empty store.
    std::unique_ptr<TestHome> m_home;
    std::shared_ptr<MemoryKeychain> m_store;
};

void KeychainWrapperTest::init() {
    m_home = std::make_unique<TestHome>();
    m_store = std::make_shared<MemoryKeychain>();
    // Every wrapper call in a test goes through this backend, which is why the tests can inspect
    // m_store directly afterwards.
    Keychain::shared().setBackend(m_store);
}

void KeychainWrapperTest::cleanup() {
    // Detaching the backend before dropping the store leaves the shared keychain with no reference
    // to it, so the next init installs a store with no items.
    Keychain::shared().setBackend(nullptr);
    m_store.reset();
    m_home.reset();
}

// Each row pairs an identifier with the bytes the query must carry for it. The second row checks
// that a non-ASCII identifier is turned into bytes rather than passed on as text.
void KeychainWrapperTest::queryNamesTheItem_data() {
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("shared id") << QStringLiteral("tarnwell_unified_id")
                               << QByteArray("tarnwell_unified_id");
    QTest::newRow("non-ASCII") << QStringLiteral("clé-ключ")
                               << QByteArray("cl\xc3\xa9-\xd0\xba\xd0\xbb\xd1\x8e\xd1\x87");
}

void KeychainWrapperTest::queryNamesTheItem() {
    QFETCH(QString, identifier);
    QFETCH(QByteArray, bytes);

    const QVariantMap query = KeychainWrapper::setupSearchDirectoryForIdentifier(identifier);
    // Exactly four entries: class, service, account and generic attribute. Any extra search
    // attribute added to the query fails here.
    QCOMPARE(query.size(), 4);
    QCOMPARE(query.value(Keychain::ClassKey).toString(), QString(Keychain::ClassGenericPassword));
    QCOMPARE(query.value(Keychain::ServiceKey).toString(), QStringLiteral("tarnwell"));
    // Account and generic attribute both hold the identifier as bytes, not as a QString.
    QCOMPARE(query.value(Keychain::AccountKey).toByteArray(), bytes);
    QCOMPARE(query.value(Keychain::GenericKey).toByteArray(), bytes);
}

void KeychainWrapperTest::missingItemAnswersNothing() {
    // A lookup of an absent identifier answers nullopt in both the raw and the text form, and the
    // count check shows that lookups never create an item.
    QVERIFY(!KeychainWrapper::searchKeychainCopyMatchingIdentifier(QStringLiteral("absent")));
    QVERIFY(!KeychainWrapper::keychainStringFromMatchingIdentifier(QStringLiteral("absent")));
    QCOMPARE(m_store->count(), 0);
}

void KeychainWrapperTest::createThenReplace() {
    const QString identifier = KeychainWrapper::UnifiedDescriptionIdentifier;

    QVERIFY(KeychainWrapper::createKeychainValue(KeychainWrapper::DefaultUnifiedDescription,
                                                 identifier));
    // The default description constant is expected to read back as exactly this text.
    QCOMPARE(storedText(identifier), QStringLiteral("Kelvo PRO"));

    // A second add of the same identifier replaces the data instead of failing.
    QVERIFY(KeychainWrapper::createKeychainValue(QStringLiteral("Other"), identifier));
    QCOMPARE(storedText(identifier), QStringLiteral("Other"));

    // Update succeeds here only because the item now exists; compare updateNeedsAnExistingItem.
    QVERIFY(KeychainWrapper::updateKeychainValue(QStringLiteral("Third"), identifier));
    QCOMPARE(storedText(identifier), QStringLiteral("Third"));

    // Three writes left one item, stored under the fixed service with the identifier as the
    // account.
    QCOMPARE(m_store->count(), 1);
    QCOMPARE(m_store->read(QStringLiteral("tarnwell"), identifier).data(), QByteArray("Third"));
}

void KeychainWrapperTest::updateNeedsAnExistingItem() {
    // Update does not fall back to adding: it fails, and the store stays empty.
    QVERIFY(!KeychainWrapper::updateKeychainValue(QStringLiteral("value"),
                                                  QStringLiteral("never-added")));
    QVERIFY(!KeychainWrapper::keychainStringFromMatchingIdentifier(QStringLiteral("never-added")));
    QCOMPARE(m_store->count(), 0);
}

// Edge cases for the UTF-8 round trip. The empty row uses a null QString. The NUL row keeps its
// middle byte because fromUtf8 is given length 3. The long row is 4096 two-byte characters, so
// 8192 stored bytes.
void KeychainWrapperTest::valueRoundTrip_data() {
    QTest::addColumn<QString>("value");

    QTest::newRow("uuid") << QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    QTest::newRow("accents and Cyrillic") << QStringLiteral("Café Привет");
    QTest::newRow("CJK and emoji") << QStringLiteral("写真 📷");
    QTest::newRow("empty") << QString();
    QTest::newRow("leading byte-order mark") << QStringLiteral("\uFEFFmarked");
    QTest::newRow("embedded NUL") << QString::fromUtf8("a\0b", 3);
    QTest::newRow("long") << QString(4096, QChar(u'é'));
}

void KeychainWrapperTest::valueRoundTrip() {
    QFETCH(QString, value);
    const QString identifier = KeychainWrapper::UnifiedIdIdentifier;

    QVERIFY(KeychainWrapper::createKeychainValue(value, identifier));

    // Stored as the text's UTF-8 bytes under the identifier as account.
    QCOMPARE(m_store->read(QStringLiteral("tarnwell"), identifier).data(), value.toUtf8());
    const std::optional<QByteArray> data =
        KeychainWrapper::searchKeychainCopyMatchingIdentifier(identifier);
    // The value is present even for the empty row, because an empty value is stored as an item and
    // not treated as missing.
    QVERIFY(data.has_value());
    QCOMPARE(*data, value.toUtf8());
    const std::optional<QString> text =
        KeychainWrapper::keychainStringFromMatchingIdentifier(identifier);
    QVERIFY(text.has_value());
    QCOMPARE(*text, value);
}

void KeychainWrapperTest::identifiersDifferingInCaseNameTwoItems() {
    // Identifiers are compared with case, so these two calls make two items rather than one
    // replacing the other.
    QVERIFY(
        KeychainWrapper::createKeychainValue(QStringLiteral("lower"), QStringLiteral("device")));
    QVERIFY(
        KeychainWrapper::createKeychainValue(QStringLiteral("upper"), QStringLiteral("DEVICE")));

    QCOMPARE(m_store->count(), 2);
    QCOMPARE(storedText(QStringLiteral("device")), QStringLiteral("lower"));
    QCOMPARE(storedText(QStringLiteral("DEVICE")), QStringLiteral("upper"));
}

// Each row is a byte sequence that a strict UTF-8 decoder rejects.
void KeychainWrapperTest::dataThatIsNotUtf8ReadsAsNoText_data() {
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("Latin-1 at the end") << QByteArray("caf\xe9");
    QTest::newRow("stray continuation byte") << QByteArray("a\x80z");
    QTest::newRow("overlong encoding") << QByteArray("\xc0\xafx");
    QTest::newRow("surrogate half") << QByteArray("\xed\xa0\x80");
}

void KeychainWrapperTest::dataThatIsNotUtf8ReadsAsNoText() {
    QFETCH(QByteArray, data);
    // Written straight into the store under the same service, bypassing the wrapper, as if left
    // there by another writer.
    QVERIFY(m_store->write(QStringLiteral("tarnwell"), QStringLiteral("legacy"), data).isSuccess());

    const std::optional<QByteArray> stored =
        KeychainWrapper::searchKeychainCopyMatchingIdentifier(QStringLiteral("legacy"));
    QVERIFY(stored.has_value());
    QCOMPARE(*stored, data);
    // The bytes are still returned unchanged, but the text lookup answers nullopt rather than a
    // lossily decoded string.
    QVERIFY(!KeychainWrapper::keychainStringFromMatchingIdentifier(QStringLiteral("legacy")));
}

void KeychainWrapperTest::lockedKeychainFailsQuietly() {
    const QString identifier = KeychainWrapper::UnifiedIdIdentifier;
    QVERIFY(KeychainWrapper::createKeychainValue(QStringLiteral("kept"), identifier));

    // While locked, every read and write fails, whether or not the identifier already has an item.
    m_store->setLocked(true);
    QVERIFY(!KeychainWrapper::keychainStringFromMatchingIdentifier(identifier));
    QVERIFY(!KeychainWrapper::searchKeychainCopyMatchingIdentifier(identifier));
    QVERIFY(!KeychainWrapper::createKeychainValue(QStringLiteral("lost"), identifier));
    QVERIFY(!KeychainWrapper::updateKeychainValue(QStringLiteral("lost"), identifier));
    QVERIFY(!KeychainWrapper::createKeychainValue(QStringLiteral("new"), QStringLiteral("other")));

    // After unlocking, the earlier value is intact and no item for "other" was created.
    m_store->setLocked(false);
    QCOMPARE(storedText(identifier), QStringLiteral("kept"));
    QCOMPARE(m_store->count(), 1);
}

QTEST_GUILESS_MAIN(KeychainWrapperTest)
#include "tst_keychainwrapper.moc"
