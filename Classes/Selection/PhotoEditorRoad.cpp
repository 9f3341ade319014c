/*
 * Static helpers for the photo editor's trip from a photo screen. open builds the editor from a
 * full-size image and presents it under the loading overlay. On Done, finish sends the group's
 * event, dismisses the editor and calls renderAndKeep, which renders the edits, stores the JPEG
 * among the results and passes the result to the caller's handOn for the share screen. Each async
 * step holds the screen by QPointer and checks it before touching it, so a screen closed in the
 * meantime gets no callback.
 */
#include "PhotoEditorRoad.h"

#include "Catalogue/CacheManager.h"
#include "Catalogue/Image.h"
#include "PhotoPicking.h"
#include "Platform/Components/PhotoEditor/PhotoEditorController.h"
#include "Platform/Components/PhotoEditor/PhotoEditorCustomization.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Core/MainQueue.h"
#include "Platform/UI/AlertView.h"
#include "Platform/UI/NavigationController.h"
#include "Services/TWAnalitic.h"
#include "Shell/BaseViewController.h"

using platform::PhotoEditorController;

bool PhotoEditorRoad::open(BaseViewController &screen,
                           platform::PhotoEditorControllerDelegate *delegate,
                           const platform::Image &original) {
    platform::NavigationController *navigation = screen.navigationController();
    // Without a navigation controller there is nothing to present from, so it returns false with
    // no alert.
    if (!navigation)
        return false;
    QString error;
    // create reports its reason through `error`; that text reaches only the log, and the user sees
    // the generic alert.
    const std::shared_ptr<PhotoEditorController> editor =
        PhotoEditorController::create(original, &error);
    if (!editor) {
        // The photo's file is gone or does not decode (a photo-flow copy replaced by a
        // refresh, say): nothing opens, and the user hears why.
        qWarning("PhotoEditorRoad: the photo editor cannot open: %s", qPrintable(error));
        auto *alert =
            new platform::AlertView(QString(), platform::Bundle::localized("error_unknown"),
                                    platform::Bundle::localized("message_ok"));
        alert->show();
        return false;
    }
    editor->setDelegate(delegate);
    // The overlay goes up before the present and comes down in its completion, which the QPointer
    // skips if the screen was destroyed while the editor animated in.
    screen.startLoading();
    QPointer<BaseViewController> guard(&screen);
    navigation->presentViewController(editor, true, [guard] {
        if (guard)
            guard->stopLoading();
    });
    return true;
}

bool PhotoEditorRoad::openWithTools(BaseViewController &screen,
                                    platform::PhotoEditorControllerDelegate *delegate,
                                    const Image &image, const QStringList &tools,
                                    platform::Image &original) {
    // Set before open creates the editor, so the editor is built with this tool order.
    platform::PhotoEditorCustomization::setToolOrder(tools);
    // `original` is filled before open, so the caller holds it even when open returns false.
    original = CacheManager::getCachedImageWithName(image.name());
    return open(screen, delegate, original);
}

void PhotoEditorRoad::renderAndKeep(QPointer<BaseViewController> screen,
                                    const PhotoEditorController &editor,
                                    const platform::Image &original,
                                    std::function<void(const platform::Image &)> done) {
    editor.renderFullSize(original, [screen, original, done = std::move(done)](
                                        const platform::Image &rendered, const QString &error) {
        // The screen is touched on the main thread only; it may be gone by then.
        platform::MainQueue::async([screen] {
            if (screen)
                screen->stopLoading();
        });
        // A failed render stops here: the overlay still goes, but nothing is stored and `done`
        // never runs.
        if (!error.isEmpty()) {
            qWarning("PhotoEditorRoad: the edited photo was not rendered: %s", qPrintable(error));
            return;
        }
        // A render with no error but a null image keeps the unedited original as the result.
        const platform::Image result = rendered.isNull() ? original : rendered;
        // Stored before the hop to the main thread, so the result is kept even when the screen is
        // gone by the time `done` would run.
        CacheManager::addToResults(result.jpegData(resultJpegQuality));
        platform::MainQueue::async([screen, result, done] {
            if (screen && done)
                done(result);
        });
    });
}

void PhotoEditorRoad::finish(BaseViewController &screen, PhotoEditorController *editor,
                             const platform::Image &original, Finish steps) {
    // Any mode other than kEditorType counts as the stickers group for the event.
    const bool editorGroup = steps.quilleryType == PhotoPicking::kEditorType;
    // The event goes out before the navigation check, so it is sent even when nothing is
    // dismissed.
    TWAnalitic::sendAction(editorGroup ? QStringLiteral("editor_done")
                                       : QStringLiteral("stickers_done"));
    platform::NavigationController *navigation = screen.navigationController();
    if (!navigation)
        return;
    if (steps.loadingBeforeDismiss)
        screen.startLoading();
    QPointer<BaseViewController> guard(&screen);
    QPointer<PhotoEditorController> reporter(editor);
    navigation->dismissViewController(true, [guard, reporter, original, steps = std::move(steps)] {
        if (!guard)
            return;
        // The editor object is gone by the end of the dismissal, so there is nothing to render;
        // only an overlay raised before the dismissal is taken down.
        if (!reporter) {
            if (steps.loadingBeforeDismiss)
                guard->stopLoading();
            return;
        }
        if (steps.dismissed)
            steps.dismissed();
        // Either way the overlay is up from here until renderAndKeep's render ends.
        if (!steps.loadingBeforeDismiss)
            guard->startLoading();
        // handOn runs only after a successful render, with the stored result and the screen's
        // mode, under the share screen's interface file.
        renderAndKeep(
            guard, *reporter, original,
            [mode = steps.quilleryType, handOn = steps.handOn](const platform::Image &result) {
                ShareContent content;
                content.image = result;
                content.quilleryType = mode;
                handOn(QStringLiteral("ShareViewController"), content);
            });
    });
}
