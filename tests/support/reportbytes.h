#pragma once

#include <QByteArray>

#include <initializer_list>

// Report bytes written as a list of numbers, as the board protocol lists them.
inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}
