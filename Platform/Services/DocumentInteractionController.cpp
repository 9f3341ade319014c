/*
 * Builds an open-in menu as a plain frame of buttons over a view: one button for each distinct
 * default application found for the document's type identifier and for its content type, plus
 * Cancel. Choosing an application dismisses the menu, copies the file into a fresh uniquely named
 * folder under the inbox, writes a JSON annotation beside the copy, and starts the application on
 * the copy. The delegate hears of a completed hand-off or a cancel. The menu is a child of the
 * view, held through a guarded pointer, so if the view goes first the pointer becomes null.
 */
#include "DocumentInteractionController.h"

#include "DocumentInteractionControllerDelegate.h"
#include "Platform/Core/AtomicFileWriter.h"
#include "Platform/Core/HomeRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QUuid>
#include <QVBoxLayout>

namespace platform {

namespace {

// The menu's widest size; a narrower view shrinks it to the view's width.
constexpr int kMenuWidth = 220;
const QLatin1String inboxFolderName("Inbox");

} // namespace

DocumentInteractionController::DocumentInteractionController(const QUrl &fileUrl)
    : m_url(fileUrl) {}

DocumentInteractionController::~DocumentInteractionController() {
    // Deleting a QPointer that the view's destruction has already cleared deletes nothing.
    delete m_menu;
}

QString DocumentInteractionController::mimeTypeForUti(const QString &uti) {
    // One letter or digit, then at most 200 letters, digits, dots or hyphens, so
    // "com.example.Sketch" becomes "application/x-com.example.sketch" and always passes the
    // MIME-type check used for the lookup.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9.-]{0,200}$"));
    if (!pattern.match(uti).hasMatch())
        return {};
    return QStringLiteral("application/x-") + uti.toLower();
}

QList<DesktopApplication> DocumentInteractionController::applications() const {
    QList<DesktopApplication> found;
    // Skips an application already found under the other type, by desktop id, so one program
    // handling both types is offered once and order of discovery is kept.
    const auto add = [&found](const QString &mimeType) {
        const std::optional<DesktopApplication> application =
            DesktopApplication::defaultForMimeType(mimeType);
        if (!application)
            return;
        for (const DesktopApplication &known : std::as_const(found)) {
            if (known.id() == application->id())
                return;
        }
        found.append(*application);
    };
    if (!m_uti.isEmpty())
        add(mimeTypeForUti(m_uti));
    // The content type is sniffed from the file's bytes, and only for an existing regular local
    // file.
    if (m_url.isLocalFile() && QFileInfo(m_url.toLocalFile()).isFile())
        add(QMimeDatabase()
                .mimeTypeForFile(m_url.toLocalFile(), QMimeDatabase::MatchContent)
                .name());
    return found;
}

QString DocumentInteractionController::inboxDirectory() {
    return QDir(HomeRoot::temporaryDirectory()).filePath(inboxFolderName);
}

void DocumentInteractionController::removeEarlierHandOffs() {
    HomeRoot::removeTemporaryFolder(inboxFolderName, "copies of earlier hand-offs");
}

bool DocumentInteractionController::presentOpenInMenuFromRect(const QRect &rect, QWidget *view,
                                                              bool) {
    // Any earlier menu goes first, so at most one is on show.
    dismissMenuAnimated(false);
    if (!view || !m_url.isLocalFile() || !QFileInfo(m_url.toLocalFile()).isReadable())
        return false;
    const QList<DesktopApplication> offered = applications();
    if (offered.isEmpty())
        return false;

    auto *menu = new QFrame(view);
    m_menu = menu;
    menu->setObjectName(QStringLiteral("openInMenu"));
    menu->setFrameShape(QFrame::StyledPanel);
    menu->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(menu);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
    for (const DesktopApplication &application : offered) {
        auto *button = new QPushButton(tr("Open in %1").arg(application.name()), menu);
        // The application is captured by value, so each button keeps its own entry after the list
        // is gone.
        connect(button, &QPushButton::clicked, this, [this, application] {
            dismissMenuAnimated(false);
            sendToApplication(application);
        });
        layout->addWidget(button);
    }
    auto *cancel = new QPushButton(tr("Cancel"), menu);
    connect(cancel, &QPushButton::clicked, this, [this] {
        dismissMenuAnimated(false);
        if (m_delegate)
            m_delegate->documentInteractionControllerDidDismissOpenInMenu(*this);
    });
    layout->addWidget(cancel);

    menu->setFixedWidth(std::min(kMenuWidth, view->width()));
    menu->adjustSize();
    // Above the rect when it fits, else below it, always inside the view.
    QPoint at(rect.center().x() - menu->width() / 2, rect.top() - menu->height());
    if (at.y() < 0)
        at.setY(rect.bottom());
    // The max(0, …) keeps std::clamp's lower bound at or below its upper bound when the menu is
    // wider or taller than the view.
    at.setX(std::clamp(at.x(), 0, std::max(0, view->width() - menu->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, view->height() - menu->height())));
    menu->move(at);
    menu->show();
    menu->raise();
    return true;
}

void DocumentInteractionController::dismissMenuAnimated(bool) {
    if (m_menu) {
        m_menu->hide();
        // deleteLater rather than delete, because this runs inside a handler for a click on one of
        // the menu's own buttons.
        m_menu->deleteLater();
        m_menu = nullptr;
    }
}

QList<QPushButton *> DocumentInteractionController::menuButtons() const {
    // Direct children, in creation order: the application buttons first, then Cancel.
    return m_menu ? m_menu->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)
                  : QList<QPushButton *>();
}

bool DocumentInteractionController::sendToApplication(const DesktopApplication &application) {
    const QFileInfo source(m_url.toLocalFile());
    // A new UUID folder for each hand-off keeps copies of files with the same name apart, and
    // gives each receiver a copy of its own.
    const QString folder =
        QDir(inboxDirectory()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!m_url.isLocalFile() || !QDir().mkpath(folder)) {
        qWarning("DocumentInteractionController: no inbox folder for the hand-off");
        return false;
    }
    const QString copy = QDir(folder).filePath(source.fileName());
    const QJsonObject sidecar{
        {QStringLiteral("uti"), m_uti},
        {QStringLiteral("annotation"), QJsonObject::fromVariantMap(m_annotation)}};
    QString error;
    // The folder is new, so the copy never meets an existing file; the annotation is written whole
    // or not at all.
    if (!QFile::copy(source.absoluteFilePath(), copy) ||
        !AtomicFileWriter::writeFile(copy + QLatin1String(annotationSuffix),
                                     QJsonDocument(sidecar).toJson(), &error)) {
        qWarning("DocumentInteractionController: the document was not copied for the hand-off %s",
                 qPrintable(error));
        // On failure the whole folder goes, so no half-finished hand-off is left in the inbox.
        QDir(folder).removeRecursively();
        return false;
    }
    // Launch reports only whether the application was started, not whether it read the copy.
    if (!application.launch({copy})) {
        qWarning("DocumentInteractionController: %s did not start", qPrintable(application.id()));
        QDir(folder).removeRecursively();
        return false;
    }
    if (m_delegate)
        m_delegate->documentInteractionControllerDidEndSendingToApplication(*this,
                                                                            application.id());
    return true;
}

} // namespace platform
