// tamsor-portal-standin: the settings portal stand-in as a program of its own, for drives that
// run the app itself on a private session bus. It prints "PORTAL READY" once it owns the
// portal's name, then takes one command per line on stdin:
//   scheme <n>   the desktop's colour scheme becomes n (0, 1 dark, 2 light): SettingChanged
//                goes out and "ANNOUNCED <n> <signature>" is printed
//   quit         gives the name up and ends
// Options: --scheme <n> (the scheme answered at first), --version <1|2>.
#include "PortalStandIn.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PortalStandIn portal;
    const auto args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--scheme"))
            portal.setScheme(args.at(i + 1).toUInt());
        else if (args.at(i) == QLatin1String("--version"))
            portal.setVersion(args.at(i + 1).toUInt());
    }
    QTextStream out(stdout);
    if (!portal.start()) {
        fprintf(stderr, "could not take org.freedesktop.portal.Desktop on the session bus\n");
        return 1;
    }
    out << "PORTAL READY" << Qt::endl;

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const auto words = QString::fromUtf8(pending.left(end)).simplified().split(QLatin1Char(' '));
            pending.remove(0, end + 1);
            if (words.value(0) == QLatin1String("quit")) {
                app.quit();
                return;
            }
            if (words.value(0) == QLatin1String("scheme") && words.size() == 2) {
                const uint scheme = words.at(1).toUInt();
                if (portal.announce(scheme))
                    out << "ANNOUNCED " << scheme << ' ' << portal.lastSignature() << Qt::endl;
                else
                    out << "NOT SENT " << scheme << Qt::endl;
            }
        }
    });
    return app.exec();
}
