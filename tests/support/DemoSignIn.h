#pragma once
// Signs the client in to a demo stand-in by e-mail code, as a user would: asks for a code,
// reads it from what the stand-in prints, and verifies it. The token lands in the keychain.
// Header-only: the tests that use it link the service library, the support library does not.
#include "API.h"
#include "Await.h"
#include "StandIn.h"

#include <QTest>

namespace DemoSignIn {

// Fails the calling test (through QTRY_VERIFY) when no code shows within its time-out.
inline void as(StandIn &demo, const QString &email = QStringLiteral("a@b.co"))
{
    Await::result(API::shared().startSignIn(email));
    const QString mark = email + QStringLiteral(": ");
    QTRY_VERIFY(demo.output().contains(mark));
    Await::result(API::shared().verify(email, demo.output().section(mark, 1).left(6)));
}

} // namespace DemoSignIn
