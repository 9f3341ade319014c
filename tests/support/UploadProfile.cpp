/*
 * Builds a delegate of its own on a copy of the main bundle, with real network monitors off, and
 * installs it as the application's delegate. It can set the upload size of both network profiles,
 * then starts simulated reachability on the given network. The earlier monitor setting comes back
 * in the destructor.
 */
#include "UploadProfile.h"

#include "Catalogue/TWSettings.h"
#include "Platform/Core/Bundle.h"
#include "Platform/Services/Reachability.h"
#include "Platform/UI/Application.h"
#include "Shell/kelvoAppDelegate.h"

UploadProfile::UploadProfile(int network, std::optional<qint32> uploadSize)
    : m_realBackends(platform::Reachability::realBackendsEnabled()) {
    platform::Reachability::setRealBackendsEnabled(false);
    // The bundle is declared before the delegate, so it outlives the delegate that refers to it.
    m_bundle = std::make_unique<platform::Bundle>(platform::Bundle::main().path());
    m_delegate = std::make_unique<kelvoAppDelegate>(*m_bundle);
    platform::Application::shared().setDelegate(m_delegate.get());
    if (uploadSize) {
        kelvoAppDelegate::SettingsMap settings = m_delegate->settings();
        for (const QString &key :
             {kelvoAppDelegate::edgeSettingsKey, kelvoAppDelegate::wifiSettingsKey}) {
            const auto previous = settings.value(key);
            // With no earlier profile the new one is of type 2; otherwise it keeps the earlier
            // profile's current type.
            auto profile = std::make_shared<TWSettings>(previous ? previous->currentType() : 2);
            profile->setImageSizeUpload(*uploadSize);
            settings.insert(key, profile);
        }
        m_delegate->setSettings(settings);
    }
    m_delegate->startReachability();
    m_delegate->wifiReach()->setSimulatedStatus(network);
}

UploadProfile::~UploadProfile() {
    // The delegate goes first, while real monitors are still off.
    m_delegate.reset();
    platform::Reachability::setRealBackendsEnabled(m_realBackends);
}
