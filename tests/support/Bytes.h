#pragma once

// Byte strings written as lists of numbers, for comparing what went over the wire.

#include <QByteArray>

#include <initializer_list>

namespace seq::test {

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    result.reserve(qsizetype(values.size()));
    for (int v : values)
        result.append(char(v));
    return result;
}

} // namespace seq::test
