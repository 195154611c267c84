#pragma once
// Timing curves of the app's motion, for QML animations (easing.type: Easing.BezierSpline).
// A spring without overshoot (damping fraction 1) of a given response settles like
// 1 - (1 + wt)e^(-wt) with w = 2π / response; it is drawn as a spline of that curve over the
// time it takes to come within 0.1 % of its target.
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

class Motion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The spring's curve (a BezierSpline); pair it with springDuration(response).
    Q_PROPERTY(QVariantList spring READ spring CONSTANT)
    // Ease-in-out and ease-out curves (BezierSpline).
    Q_PROPERTY(QVariantList easeInOut READ easeInOut CONSTANT)
    Q_PROPERTY(QVariantList easeOut READ easeOut CONSTANT)

public:
    [[nodiscard]] static QVariantList spring();
    [[nodiscard]] static QVariantList easeInOut();
    [[nodiscard]] static QVariantList easeOut();
    // The ease-in-out curve's value at progress (0 to 1), for motion computed from a clock.
    Q_INVOKABLE static double easeInOutAt(double progress);
    // Milliseconds a critically damped spring of this response (seconds) takes to settle.
    Q_INVOKABLE static int springDuration(double response);
    // How far (0 to 1) such a spring has come after the given seconds.
    Q_INVOKABLE static double springProgress(double response, double seconds);

    static Motion *create(QQmlEngine *, QJSEngine *);

private:
    Motion() = default;
};
