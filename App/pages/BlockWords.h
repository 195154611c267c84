#pragma once
// What a block says to a screen reader where its drawing says it only to the eye: a chart by
// its name (its title, else its kind) and its values in words, series by series, in the
// interface's language. QML singleton; pure functions of the block.
#include <QJsonObject>
#include <QObject>
#include <QQmlEngine>

class BlockWords : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit BlockWords(QObject *parent = nullptr);

    // The chart's title; without one, what kind of chart it is ("Bar chart").
    Q_INVOKABLE static QString chartName(const QJsonObject &block);
    // Every value the chart draws, with its label: "W1 2, W2 4, W3 5 (hours)"; with several
    // series each goes by its name ("Sales: W1 2, W2 4; Costs: W1 1, W2 3"). "" for no values.
    Q_INVOKABLE static QString chartValues(const QJsonObject &block);
};
