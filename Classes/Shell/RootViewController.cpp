/*
 * A home screen whose only addition is counting its views under the "Home" analytics name.
 */
#include "RootViewController.h"

const QString RootViewController::analyticsName = QStringLiteral("Home");

RootViewController::RootViewController() = default;

void RootViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setScreenName(analyticsName);
}
