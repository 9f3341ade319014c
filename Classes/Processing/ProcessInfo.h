#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The request model of one processing run: the template, one crop rectangle and one
// rotation per photo, and the options. A plain value holder; users keep the lists at
// least as long as the run's photos.
class ProcessInfo {
public:
    // A collage request (method 1).
    ProcessInfo();
    virtual ~ProcessInfo();
    ProcessInfo(const ProcessInfo &) = delete;
    ProcessInfo &operator=(const ProcessInfo &) = delete;

    // 1 for a collage request, 0 for a caricature request; fixed when made.
    qint32 method() const { return m_method; }
    // The method name sent to the processing service; empty for an unknown method.
    virtual QString methodName() const;

    // The template's title; empty in a caricature request.
    QString templateName() const { return m_templateName; }
    void setTemplateName(const QString &name) { m_templateName = name; }
    // "(left,top,right,bottom)" per photo, in the order of the run's photos.
    QStringList cropRects() const { return m_cropRects; }
    void setCropRects(const QStringList &rects) { m_cropRects = rects; }
    // Degrees (0, 90, 180 or 270) per photo, same order.
    QList<double> rotations() const { return m_rotations; }
    void setRotations(const QList<double> &rotations) { m_rotations = rotations; }
    // The caption the user typed; empty when none.
    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    bool isAnimated() const { return m_animated; }
    void setAnimated(bool value) { m_animated = value; }
    // Caricature: let the service crop to the face.
    bool isCropPortrait() const { return m_isCropPortrait; }
    void setIsCropPortrait(bool value) { m_isCropPortrait = value; }
    // The logo is stamped locally; the service never sees this flag.
    bool isWaterMark() const { return m_waterMark; }
    void setWaterMark(bool value) { m_waterMark = value; }

protected:
    explicit ProcessInfo(qint32 method);

private:
    qint32 m_method;
    QString m_templateName;
    QStringList m_cropRects;
    QList<double> m_rotations;
    QString m_text;
    bool m_animated = false;
    bool m_isCropPortrait = false;
    bool m_waterMark = false;
};
