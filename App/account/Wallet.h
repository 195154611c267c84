#pragma once
// The wallet sheet's words: the plan's one-line summary and the points in the system locale's
// number format. QML singleton; main thread.
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

struct Points;

class Wallet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // The first rule that holds: paused, starter points, keep going, else the plan and packs.
    [[nodiscard]] static QString summary(const Points &points);
    Q_INVOKABLE QString summaryOf(const QVariant &points) const;
    // An integer with the system locale's grouping.
    Q_INVOKABLE QString grouped(int value) const;
    // The bar shows only for a total above zero.
    Q_INVOKABLE bool hasBar(const QVariant &points) const;
};
