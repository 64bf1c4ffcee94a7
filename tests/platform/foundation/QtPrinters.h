/*
 * GoogleTest finds PrintTo by argument-dependent lookup, so these overloads sit in the global
 * namespace beside the Qt types.
 */
#pragma once

// Readable GoogleTest output for Qt values.
#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QVariant& value, std::ostream* os) {
    *os << "QVariant(" << value.typeName() << ", " << value.toString().toStdString() << ")";
}
