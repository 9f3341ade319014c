#pragma once

#include "DesktopApplication.h"

#include <QFrame>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QPushButton;
class QWidget;

namespace platform {

class DocumentInteractionControllerDelegate;

// Hands a file to another application of the desktop through an open-in menu. The menu
// offers the desktop's default application for the document's type identifier (a UTI, taken
// as the MIME type "application/x-<uti>", which a receiving application lists in its desktop
// entry) and the default application for the file's content type. The chosen application
// gets its own copy of the file in an inbox folder, beside it "<file>.annotation.json" with
// {"uti": ..., "annotation": {...}}, and is started on the copy with `gio launch`; so the
// sender may delete its file once the hand-off has ended. Main thread.
class DocumentInteractionController : public QObject {
    Q_OBJECT

public:
    static constexpr const char *annotationSuffix = ".annotation.json";

    explicit DocumentInteractionController(const QUrl &fileUrl);
    ~DocumentInteractionController() override;

    QUrl url() const { return m_url; }
    QString uti() const { return m_uti; }
    void setUti(const QString &uti) { m_uti = uti; }
    QVariantMap annotation() const { return m_annotation; }
    // Only values JSON can hold reach the receiver.
    void setAnnotation(const QVariantMap &annotation) { m_annotation = annotation; }
    // Not owned; its owner clears it before it goes.
    void setDelegate(DocumentInteractionControllerDelegate *delegate) { m_delegate = delegate; }

    // "application/x-" followed by the identifier in lower case; empty for an identifier
    // that is not one.
    static QString mimeTypeForUti(const QString &uti);
    // The applications the menu offers, the one for the type identifier first.
    QList<DesktopApplication> applications() const;
    // Where the copies for receivers go: "Inbox" in the home root's temporary folder.
    static QString inboxDirectory();
    // Removes the copies of earlier hand-offs, which their receivers have long read; called
    // once at start-up, before any hand-off of this run.
    static void removeEarlierHandOffs();

    // Shows the menu beside `rect` of `view`; false, showing nothing, when no application
    // takes the document or the file cannot be read.
    bool presentOpenInMenuFromRect(const QRect &rect, QWidget *view, bool animated);
    void dismissMenuAnimated(bool animated);
    // The menu on show, null otherwise; its buttons name the applications, then "Cancel".
    QFrame *openInMenu() const { return m_menu; }
    QList<QPushButton *> menuButtons() const;

    // What a tap on an application's entry does: the copy, its annotation and the launch;
    // the delegate hears of the end. False when the copy or the launch failed.
    bool sendToApplication(const DesktopApplication &application);

private:
    QUrl m_url;
    QString m_uti;
    QVariantMap m_annotation;
    DocumentInteractionControllerDelegate *m_delegate = nullptr;
    QPointer<QFrame> m_menu;
};

} // namespace platform
