#include "LongText.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQuickItem>

LongText::LongText(QObject *parent)
    : QObject(parent)
    , m_item(qobject_cast<QQuickItem *>(parent))
{
}

LongText *LongText::qmlAttachedProperties(QObject *object)
{
    return new LongText(object);
}

void LongText::setFollowsView(bool on)
{
    if (m_followsView == on)
        return;
    m_followsView = on;
    disconnect(m_length);
    if (on && m_item) {
        // TextEdit and the Controls' TextArea tell a change of length through `length`.
        const QMetaObject *meta = m_item->metaObject();
        const int length = meta->indexOfProperty("length");
        if (length >= 0 && meta->property(length).hasNotifySignal()) {
            const QMetaMethod told = meta->property(length).notifySignal();
            const QMetaMethod mine = metaObject()->method(metaObject()->indexOfMethod("decide()"));
            m_length = connect(m_item, told, this, mine);
        }
    }
    decide();
    Q_EMIT followsViewChanged();
}

void LongText::decide()
{
    if (!m_item)
        return;
    const int length = m_item->property("length").toInt();
    m_item->setFlag(QQuickItem::ItemObservesViewport, m_followsView && length > longer);
}
