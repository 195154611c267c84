/*
 * Computes the spring and easing curves that QML animations use. The spring is normalised over its
 * settling time, so one point list serves every response and springDuration() alone carries the
 * real time. springProgress() evaluates the same motion directly from elapsed seconds, without
 * that normalisation.
 */
#include "Motion.h"

#include <QEasingCurve>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// w·t at which (1 + wt)e^(-wt) falls below 0.001.
constexpr double settle = 9.2335;

double rawCurve(double s)
{
    const double x = settle * s;
    return 1.0 - (1.0 + x) * std::exp(-x);
}
double curve(double s)
{
    // The raw curve ends near 0.999 at s = 1; dividing by that end value makes it land on 1.
    return rawCurve(s) / rawCurve(1.0);
}
double slope(double s)
{
    const double x = settle * s;
    return settle * x * std::exp(-x) / rawCurve(1.0);
}
} // namespace

QVariantList Motion::spring()
{
    static const QVariantList points = [] {
        // Denser where the curve bends most; each piece is the cubic Hermite of its ends.
        // At most ten pieces: Qt 6.4's spline easing writes past its buffers beyond that.
        const double knots[] = {0, 0.05, 0.1, 0.16, 0.24, 0.34, 0.48, 0.68, 1.0};
        QVariantList list;
        for (size_t i = 1; i < std::size(knots); ++i) {
            const double a = knots[i - 1], b = knots[i], h = b - a;
            const double ya = curve(a), yb = curve(b);
            // A Hermite piece becomes a Bézier by placing the control points a third of the width
            // in from each end, along the end slopes.
            list << a + h / 3 << ya + slope(a) * h / 3 << b - h / 3 << yb - slope(b) * h / 3;
            list << b << (i + 1 == std::size(knots) ? 1.0 : yb);
        }
        return list;
    }();
    return points;
}

QVariantList Motion::easeInOut()
{
    return {0.42, 0.0, 0.58, 1.0, 1.0, 1.0};
}

QVariantList Motion::easeOut()
{
    return {0.0, 0.0, 0.58, 1.0, 1.0, 1.0};
}

double Motion::easeInOutAt(double progress)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

int Motion::springDuration(double response)
{
    if (!(response > 0))
        return 0;
    const double omega = 2 * std::numbers::pi / response;
    // A response of 0.5 s gives omega of about 12.57, so 9.2335 / 12.57 s rounds to 735 ms.
    return int(std::lround(settle / omega * 1000));
}

double Motion::springProgress(double response, double seconds)
{
    if (!(response > 0) || seconds <= 0)
        return seconds <= 0 ? 0.0 : 1.0;
    const double x = 2 * std::numbers::pi / response * seconds;
    return 1.0 - (1.0 + x) * std::exp(-x);
}

Motion *Motion::create(QQmlEngine *, QJSEngine *)
{
    static Motion instance;
    // The instance is a function static, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}
