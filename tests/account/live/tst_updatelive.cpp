// The update flow in the app's real window, as a user meets it: "Check for Updates…" in the
// window's menu, the offer, "Update Now" by Return, the "Updating…" alert that cannot be closed, and the
// notice for an archive that is not what its signature says. Screenshots of each alert go to
// TAMSOR_SHOTS. Runs once per interface language (TAMSOR_TEST_LANG).
#include "AppUpdate.h"
#include "Lang.h"
#include "LiveDrive.h"
#include "Settings.h"
#include "StandIn.h"
#include "Store.h"
#include "TamsorAIApp.h"
#include "UpdateFixture.h"
#include "UpdatePrompt.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
using LiveDrive::find;
} // namespace

class TestUpdateLive : public QObject
{
    Q_OBJECT

    StandIn m_standin;
    QString m_shots = qEnvironmentVariable("TAMSOR_SHOTS");
    QString m_lang = qEnvironmentVariable("TAMSOR_TEST_LANG", u"en"_s);
    UpdateFixture::Key m_key = UpdateFixture::Key::make();

    void shoot(QQuickWindow *window, const QString &moment)
    {
        if (m_shots.isEmpty())
            return;
        QDir().mkpath(m_shots);
        QTest::qWait(400); // the dialog's entrance
        QVERIFY(window->grabWindow().save(m_shots + u"/update-live-%1-%2.png"_s.arg(moment, m_lang)));
    }

private Q_SLOTS:
    void checkOfferAndACorruptArchive()
    {
        LiveDrive::failOnQmlWarnings();
        QVERIFY(m_standin.running());
        Settings::set(u"lang"_s, m_lang);
        Settings::set(u"apiBase"_s, m_standin.base().toString());
        Settings::set(u"TamsorUpdateFeed"_s, m_standin.base().resolved(QUrl(u"updates/ai.json"_s)).toString());
        UpdateRules::setRunningForTesting(u"1.0.0"_s, u"1"_s);
        AppUpdate::setPublicKeyForTesting(m_key.minisignPublic());
        UpdateFixture::Root root;
        QVERIFY(root.fine());

        // A release whose archive was damaged after it was signed.
        const QByteArray signedArchive = UpdateFixture::zip(
            UpdateFixture::release(u"tamsor"_s, u"com.tamsor.ai"_s, u"1.1.0"_s, u"2"_s));
        QByteArray served = signedArchive;
        served[served.size() / 2] = char(served[served.size() / 2] ^ 0x5a);
        const QString sha = QString::fromLatin1(QCryptographicHash::hash(served, QCryptographicHash::Sha256).toHex());
        m_standin.script(QJsonArray{
            QJsonObject{{u"path"_s, u"updates/ai.json"_s},
                        {u"json"_s, QJsonObject{{u"version"_s, u"1.1.0"_s}, {u"build"_s, u"2"_s},
                                               {u"url"_s, m_standin.base().resolved(QUrl(u"releases/tamsor.zip"_s)).toString()},
                                               {u"sha256"_s, sha}}}},
            QJsonObject{{u"path"_s, u"releases/tamsor.zip"_s}, {u"delay"_s, 1.5},
                        {u"base64"_s, QString::fromLatin1(served.toBase64())}},
            QJsonObject{{u"path"_s, u"releases/tamsor.zip.minisig"_s},
                        {u"body"_s, QString::fromLatin1(m_key.sign(signedArchive))}}});

        Store::shared();
        TamsorAIApp::applyLanguage();
        QQmlApplicationEngine engine;
        auto *window = TamsorAIApp::load(engine);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const bool arabic = m_lang == u"ar"_s;

        // The menu command, as chosen from the window's menu.
        auto *command = window->findChild<QObject *>(u"checkForUpdates"_s);
        QVERIFY(command);
        QVERIFY(QMetaObject::invokeMethod(command, "trigger"));
        QTRY_VERIFY_WITH_TIMEOUT(UpdatePrompt::shared().onScreen(), 10000);
        QCOMPARE(UpdatePrompt::shared().title(), arabic ? u"Tamsor AI 1.1.0 جاهز"_s : u"Tamsor AI 1.1.0 is ready"_s);
        QTRY_VERIFY(find(window->contentItem(), u"promptButton0"_s));
        shoot(window, u"offer"_s);

        // Return takes the preferred button, "Update Now", wherever the focus is.
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->contentItem()->forceActiveFocus();
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(AppUpdate::shared().updating());
        QCOMPARE(UpdatePrompt::shared().title(), arabic ? u"جارٍ التحديث…"_s : u"Updating…"_s);
        QVERIFY(UpdatePrompt::shared().buttonList().isEmpty());
        shoot(window, u"updating"_s);
        QTest::keyClick(window, Qt::Key_Escape); // cannot be closed
        QVERIFY(UpdatePrompt::shared().onScreen());

        QTRY_VERIFY_WITH_TIMEOUT(!AppUpdate::shared().updating(), 20000);
        QTRY_VERIFY(UpdatePrompt::shared().onScreen());
        QCOMPARE(UpdatePrompt::shared().title(), arabic ? u"لم يُثبَّت التحديث"_s : u"The update didn't install"_s);
        QCOMPARE(UpdatePrompt::shared().message(), arabic ? u"التحديث غير موقَّع من Tamsor، لذلك لم يُثبَّت."_s
                                                          : u"The update isn't signed by Tamsor, so it wasn't installed."_s);
        QTRY_VERIFY(find(window->contentItem(), u"promptButton0"_s));
        shoot(window, u"not-signed"_s);
        QCOMPARE(root.current(), u"1.0.0-1"_s);
        QVERIFY(root.staging().isEmpty());

        // The notice's only button, "OK", is Return's (and Escape's).
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!UpdatePrompt::shared().onScreen());
        QVERIFY(!AppUpdate::shared().note());
    }
};

int main(int argc, char **argv)
{
    TamsorAIApp::prepare();
    QApplication app(argc, argv);
    TestUpdateLive test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_updatelive.moc"
