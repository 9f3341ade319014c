#pragma once

#include "ProcessInfo.h"

// The request model of a caricature run (method 0).
class ProcessInfoCartoon : public ProcessInfo {
public:
    ProcessInfoCartoon();

    // "caricature", or "animated_caricature" with morphing.
    QString methodName() const override;

    // The caricature effect, 0 to 14; the template's id.
    qint32 cartoonEffectType() const { return m_cartoonEffectType; }
    void setCartoonEffectType(qint32 type) { m_cartoonEffectType = type; }
    bool useCartoon() const { return m_useCartoon; }
    void setUseCartoon(bool value) { m_useCartoon = value; }
    // An animated (morphing) result.
    bool useMorphing() const { return m_useMorphing; }
    void setUseMorphing(bool value) { m_useMorphing = value; }

    // The display name of an effect type; empty outside 0 to 14.
    static QString effectNameByType(qint32 type);

private:
    qint32 m_cartoonEffectType = 0;
    bool m_useCartoon = false;
    bool m_useMorphing = false;
};
