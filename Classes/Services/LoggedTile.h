#pragma once

#include <QString>

// A catalogue tile that the event log lists when it is fully visible in its grid, under
// the value it logs (a group tile's group name, a template tile's title).
class LoggedTile {
public:
    virtual ~LoggedTile() = default;

    virtual QString loggedValue() const = 0;
};
