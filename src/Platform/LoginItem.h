#pragma once

#include <QString>

// Starting the program when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual bool isEnabled() const = 0;
    virtual bool setEnabled(bool enabled, QString* error) = 0;
};
