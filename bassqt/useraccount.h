#pragma once

#include <QString>

// Who the current user of the makers' web services is. The user name is also
// the profile name: empty means no profile. The password is never kept in the
// settings; it stays empty unless a caller sets it.
class UserInfo
{
public:
    UserInfo() = default;
    UserInfo(const UserInfo &) = default;
    UserInfo &operator=(const UserInfo &) = default;
    ~UserInfo() = default;

    QString userId;
    QString userName;
    QString password;
};
