#pragma once
// A page made from the home screen in a real window against the demo stand-in: a page studio
// opened, a request typed and "Make it" pressed, the questions skipped, the page streamed.
// Returns when the page is finished, its PDF/Email row on screen; a failure fails the calling
// test (check QTest::currentTestFailed()).
#include "Home.h"
#include "LiveDrive.h"
#include "StandIn.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace MakeRoad {

// nth: how many "make" requests the stand-in has seen once this page is asked for.
inline void makePage(QQuickWindow *window, Home *home, LiveDrive::Presser &presser, StandIn &s,
                     const QString &request, int nth)
{
    const auto visible = [window](const QString &name) {
        return LiveDrive::find(window->contentItem(), name, LiveDrive::Seen::VisibleBranch);
    };
    const auto makes = [&s] { return int(s.requestsTo(QStringLiteral("api/ai?action=make")).size()); };
    home->makeOpen(QStringLiteral("trip"), QString());
    QTRY_COMPARE(home->screen(), Home::Screen::Make);
    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((field = visible(QStringLiteral("askingField"))), 30'000);
    qInfo() << "make screen" << nth;
    field->forceActiveFocus();
    QTRY_VERIFY(field->hasActiveFocus());
    LiveDrive::type(window, request);
    QTRY_COMPARE(field->property("text").toString(), request);
    QVERIFY2(presser.press(QStringLiteral("go")), "go");
    // A request with words asks a few things first; skipped, the page is made at once.
    QTRY_COMPARE_WITH_TIMEOUT(home->screen(), Home::Screen::Brief, 30'000);
    QVERIFY2(presser.press(QStringLiteral("skip")), "skip");
    QTRY_COMPARE_WITH_TIMEOUT(home->screen(), Home::Screen::Make, 30'000);
    QTRY_COMPARE_WITH_TIMEOUT(makes(), nth, 30'000);
    QTRY_VERIFY_WITH_TIMEOUT(visible(QStringLiteral("pdf")), 60'000);
    auto *page = home->page();
    QVERIFY(page);
    QTRY_VERIFY_WITH_TIMEOUT(!page->property("running").toBool(), 60'000);
    qInfo() << "page made" << nth;
}

} // namespace MakeRoad
