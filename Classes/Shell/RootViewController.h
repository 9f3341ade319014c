#pragma once

#include "BaseViewController.h"

// The phone's home screen; for now an empty screen under the navigation bar.
class RootViewController : public BaseViewController {
    Q_OBJECT

public:
    static const QString analyticsName;

    RootViewController();

protected:
    void viewDidLoad() override;
};
