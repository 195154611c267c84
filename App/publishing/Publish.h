#pragma once
// What the publishing views need beside the session: the targets in their order, the test
// for an address taken from an answer, and the Firebase key-file reader.
#include "ShipKind.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

class Publish : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // shipKind values, in the order every list shows them.
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)

public:
    explicit Publish(QObject *parent = nullptr) : QObject(parent) {}
    [[nodiscard]] static QVariantList kinds();
    // The kind of a raw value; undefined for anything else.
    Q_INVOKABLE static QVariant kind(const QString &raw);
    // The panel's sheet items (shipModal values): a target's connect sheet, an outside page.
    Q_INVOKABLE static QVariant connectModal(const QString &raw);
    Q_INVOKABLE static QVariant webModal(const QUrl &url);
    // Supabase's access-token page of the account, on the same host as its help page.
    Q_INVOKABLE static QUrl supabaseTokens();
    // A text that forms an absolute address (the browser decides which schemes it shows).
    Q_INVOKABLE static bool isAddress(const QString &text);

    // A Firebase service-account key: an object whose "type" is "service_account". Files over
    // this size are not keys and are not read.
    static constexpr qint64 keyLimit = 1024 * 1024;
    // {ok: true, token: the whole file as UTF-8, project: its "project_id" (undefined unless
    // text)} or {ok: false, error: the sentence in the language in force}.
    Q_INVOKABLE static QVariantMap readKey(const QUrl &file);
    // The same check on bytes already read.
    [[nodiscard]] static QVariantMap keyFrom(const QByteArray &bytes);
    [[nodiscard]] static QString notAKey();
};
