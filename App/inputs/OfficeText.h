#pragma once
// The text an Office reader is making, in its final form, with where its first and last
// non-white characters are, so a reader can tell when it holds more than its limit.
// White space is what QString::trimmed() removes, the same rule the document reader trims by.
#include <QString>
#include <QStringView>

namespace Office {

class Gather
{
public:
    // collapse: never more than two newlines in a row (a run of three or more reads as two).
    explicit Gather(qsizetype limit, bool collapse = false) : m_limit(limit), m_collapse(collapse) {}

    void append(QStringView s)
    {
        if (s.isEmpty())
            return;
        if (m_collapse && s.contains(u'\n')) {
            for (QChar c : s)
                append(c);
            return;
        }
        const qsizetype at = text.size();
        text.append(s);
        m_newlines = 0;
        note(at);
    }

    void append(QChar c)
    {
        if (c == u'\n') {
            if (m_collapse && m_newlines >= 2)
                return;
            ++m_newlines;
        } else {
            m_newlines = 0;
        }
        const qsizetype at = text.size();
        text.append(c);
        note(at);
    }

    [[nodiscard]] bool endsWithNewline() const { return text.endsWith(u'\n'); }
    // Length from the first to the last non-white character (0 when there is none).
    [[nodiscard]] qsizetype span() const { return m_first < 0 ? 0 : m_last - m_first + 1; }
    [[nodiscard]] bool full() const { return span() > m_limit; }
    [[nodiscard]] QString trimmed() const { return m_first < 0 ? QString() : text.mid(m_first, span()); }

    QString text;

private:
    void note(qsizetype from)
    {
        for (qsizetype i = text.size() - 1; i >= from; --i) {
            if (!text.at(i).isSpace()) {
                m_last = i;
                if (m_first < 0) {
                    for (qsizetype j = from; j <= i; ++j) {
                        if (!text.at(j).isSpace()) {
                            m_first = j;
                            break;
                        }
                    }
                }
                return;
            }
        }
    }

    qsizetype m_limit;
    bool m_collapse;
    int m_newlines = 0;
    qsizetype m_first = -1;
    qsizetype m_last = -1;
};

} // namespace Office
