#pragma once
// Qt Quick's text editor draws only the lines near the part of it in view once its text is
// longer than 10,000 characters, but it decides so only when its `text` property is set: a
// text that grew that long by a paste or by typing has every line drawn, and with OpenGL kept
// in vertex buffers, however few lines show (a 200,000-character paste held over 300 MB).
// `LongText.followsView: true` on a TextEdit or TextArea makes the same decision whenever the
// length of its text changes. Main thread only, like the items it serves.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class LongText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(LongText)
    QML_UNCREATABLE("LongText is an attached property of text editors.")
    // The editor draws only what is near its view while its text is long.
    Q_PROPERTY(bool followsView READ followsView WRITE setFollowsView NOTIFY followsViewChanged)

public:
    // The length (in UTF-16 units) past which only the lines in view are drawn: Qt's own.
    static constexpr int longer = 10000;

    explicit LongText(QObject *parent = nullptr);
    static LongText *qmlAttachedProperties(QObject *object);

    [[nodiscard]] bool followsView() const { return m_followsView; }
    void setFollowsView(bool on);

Q_SIGNALS:
    void followsViewChanged();

private Q_SLOTS:
    void decide();

private:
    QPointer<QQuickItem> m_item;
    QMetaObject::Connection m_length;
    bool m_followsView = false;
};
