#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the home root at a fresh temporary folder for as long as it lives, then puts the
// previous root back and removes the folder.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
