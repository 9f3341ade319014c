#pragma once

#include <QObject>

namespace platform {

// Base of the application's delegate: the one object that lives for the whole process and
// holds the state every screen shares. The application object keeps a plain pointer to it.
class ApplicationDelegate : public QObject {
    Q_OBJECT

public:
    explicit ApplicationDelegate(QObject *parent = nullptr);
    ~ApplicationDelegate() override;
};

} // namespace platform
