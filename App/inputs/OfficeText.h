#pragma once
// The text an Office reader is making, in its final form, with where its first and last
// non-white characters are, so a reader can tell when it holds more than its limit.
// White space is what QString::trimmed() removes, the same rule the document reader trims by.
#include "Office.h"

#include <QString>
#include <QStringView>

namespace Office {

class Gather
{
public:
    // collapse: never more than two newlines in a row (a run of three or more reads as two).
    // White space is kept only as far as a cut can reach: a run of it longer than limit + 1
    // keeps its first limit + 1 characters (left out or kept, what follows it lies past the
    // limit either way), so a part made of blanks costs no more than its limit.
    explicit Gather(qsizetype limit, bool collapse = false)
        : m_limit(limit), m_collapse(collapse), m_keepBlanks(limit >= unlimited ? unlimited : limit + 1)
    {
    }

    void append(QStringView s)
    {
        if (s.isEmpty())
            return;
        if (m_collapse && s.contains(u'\n')) {
            for (QChar c : s)
                append(c);
            return;
        }
        m_newlines = 0;
        const qsizetype at = text.size();
        qsizetype from = 0; // where the stretch being kept began
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (!s[i].isSpace()) {
                m_blanks = 0;
            } else if (m_blanks < m_keepBlanks) {
                ++m_blanks;
            } else {
                text.append(s.sliced(from, i - from));
                while (i < s.size() && s[i].isSpace())
                    ++i;
                from = i--;
            }
        }
        text.append(s.sliced(from));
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
        if (!c.isSpace())
            m_blanks = 0;
        else if (m_blanks >= m_keepBlanks)
            return;
        else
            ++m_blanks;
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
    qsizetype m_keepBlanks;
    int m_newlines = 0;
    qsizetype m_blanks = 0; // white space in a row at the end of what was given
    qsizetype m_first = -1;
    qsizetype m_last = -1;
};

} // namespace Office
