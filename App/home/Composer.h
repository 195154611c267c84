#pragma once
// The composer card of the Create tab, where every request starts. It owns no state: the text,
// the attachments, the offered improvement and the dictation are the home screen's, and a
// finished request goes to the home screen's router (startAny). This is the card's view model:
// what it shows (send allowed, the studio chip, the improve button) and what its buttons do.
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <optional>

#include "Home.h"
#include "StudioInfo.h"

class Catalogue;

namespace ComposerRules {

// Trims spaces and tabs (every space separator, no line break) at both ends.
[[nodiscard]] QString trimSpaces(const QString &text);
// The send rule: nothing while documents are read; else a text with more than spaces and tabs,
// or a photo, or a document.
[[nodiscard]] bool canSend(const QString &typing, bool readingFiles, bool hasPhotos, bool hasFiles);
// Seven user-perceived characters or more, spaces counted: the chip and the improve button.
[[nodiscard]] bool longEnough(const QString &typing);
// The studio the chip names: the first key of the catalogue's order whose rule matches the
// untrimmed text decides; nothing when that key has no studio (later keys are not tried), when
// no rule matches or the text is too short.
[[nodiscard]] std::optional<StudioInfo> chip(const QString &typing, const Catalogue &catalogue);
// "Improve my words" is offered: no improvement on offer and a long enough text that is not
// only spaces and tabs.
[[nodiscard]] bool offersImprove(const QString &typing, bool improvedShown);
// The improved text from the "shape" reply: its parts' words in order, a blank's between square
// brackets, one space between pieces, double spaces halved once, spaces and tabs trimmed.
[[nodiscard]] QString improvedText(const QJsonObject &reply);
// The toast of a failed improve.
[[nodiscard]] QString improveFailed();

} // namespace ComposerRules

class Composer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The home screen whose composer this is.
    Q_PROPERTY(Home *home READ home WRITE setHome NOTIFY homeChanged)
    // The send button is enabled.
    Q_PROPERTY(bool canSend READ canSend NOTIFY canSendChanged)
    // The studio the chip names (a studioInfo), or undefined when there is no chip.
    Q_PROPERTY(QVariant chip READ chipValue NOTIFY chipChanged)
    // "Improve my words" shows (in place of the improved-text card).
    Q_PROPERTY(bool offersImprove READ offersImprove NOTIFY offersImproveChanged)
    // The dictation button works: a listener that can listen in the store's language here (a
    // recognizer for it and an audio input).
    Q_PROPERTY(bool canDictate READ canDictate NOTIFY homeChanged)

public:
    explicit Composer(QObject *parent = nullptr);

    [[nodiscard]] Home *home() const { return m_home; }
    void setHome(Home *home);
    [[nodiscard]] bool canSend() const { return m_canSend; }
    [[nodiscard]] std::optional<StudioInfo> chip() const { return m_chip; }
    [[nodiscard]] bool offersImprove() const { return m_offersImprove; }
    [[nodiscard]] bool canDictate() const;

    // The return key: the text as typed goes to the router; dictation goes on.
    Q_INVOKABLE void submit();
    // The send button: dictation stops, then the text as typed goes to the router.
    Q_INVOKABLE void send();
    // The studio chip: like return.
    Q_INVOKABLE void openChip();
    // "Improve my words".
    Q_INVOKABLE void improve();
    // The improved-text card's buttons.
    Q_INVOKABLE void useIt();
    Q_INVOKABLE void keepMine();
    // The dictation button: stops a listening dictation, else starts it in the store's language.
    Q_INVOKABLE void toggleDictation();

Q_SIGNALS:
    void homeChanged();
    void canSendChanged();
    void chipChanged();
    void offersImproveChanged();

private:
    [[nodiscard]] QVariant chipValue() const { return m_chip ? QVariant::fromValue(*m_chip) : QVariant(); }
    void update();

    QPointer<Home> m_home;
    bool m_canSend = false;
    std::optional<StudioInfo> m_chip;
    bool m_offersImprove = false;
};
