#pragma once

#include "Catalogue/Image.h"
#include "Platform/Core/Operation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The first step of a processing run: puts every photo of the run on the temporary upload
// service. A photo keeps its earlier upload (URL slot 2) while that address answers a HEAD
// request with 200; any other photo is uploaded and the address answered is stored in its
// slot 2. Callbacks run on the main thread.
class TWUploadOperation : public platform::Operation {
public:
    // Every photo has an address: the run's addresses in photo order, as this step settled
    // them (a bundle sample uploaded again has a new one, which its slot does not show).
    using CompleteBlock = std::function<void(const QStringList &imageURLs)>;
    // Why the step failed.
    using FailureBlock = std::function<void(const QString &message)>;

    TWUploadOperation() = default;

    QList<Image> images() const { return m_images; }
    void setImages(const QList<Image> &images) { m_images = images; }
    void setCompleteBlock(CompleteBlock block) { m_completeBlock = std::move(block); }
    void setFailureBlock(FailureBlock block) { m_failureBlock = std::move(block); }

    // The whole text is an http(s) address of a JPEG, PNG or GIF file.
    static bool validateURLString(const QString &text);

protected:
    void main() override;

private:
    // Nothing when the photo is uploaded; else why the step failed.
    std::optional<QString> settleAddress(const Image &image, QString *address);
    void fail(const QString &message);

    QList<Image> m_images;
    CompleteBlock m_completeBlock;
    FailureBlock m_failureBlock;
};
