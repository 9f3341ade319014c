/*
 * Checks the Keychain facade, which takes attribute maps, against a MemoryKeychain that serves as
 * its shared backend. init installs a fresh store and cleanup detaches it, so no item carries over
 * from one test to the next. Each test drives add, update and copyMatching through
 * Keychain::shared(), then looks at the store directly with count, read or write to confirm what
 * reached it. The cases cover duplicate and missing items, text versus byte accounts, queries that
 * name no item, the accessibility rule and a locked store.
 */
#include "TestHome.h"

#include "Platform/Services/Keychain.h"
#include "Platform/Services/MemoryKeychain.h"
#include "Platform/Services/SecretServiceKeychain.h"

#include <QtTest>

#include <memory>

using platform::Keychain;
using platform::KeychainResult;
using platform::MemoryKeychain;
using Status = platform::KeychainResult::Status;

namespace {

const QString service = QStringLiteral("svc");

// Builds a generic-password query for service "svc" with GenericKey repeating the account; a query
// where the two differ is refused, as one data row below shows.
QVariantMap item(const QVariant &account) {
    return {
        {Keychain::ClassKey, QString(Keychain::ClassGenericPassword)},
        {Keychain::ServiceKey, service},
        {Keychain::AccountKey, account},
        {Keychain::GenericKey, account},
    };
}

} // namespace

class KeychainTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultStoreIsTheSecretService();
    void addRefusesAnExistingItem();
    void updateRefusesAMissingItem();
    void accountAsTextOrBytesNamesOneItem();
    void queryThatNamesNoItemIsRefused_data();
    void queryThatNamesNoItemIsRefused();
    void onlyUnlockedAccessibility();
    void storeFailurePassesThrough();

private:
    std::unique_ptr<TestHome> m_home;
    // Shared so the test keeps a handle on the store it hands to Keychain and can inspect it
    // behind the facade.
    std::shared_ptr<MemoryKeychain> m_store;
};

void KeychainTest::init() {
    m_home = std::make_unique<TestHome>();
    m_store = std::make_shared<MemoryKeychain>();
    // Every Keychain call in the test now reaches this empty store.
    Keychain::shared().setBackend(m_store);
}

void KeychainTest::cleanup() {
    // The singleton lets go of this test's store before m_store is reset, so the next test cannot
    // see it.
    Keychain::shared().setBackend(nullptr);
    m_store.reset();
    m_home.reset();
}

void KeychainTest::defaultStoreIsTheSecretService() {
    Keychain::shared().setBackend(nullptr);
    // With no backend set, the shared Keychain falls back to a SecretServiceKeychain.
    QVERIFY(dynamic_cast<platform::SecretServiceKeychain *>(Keychain::shared().backend().get()));

    Keychain::shared().setBackend(m_store);
    QCOMPARE(Keychain::shared().backend().get(), m_store.get());
}

void KeychainTest::addRefusesAnExistingItem() {
    Keychain &keychain = Keychain::shared();
    QVERIFY(keychain.add(item(QByteArray("a")), "first").isSuccess());

    const KeychainResult again = keychain.add(item(QByteArray("a")), "second");
    QCOMPARE(again.status(), Status::DuplicateItem);
    // The refused add left the first value in place.
    QCOMPARE(keychain.copyMatching(item(QByteArray("a"))).data(), QByteArray("first"));
}

void KeychainTest::updateRefusesAMissingItem() {
    Keychain &keychain = Keychain::shared();
    QCOMPARE(keychain.update(item(QByteArray("a")), "value").status(), Status::ItemNotFound);
    QCOMPARE(keychain.copyMatching(item(QByteArray("a"))).status(), Status::ItemNotFound);
    // The refused update did not create the item either.
    QCOMPARE(m_store->count(), 0);

    QVERIFY(keychain.add(item(QByteArray("a")), "first").isSuccess());
    QVERIFY(keychain.update(item(QByteArray("a")), "second").isSuccess());
    QCOMPARE(keychain.copyMatching(item(QByteArray("a"))).data(), QByteArray("second"));
    QCOMPARE(m_store->count(), 1);
}

void KeychainTest::accountAsTextOrBytesNamesOneItem() {
    Keychain &keychain = Keychain::shared();
    // The account is given as text here and as UTF-8 bytes below; both must name the same item,
    // stored under the text account "ключ".
    QVERIFY(keychain.add(item(QStringLiteral("ключ")), "value").isSuccess());

    const KeychainResult read = keychain.copyMatching(item(QStringLiteral("ключ").toUtf8()));
    QVERIFY(read.isSuccess());
    QCOMPARE(read.data(), QByteArray("value"));
    QCOMPARE(m_store->read(service, QStringLiteral("ключ")).data(), QByteArray("value"));
}

void KeychainTest::queryThatNamesNoItemIsRefused_data() {
    QTest::addColumn<QVariantMap>("query");

    // Each row starts from a valid query and breaks exactly one part of it.
    QVariantMap query = item(QByteArray("a"));
    query.remove(Keychain::ClassKey);
    QTest::newRow("no class") << query;

    query = item(QByteArray("a"));
    query.insert(Keychain::ClassKey, QStringLiteral("internetPassword"));
    QTest::newRow("other class") << query;

    query = item(QByteArray("a"));
    query.remove(Keychain::ServiceKey);
    QTest::newRow("no service") << query;

    query = item(QByteArray("a"));
    query.remove(Keychain::AccountKey);
    QTest::newRow("no account") << query;

    query = item(QByteArray("a"));
    query.insert(Keychain::GenericKey, QByteArray("b"));
    QTest::newRow("generic differs from account") << query;
}

void KeychainTest::queryThatNamesNoItemIsRefused() {
    QFETCH(QVariantMap, query);
    Keychain &keychain = Keychain::shared();
    // The item is seeded straight into the store, so a query that matched it by mistake would read
    // or overwrite "kept".
    QVERIFY(m_store->write(service, QStringLiteral("a"), "kept").isSuccess());

    const KeychainResult read = keychain.copyMatching(query);
    QCOMPARE(read.status(), Status::Failed);
    QVERIFY(!read.errorText().isEmpty());
    QCOMPARE(keychain.add(query, "changed").status(), Status::Failed);
    QCOMPARE(keychain.update(query, "changed").status(), Status::Failed);

    // None of the three refused calls touched the store.
    QCOMPARE(m_store->count(), 1);
    QCOMPARE(m_store->read(service, QStringLiteral("a")).data(), QByteArray("kept"));
}

void KeychainTest::onlyUnlockedAccessibility() {
    Keychain &keychain = Keychain::shared();
    QVariantMap attributes = item(QByteArray("a"));
    // Only AccessibleWhenUnlocked is accepted; any other value fails before anything is stored.
    attributes.insert(Keychain::AccessibleKey, QStringLiteral("always"));
    QCOMPARE(keychain.add(attributes, "value").status(), Status::Failed);
    QCOMPARE(m_store->count(), 0);

    attributes.insert(Keychain::AccessibleKey, QString(Keychain::AccessibleWhenUnlocked));
    QVERIFY(keychain.add(attributes, "value").isSuccess());
}

void KeychainTest::storeFailurePassesThrough() {
    Keychain &keychain = Keychain::shared();
    QVERIFY(keychain.add(item(QByteArray("a")), "kept").isSuccess());
    // A locked store fails every call; the facade must report Failed with error text, not
    // ItemNotFound or DuplicateItem.
    m_store->setLocked(true);

    for (const KeychainResult &result :
         {keychain.copyMatching(item(QByteArray("a"))), keychain.add(item(QByteArray("b")), "x"),
          keychain.update(item(QByteArray("a")), "x")}) {
        QCOMPARE(result.status(), Status::Failed);
        QVERIFY(!result.errorText().isEmpty());
    }

    m_store->setLocked(false);
    // After unlocking, the store still holds only the item added before the lock, with its value
    // unchanged.
    QCOMPARE(m_store->count(), 1);
    QCOMPARE(keychain.copyMatching(item(QByteArray("a"))).data(), QByteArray("kept"));
}

QTEST_GUILESS_MAIN(KeychainTest)
#include "tst_keychain.moc"
