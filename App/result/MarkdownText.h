#pragma once
// Inline Markdown and link checks for QML, as the singleton Markdown: table cells and list rows
// of other views render their text with Markdown.inlineMarkdown(text).
#include "Markdown.h"

#include <QObject>
#include <QQmlEngine>

class MarkdownText : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Markdown)
    QML_SINGLETON

public:
    // The text's inline Markdown as rich text for a Text item (textFormat: Text.RichText).
    Q_INVOKABLE QString inlineMarkdown(const QString &text) const { return inlineMarkdownText(text).richText(); }
    // Whether a link of an answer may be opened (http, https, mailto).
    Q_INVOKABLE bool mayOpen(const QString &url) const { return Markdown::mayOpen(url); }
    // "rtl" or "ltr" from the first strong letter of the text's shown characters, "" without one.
    Q_INVOKABLE QString direction(const QString &text) const
    {
        switch (Markdown::direction(inlineMarkdownText(text).plain)) {
        case Markdown::Direction::LeftToRight:
            return QStringLiteral("ltr");
        case Markdown::Direction::RightToLeft:
            return QStringLiteral("rtl");
        case Markdown::Direction::Neutral:
            break;
        }
        return {};
    }

    static MarkdownText *create(QQmlEngine *, QJSEngine *)
    {
        static MarkdownText *shared = new MarkdownText;
        QJSEngine::setObjectOwnership(shared, QJSEngine::CppOwnership);
        return shared;
    }

private:
    MarkdownText() = default;
};
