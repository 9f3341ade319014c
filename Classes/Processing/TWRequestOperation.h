#pragma once

#include "Catalogue/Image.h"
#include "Platform/Core/Operation.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ProcessInfo;

// The second step of a processing run: writes the task XML from the bundle's
// "request_template_collage.txt", signs it, posts it to the processing service's "/addtask"
// and hands on the address the result is asked for at. Callbacks run on the main thread.
class TWRequestOperation : public platform::Operation {
public:
    // The poll address: the service's "/getresult?request_id=<id>", the id encoded.
    using CompleteBlock = std::function<void(const QString &pollAddress)>;
    // A message for the user.
    using FailureBlock = std::function<void(const QString &message)>;

    // What the task is made of, taken from the request model when it is set, so that the
    // step never reads a model the screens may change meanwhile.
    struct TaskModel {
        QString methodName;
        // None for a model whose method is unknown.
        std::optional<QString> params;
        QStringList cropRects;
        QList<double> rotations;

        static TaskModel of(const ProcessInfo &info);
    };

    TWRequestOperation() = default;

    QList<Image> images() const { return m_images; }
    void setImages(const QList<Image> &images) { m_images = images; }
    std::shared_ptr<const ProcessInfo> processInfo() const { return m_processInfo; }
    void setProcessInfo(std::shared_ptr<const ProcessInfo> info);
    // The upload addresses the upload step settled, in photo order; a photo beyond the list
    // uses its stored address (URL slot 2).
    QStringList imageURLs() const { return m_imageURLs; }
    void setImageURLs(const QStringList &urls) { m_imageURLs = urls; }
    void setCompleteBlock(CompleteBlock block) { m_completeBlock = std::move(block); }
    void setFailureBlock(FailureBlock block) { m_failureBlock = std::move(block); }

    // The method's parameter text; nothing for a method other than 1 (collage) and 0 (a
    // caricature model).
    static std::optional<QString> paramsByProcessInfo(const ProcessInfo &info);
    // One photo's line of the task; the address is escaped for XML, and an empty crop gives
    // no rectf attribute.
    static QString imageItem(const QString &address, const QString &cropRect, qint64 order,
                             qint64 rotation);
    // The text with every placeholder replaced in one pass from left to right, so that text
    // put in is never taken for a placeholder. Where two placeholders start alike the longer
    // one wins.
    static QString filledTemplate(const QString &text,
                                  const QList<QPair<QString, QString>> &values);
    // The whole task for the photos' addresses; nothing, with *error, when the template is
    // missing, the method unknown or a photo lacks an address, crop entry or rotation.
    static std::optional<QString> taskXml(const TaskModel &model, const QStringList &addresses,
                                          QString *error = nullptr);

protected:
    void main() override;

private:
    // The step's body, on the operation's thread.
    void processImages();
    void fail(const QString &message);

    QList<Image> m_images;
    std::shared_ptr<const ProcessInfo> m_processInfo;
    std::optional<TaskModel> m_model;
    QStringList m_imageURLs;
    CompleteBlock m_completeBlock;
    FailureBlock m_failureBlock;
};
